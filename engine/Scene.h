// Scenes own their root objects; a registered builder fills a scene when it loads.
#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/SceneObject.h"

namespace engine {

class Engine;

/// One loaded scene and the objects it owns.
class Scene {
  public:
    Scene(Engine& engine, std::string name)
        : engine_(&engine), name_(std::move(name)), generation_(++scenesMade_) {}
    Scene(const Scene&) = delete;
    Scene& operator=(const Scene&) = delete;
    ~Scene();

    const std::string& name() const { return name_; }
    Engine& engine() const { return *engine_; }
    /// Creates an object in this scene, under `parent` when given.
    SceneObject& Create(std::string name, SceneObject* parent = nullptr);
    size_t rootCount() const { return roots_.size(); }
    SceneObject& root(size_t i) const { return *roots_[i]; }
    /// A root object by name, or null.
    SceneObject* FindRoot(std::string_view name) const;
    /// Objects of an activated scene receive their lifecycle; a scene being built does not yet.
    bool activated() const { return activated_; }
    /// Which scene this is among all made in the process, from 1. A reloaded scene gets a new number even
    /// when it takes the memory of the one it replaced, so it tells scene loads apart where an address
    /// cannot.
    uint64_t generation() const { return generation_; }

  private:
    friend class Engine;
    friend class SceneObject;
    Engine* engine_;
    std::string name_;
    bool activated_ = false;
    uint64_t generation_;
    static inline std::atomic<uint64_t> scenesMade_{0};
    std::vector<std::unique_ptr<SceneObject>> roots_;
};

/// Fills a new scene with objects and their configuration. Logic runs later, in OnCreate.
using SceneBuilder = std::function<void(Scene&)>;

/// A background scene load. Activation waits until the scene is ready and `allowActivation` is true.
struct AsyncLoad {
    std::string sceneName;
    /// Set to false to hold the loaded scene back; the engine activates it at a frame's end once true.
    bool allowActivation = true;
    /// Rises from 0 over the scene's load time to 0.9 when ready (and waiting), 1.0 when active.
    float progress = 0.0f;
    /// True once the scene has been activated.
    bool isDone = false;
};

}  // namespace engine
