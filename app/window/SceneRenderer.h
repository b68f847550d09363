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

  private:
    struct ShapeMesh {
        GLuint vao = 0, vertexBuffer = 0, indexBuffer = 0;
        GLsizei indexCount = 0;
    };
    struct Program {
        GLuint id = 0;
        GLint viewProjection = -1, lightDirection = -1, lightColor = -1, ambient = -1;
    };
    bool BuildScene(Program& p, ShaderStage vertex, ShaderStage fragment, GlslFlavour flavour,
                    std::string* error);
    void Use(const Program& p, const SceneFrame& frame);
    void DrawBatch(size_t shape, const std::vector<Instance>& list, size_t firstInstance);

    const GlFunctions& gl_;
    Program plain_, reveal_;
    std::array<ShapeMesh, kShapeCount> meshes_{};
    GLuint instanceBuffer_ = 0;
    size_t instanceCapacity_ = 0;
    std::vector<Instance> staging_;
    int drawCalls_ = 0;
};

/// Compiles and links a vertex and a fragment stage; 0 and a message in `error` on failure.
GLuint BuildProgram(const GlFunctions& gl, const std::string& vertex, const std::string& fragment,
                    std::string* error);

}  // namespace window
