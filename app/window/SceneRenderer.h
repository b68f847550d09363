// Draws a SceneFrame with OpenGL: one instanced draw per shape and pass, one light plus ambient.
#pragma once
#include <array>
#include <string>

#include "app/window/GlFunctions.h"
#include "app/window/SceneCollector.h"
#include "app/window/ShaderSources.h"

namespace window {

/// GPU side of the 3D view. Needs a current context for its whole life.
class SceneRenderer {
  public:
    explicit SceneRenderer(const GlFunctions& gl) : gl_(gl) {}
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles the program and uploads the unit meshes; false with the reason in `error`.
    bool Init(GlslFlavour flavour, std::string* error);
    /// Draws the frame into the current viewport over a cleared depth buffer.
    void Draw(const SceneFrame& frame);
    /// Draw calls issued by the last Draw.
    int drawCalls() const { return drawCalls_; }
    /// Triangles the last Draw sent to the rasteriser (before back-face culling).
    size_t triangles() const { return triangles_; }
    /// Instances the last Draw left out because they lay wholly outside the view.
    size_t culledInstances() const { return culled_; }

  private:
    struct ShapeMesh {
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
        /// The unit mesh's bounding sphere, for leaving out what the view cannot show.
        engine::Vec3 centre{};
        float radius = 0;
    };
    struct Program {
        GLuint id = 0;
        GLint viewProjection = -1, lightDirection = -1, lightColor = -1, ambient = -1;
    };
    bool BuildScene(Program& p, ShaderStage vertex, ShaderStage fragment, GlslFlavour flavour,
                    std::string* error);
    void Use(const Program& p, const SceneFrame& frame);
    /// One instanced draw: `count` staged instances from `first` of a shape (for a cube, without the
    /// faces in `hiddenFaces`).
    struct Batch {
        size_t pass, shape;
        uint32_t hiddenFaces;
        size_t first, count;
    };
    void DrawBatch(const Batch& b);
    /// Appends the instances of `list` that can show in the view to `to`.
    void KeepVisible(size_t shape, const std::vector<Instance>& list, std::vector<Instance>& to);
    /// Stages one pass's list of a shape and adds its batches.
    void Stage(size_t pass, size_t shape, const std::vector<Instance>& list);

    const GlFunctions& gl_;
    Program plain_, reveal_;
    std::array<ShapeMesh, kShapeCount> meshes_{};
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    /// Where each subset of the cube's faces starts in its index buffer, and how many indices it has.
    std::array<GLsizei, 64> cubeFirst_{}, cubeCount_{};
    std::vector<Instance> staging_, visible_;
    std::vector<Batch> batches_;
    /// Where the eye is, for the faces it sees from behind.
    engine::Vec3 eye_{};
    /// The view's six clip planes (normal, offset) with unit normals, inside where the distance is positive.
    std::array<std::array<float, 4>, 6> frustum_{};
    int drawCalls_ = 0;
    size_t triangles_ = 0, culled_ = 0;
};

/// The faces of a unit cube placed by `model` (bit f for face f, see Meshes.h) that an eye at `eye` sees
/// from behind, so that back-face culling would drop them; none for a mirrored or flat cube.
uint32_t FacesTurnedAway(const Mat4& model, engine::Vec3 eye);

/// Compiles and links a vertex and a fragment stage; 0 and a message in `error` on failure.
GLuint BuildProgram(const GlFunctions& gl, const std::string& vertex, const std::string& fragment,
                    std::string* error);

}  // namespace window
