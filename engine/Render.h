// What the window draws: materials, renderers, animators, particles, the camera and the reveal mask.
// Game logic only sets these; the window reads them.
#pragma once
#include <optional>
#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

/// A surface look. Shared materials live in the engine's library; renderers may own a copy.
struct Material {
    std::string name;
    Color color{1, 1, 1, 1};
    /// Drawn see-through (the unpainted look of a block).
    bool transparent = false;
    /// Reveal plane of the dissolve effect: parts on the positive side of the plane show this material.
    bool dissolve = false;
    Vec3 planePosition{};
    Vec3 planeNormal{0, 1, 0};
    friend bool operator==(const Material&, const Material&) = default;
};

/// Shapes the window knows how to draw. A gable is a prism whose triangle (apex up) lies in local x-y.
enum class Shape { None, Cube, Cylinder, Sphere, Cone, Plane, Figure, Boat, Tree, Gable };

/// Draws its object as a shape with a material.
class MeshRenderer : public CopyableComponent<MeshRenderer> {
  public:
    Shape shape = Shape::Cube;
    /// Shape size in local units before the object's scale.
    Vec3 size{1, 1, 1};
    /// The shared material, or null for the default look.
    const Material* sharedMaterial = nullptr;
    /// Gives this renderer its own material (a copy), as painting a block does.
    void SetMaterial(const Material& m) { own_ = m; }
    /// The material in effect: its own if set, else the shared one.
    const Material* material() const { return own_ ? &*own_ : sharedMaterial; }
    bool hasOwnMaterial() const { return own_.has_value(); }
    bool visible = true;

  private:
    std::optional<Material> own_;
};

/// Switches between named animation states.
class Animator : public CopyableComponent<Animator> {
  public:
    /// Plays the named state from its start.
    void Play(std::string state) {
        this->state = std::move(state);
        ++plays;
    }
    std::string state;
    int plays = 0;
};

/// A burst or stream of particles. While playing, the window draws a fresh burst every particle lifetime.
class ParticleSystem : public CopyableComponent<ParticleSystem> {
  public:
    /// Starts (or restarts) the effect; with a `duration` it stops by itself that many seconds later.
    void Play();
    void Stop() { playing = false; }
    bool playing = false;
    int plays = 0;
    /// Start colour of new particles (the main module's).
    Color startColor{1, 1, 1, 1};
    /// Colour over each particle's lifetime.
    Gradient colorOverLifetime;
    /// Particles per burst, for drawing.
    int burstCount = 12;
    /// Plays each time the system is enabled (an effect object that plays when shown).
    bool playOnEnable = false;
    /// Seconds after Play at which the effect stops by itself; 0 plays until stopped.
    float duration = 0;
    /// Hides the system's object when it stops by itself, so that showing it again plays it again.
    bool hideWhenDone = false;

  protected:
    void OnEnable() override {
        if (playOnEnable) Play();
    }
};

/// Drives the reveal of a list of materials by a plane object's position and normal, before each drawn
/// picture (only drawing reads the reveal).
class MaskPlane : public Component {
  public:
    MaskPlane() { preparesDraw = true; }
    /// The plane; this component's own object when null.
    SceneObject* plane = nullptr;
    /// The materials whose reveal it drives.
    std::vector<Material*> materials;
    void SetMaterials(std::vector<Material*> m) { materials = std::move(m); }

    /// Writes the plane into the materials now.
    void Apply();

  protected:
    void OnBeforeDraw() override { Apply(); }
};

/// A perspective camera; the one tagged "MainCamera" is the main camera.
class Camera : public Component {
  public:
    float fieldOfView = 60.0f;  // vertical, degrees
    float nearClip = 0.3f, farClip = 1000.0f;
    /// The active camera tagged "MainCamera", or null.
    static Camera* Main(Engine& engine);
};

/// A box for ray casts, centred on its object (in local units).
class BoxCollider : public CopyableComponent<BoxCollider> {
  public:
    Vec3 center{};
    Vec3 size{1, 1, 1};
};

/// A ray in world space.
struct Ray {
    Vec3 origin;
    Vec3 direction;  // unit length
};

/// What a ray cast hit.
struct RaycastHit {
    Vec3 point;
    float distance = 0;
    BoxCollider* collider = nullptr;
};

namespace physics {
/// The ray from the camera through a point in reference units (1080 x 1920, y down).
Ray ScreenPointToRay(const Camera& camera, Vec2 point);
/// Where a world point lands on the reference screen through `camera` (the inverse of ScreenPointToRay), or
/// nothing when it lies behind the camera's near plane.
std::optional<Vec2> WorldToScreenPoint(const Camera& camera, Vec3 world);
/// The nearest active box collider hit within `maxDistance` whose layer is in `layerMask`.
bool Raycast(Engine& engine, const Ray& ray, float maxDistance, uint32_t layerMask, RaycastHit* hit);
}  // namespace physics

}  // namespace engine
