// Scene objects: a name, a transform, children and components.
#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"
#include "engine/Ref.h"

namespace engine {

class Engine;
class Scene;

/// A thing in a scene. Owned by its parent, or by its scene when it is a root.
class SceneObject {
  public:
    SceneObject(const SceneObject&) = delete;
    SceneObject& operator=(const SceneObject&) = delete;
    ~SceneObject();

    const std::string& name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Engine& engine() const { return *engine_; }
    Scene* scene() const { return scene_; }
    const LifeToken& life() const { return life_; }
    Ref<SceneObject> ref() { return Ref<SceneObject>(this); }

    /// The object's own active flag.
    bool activeSelf() const { return activeSelf_; }
    /// Active itself and every parent active.
    bool activeInHierarchy() const;
    /// Shows or hides the object; components below it get OnEnable/OnDisable.
    void SetActive(bool active);
    /// Queued for destruction at the end of this frame, itself or through a parent.
    bool pendingDestroy() const;

    /// Physics layer (0..31) for ray-cast masks.
    int layer = 0;
    /// Free tag text, e.g. "MainCamera".
    std::string tag;

    // Transform. Local values are relative to the parent; world values to the scene.
    Vec3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vec3 p) { localPosition_ = p; }
    Quat localRotation() const { return localRotation_; }
    void SetLocalRotation(Quat q) { localRotation_ = q; }
    Vec3 localScale() const { return localScale_; }
    void SetLocalScale(Vec3 s) { localScale_ = s; }
    Vec3 localEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vec3 deg) { localRotation_ = Quat::Euler(deg); }
    Vec3 position() const;
    void SetPosition(Vec3 p);
    Quat rotation() const;
    void SetRotation(Quat q);
    Vec3 eulerAngles() const { return rotation().EulerAngles(); }
    void SetEulerAngles(Vec3 deg) { SetRotation(Quat::Euler(deg)); }
    /// Product of the scales up the hierarchy (ignores rotation skew).
    Vec3 lossyScale() const;
    /// A point in this object's space to world space.
    Vec3 TransformPoint(Vec3 local) const;
    /// A world point to this object's space.
    Vec3 InverseTransformPoint(Vec3 world) const;
    /// World direction of the local axes.
    Vec3 up() const { return rotation() * Vec3{0, 1, 0}; }
    Vec3 forward() const { return rotation() * Vec3{0, 0, 1}; }
    Vec3 right() const { return rotation() * Vec3{1, 0, 0}; }

    SceneObject* parent() const { return parent_; }
    size_t childCount() const { return children_.size(); }
    SceneObject& child(size_t i) const { return *children_[i]; }
    /// Moves the object under `newParent` (null: to the scene's roots), keeping its world pose or its local
    /// one.
    void SetParent(SceneObject* newParent, bool keepWorldPose = true);
    /// A direct child by name, or null.
    SceneObject* FindChild(std::string_view name) const;
    /// A descendant by name (depth first), or null.
    SceneObject* FindDescendant(std::string_view name) const;
    /// True when `other` is this object or below it.
    bool IsAncestorOf(const SceneObject& other) const;

    /// Attaches a new component; constructor arguments are forwarded.
    template <class T, class... Args>
    T& AddComponent(Args&&... args) {
        static_assert(std::is_base_of_v<Component, T>);
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        Attach(std::move(c));
        return ref;
    }
    /// The first component of type T on this object, or null.
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    /// The first T on this object or below it (depth first).
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : children_)
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every T on this object and below it, depth first.
    template <class T>
    void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return;
        CollectBelow(out, includeInactive);
    }
    size_t componentCount() const { return components_.size(); }
    Component& component(size_t i) const { return *components_[i]; }

  private:
    friend class Engine;
    friend class Scene;
    friend class Component;
    SceneObject(Engine& engine, Scene* scene, std::string name);
    void Attach(std::unique_ptr<Component> c);
    void SetSceneRecursive(Scene* s);
    // GetComponentsInChildren below an object known to be active (or with inactive ones wanted): a child is
    // then active in the hierarchy exactly when it is active itself, so no walk up the parents per object.
    template <class T>
    void CollectBelow(std::vector<T*>& out, bool includeInactive) const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        for (auto& ch : children_)
            if (includeInactive || ch->activeSelf_) ch->CollectBelow(out, includeInactive);
    }
    // Active in the hierarchy and nothing up the hierarchy queued for destruction.
    bool liveInHierarchy() const;

    Engine* engine_;
    Scene* scene_;
    std::string name_;
    LifeToken life_ = std::make_shared<const char>('\0');
    bool activeSelf_ = true;
    bool pendingDestroy_ = false;
    // Its components' OnDisable/OnDestroy are running; the tree below it is frozen.
    bool dying_ = false;
    // Asked to survive scene loads while its scene was still being built.
    bool keepOnLoad_ = false;
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
    SceneObject* parent_ = nullptr;
    std::vector<std::unique_ptr<SceneObject>> children_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace engine
