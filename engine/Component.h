// Base of every piece of game logic. The engine alone calls the lifecycle, in this order:
//
//   OnCreate   once, when the component first exists on an object active in the hierarchy
//              (for a scene: after the builder has set every field, in creation order)
//   OnEnable   each time it becomes enabled and active (right after OnCreate the first time)
//   OnStart    once, at the start of the first frame after it was first enabled
//   OnUpdate   every frame while enabled, only for components that set `stepsEveryFrame`
//   OnBeforeDraw  before each drawn picture (Engine::PrepareDraw), for started, enabled components that set
//              `preparesDraw`; headless runs draw nothing and never call it. Presentation only: what it
//              writes is read by drawing alone, never by game logic
//   OnDisable  each time it stops being enabled and active (also before OnDestroy)
//   OnDestroy  once, at the end of the frame in which it or its object was destroyed
//
// When a tree of objects goes, every enabled component in it gets OnDisable before any gets OnDestroy,
// children before their parents. From the moment Destroy is called the component is not stepped, started
// or hit-tested any more, and what it owns in the scheduler does not fire.
//
// Application messages (OnPause, OnFocus, OnQuit, OnLowMemory) reach every live component on an
// active object at once. Delayed calls and routines owned by a component stop when it is disabled.
#pragma once
#include <cstdint>
#include <memory>

#include "engine/Ref.h"

namespace engine {

class Engine;
class SceneObject;

/// A behaviour attached to a scene object.
class Component {
  public:
    virtual ~Component() = default;

    /// The object this component is attached to.
    SceneObject& object() const { return *object_; }
    /// The engine that runs this component.
    Engine& engine() const;
    /// Whether the component itself is switched on.
    bool enabled() const { return enabled_; }
    /// Switches the component on or off; delivers OnEnable/OnDisable as needed.
    void SetEnabled(bool on);
    /// Enabled, its object active in the hierarchy, and neither of them queued for destruction.
    bool isActiveAndEnabled() const;
    /// Liveness token for Ref<T>.
    const LifeToken& life() const { return life_; }
    /// Position in creation order across the whole process.
    uint64_t creationOrder() const { return seq_; }
    /// A copy for duplicating a template object; null when the component cannot be copied.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }

  protected:
    Component() = default;
    // Copies carry configuration only; engine bookkeeping starts fresh.
    Component(const Component& other)
        : stepsEveryFrame(other.stepsEveryFrame),
          preparesDraw(other.preparesDraw),
          enabled_(other.enabled_) {}
    Component& operator=(const Component&) = delete;

    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    virtual void OnUpdate(float /*dt*/) {}
    virtual void OnBeforeDraw() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnPause(bool /*paused*/) {}
    virtual void OnFocus(bool /*focused*/) {}
    virtual void OnQuit() {}
    virtual void OnLowMemory() {}

    /// Set in the constructor by components that have per-frame work; only those are stepped.
    bool stepsEveryFrame = false;
    /// Set in the constructor by components that place what only a drawn picture needs; see OnBeforeDraw.
    bool preparesDraw = false;

  private:
    friend class Engine;
    friend class SceneObject;
    // Destroy was called on it or on an object above it.
    bool Doomed() const;
    SceneObject* object_ = nullptr;
    LifeToken life_ = std::make_shared<const char>('\0');
    uint64_t seq_ = 0;
    bool enabled_ = true;
    bool created_ = false;
    bool enableDelivered_ = false;
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    bool destroyed_ = false;
};

/// Gives a component a Clone() through its copy constructor.
template <class T>
class CopyableComponent : public Component {
  public:
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<T>(static_cast<const T&>(*this));
    }
};

}  // namespace engine
