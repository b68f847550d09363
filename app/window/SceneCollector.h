// Reads the scene into per-shape instance lists for one frame of drawing. Reads only; decides nothing.
#pragma once
#include <array>
#include <cstdint>
#include <typeinfo>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/window/Mat4.h"
#include "engine/AudioSource.h"
#include "engine/Engine.h"

namespace window {

/// One drawn copy of a shape: where, in which colour, and which side of its reveal plane shows.
struct Instance {
    Mat4 model;
    float color[4];
    /// Reveal plane (normal, -dot(normal, point)); (0, 0, 0, 1) shows everything.
    float plane[4];
    /// For a cube, the faces (bit f for face f of the unit cube's order, see Meshes.h) that lie against a
    /// solid neighbour and so can never be seen.
    uint32_t hiddenFaces = 0;
};

/// Number of engine::Shape values, None included.
inline constexpr size_t kShapeCount = static_cast<size_t>(engine::Shape::Gable) + 1;

/// Everything one frame draws, grouped for instanced drawing.
struct SceneFrame {
    Mat4 view;
    Mat4 projection;
    engine::Vec3 cameraPosition;
    /// The sun: direction towards it, its colour, and the ambient light.
    engine::Vec3 lightDirection;
    engine::Color lightColor;
    engine::Color ambient;
    /// What the view is cleared to: the sky, or the lit sea when the view looks at water only.
    engine::Color clearColor;
    /// Opaque instances by shape, nearest first.
    std::array<std::vector<Instance>, kShapeCount> opaque;
    /// Opaque instances cut by a reveal plane, by shape, nearest first.
    std::array<std::vector<Instance>, kShapeCount> cut;
    /// See-through instances by shape, farthest first.
    std::array<std::vector<Instance>, kShapeCount> transparent;
    /// See-through instances cut by a reveal plane, by shape, farthest first.
    std::array<std::vector<Instance>, kShapeCount> transparentCut;
    /// The sound sources on active objects, for the mixer; valid until the scene changes.
    std::vector<const engine::AudioSource*> audio;
    size_t InstanceCount() const;
};

/// Walks the loaded scenes each frame; keeps the little state particle bursts need between frames.
class SceneCollector {
  public:
    /// Seconds a particle lives.
    static constexpr float kParticleLifetime = 0.9f;
    /// Edge of a particle cube, in metres at scale 1.
    static constexpr float kParticleSize = 0.12f;
    /// Where the sea is drawn: a square this wide, just below y = 0.
    static constexpr float kSeaSize = 1200.0f;
    /// Cube faces closer than this to a solid cube's facing face, and within it, count as touching it and
    /// are not drawn. The island's blocks are laid with joints of 1 to 2 cm, a fraction of a pixel wide at
    /// the camera's usual distance: the faces inside a joint show only as stray pixels along it.
    static constexpr float kTouchGap = 0.025f;

    /// Times the faces hidden between cubes were worked out anew (they are kept while the cubes stay put).
    uint64_t hiddenFaceRebuilds() const { return hiddenRebuilds_; }

    /// Fills `out` with the camera and every visible renderer and particle of `engine` at its game time,
    /// after letting the scene place what only a picture needs (Engine::PrepareDraw). `aspect` is width over
    /// height of the view.
    void Collect(engine::Engine& engine, float aspect, SceneFrame& out);

  private:
    struct Burst {
        int plays = -1;
        double start = 0;
        uint64_t seenFrame = 0;
    };
    enum class Kind { Renderer, Particles, Camera, Animator, Audio, Other };
    Kind KindOf(const engine::Component& c);
    const engine::Animator* AnimatorOf(const engine::SceneObject& o);
    /// Last frame's sort of one list: its keys in list order, and the order they gave.
    struct SortMemo {
        std::vector<float> keys;
        std::vector<uint32_t> order;
    };
    /// Sorts each list by distance from `from`, with `memos` holding one SortMemo per list.
    void SortByDistance(std::array<std::vector<Instance>, kShapeCount>& lists, engine::Vec3 from,
                        bool farFirst, SortMemo* memos);
    /// Collects `object` and what lies below it; `parentSlot` is where its parent's world matrix is kept
    /// (none for a root), `parentKept` whether that matrix is the same as last frame's.
    void Visit(const engine::SceneObject& object, uint32_t parentSlot, bool parentKept, SceneFrame& out);
    void AddParticles(const engine::ParticleSystem& ps, const Mat4& world, SceneFrame& out);
    /// Marks the faces of this frame's cubes that lie against a solid cube, reusing the last answer while
    /// every cube is where and as solid as it was.
    void HideTouchingFaces();
    void FindHiddenFaces();

    /// A cube renderer of this frame: where its instance is in the frame's lists.
    struct CubeRef {
        std::vector<Instance>* list;
        uint32_t index;
    };
    /// What the hidden faces depend on, per cube in scene order: its model matrix and whether it is solid.
    struct CubeKey {
        float model[16];
        bool solid;
        friend bool operator==(const CubeKey&, const CubeKey&) = default;
    };

    /// An active object's world matrix as last worked out, by its place in the walk: it stands while the
    /// object's local transform and its parent's matrix stay as they were (the island's blocks mostly do).
    struct Placed {
        engine::Vec3 position, scale;
        engine::Quat rotation;
        uint32_t parentSlot;
        Mat4 world;
    };
    static constexpr uint32_t kNoParent = UINT32_MAX;
    std::vector<Placed> placed_;
    uint32_t nextSlot_ = 0;
    /// A renderer's model matrix (its object's world matrix times its size), by its place among the
    /// frame's renderers: it stands while the object's slot is the same and its world matrix was kept.
    struct Model {
        uint32_t slot;
        engine::Vec3 size;
        Mat4 model;
    };
    std::vector<Model> models_;
    uint32_t nextModel_ = 0;

    std::unordered_map<const engine::ParticleSystem*, Burst> bursts_;
    std::vector<std::pair<const std::type_info*, Kind>> kinds_;
    std::vector<std::pair<float, uint32_t>> order_;
    /// One per list of a frame: the opaque, cut, see-through and see-through cut lists, by shape.
    std::array<SortMemo, 4 * kShapeCount> sortMemos_;
    std::vector<Instance> sorted_;
    std::vector<CubeRef> cubes_;
    std::vector<CubeKey> cubeKeys_, lastCubeKeys_;
    std::vector<uint32_t> hidden_;
    /// One face of a cube: centre, outward unit normal, and the two half-edge vectors across it.
    struct Face {
        engine::Vec3 centre, normal, u, w;
        uint32_t cube;
        uint32_t bit;
    };
    /// Working space of FindHiddenFaces, kept to spare allocations: every face, and the solid ones by cell.
    std::vector<Face> faces_;
    std::unordered_map<uint64_t, std::vector<uint32_t>> grid_;
    uint64_t hiddenRebuilds_ = 0;
    const engine::Camera* mainCamera_ = nullptr;
    uint64_t frame_ = 0;
    double now_ = 0;
};

}  // namespace window
