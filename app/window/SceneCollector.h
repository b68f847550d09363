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
    void SortByDistance(std::array<std::vector<Instance>, kShapeCount>& lists, engine::Vec3 from,
                        bool farFirst);
    void Visit(const engine::SceneObject& object, const Mat4& parent, SceneFrame& out);
    void AddParticles(const engine::ParticleSystem& ps, const Mat4& world, SceneFrame& out);

    std::unordered_map<const engine::ParticleSystem*, Burst> bursts_;
    std::vector<std::pair<const std::type_info*, Kind>> kinds_;
    std::vector<std::pair<float, uint32_t>> order_;
    std::vector<Instance> sorted_;
    const engine::Camera* mainCamera_ = nullptr;
    uint64_t frame_ = 0;
    double now_ = 0;
};

}  // namespace window
