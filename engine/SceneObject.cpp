/*
 * Implements the scene tree: each object stores only its local position, rotation and scale, and
 * world values are worked out on demand by walking the parent links. Ownership runs downwards
 * through unique pointers, from a scene's roots to children, while the parent pointers going up
 * own nothing. Activity and pending destruction are likewise derived by climbing to the root, so a
 * change high up shows below without touching the descendants. Changes that can alter activity
 * record the old state first, then hand it to the engine once the tree is consistent again.
 */
#include "engine/SceneObject.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Scene.h"

namespace engine {

SceneObject::SceneObject(Engine& engine, Scene* scene, std::string name)
    : engine_(&engine), scene_(scene), name_(std::move(name)) {}

SceneObject::~SceneObject() = default;

bool SceneObject::activeInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_) return false;
    return true;
}

bool SceneObject::pendingDestroy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (o->pendingDestroy_) return true;
    return false;
}

bool SceneObject::liveInHierarchy() const {
    for (const SceneObject* o = this; o; o = o->parent_)
        if (!o->activeSelf_ || o->pendingDestroy_) return false;
    return true;
}

void SceneObject::SetActive(bool active) {
    if (active == activeSelf_) return;
    // Must be read before the flag changes, since the engine is told the earlier hierarchy state.
    bool was = activeInHierarchy();
    activeSelf_ = active;
    engine_->ApplyActiveChange(*this, was);
}

Vec3 SceneObject::TransformPoint(Vec3 local) const {
    // Scale, then rotation, then offset: with scale 2, no rotation and position (5, 0, 0), local
    // (1, 0, 0) becomes (7, 0, 0) in the parent's space.
    Vec3 p = localPosition_ + localRotation_ * Vec3::Scale(localScale_, local);
    return parent_ ? parent_->TransformPoint(p) : p;
}

Vec3 SceneObject::InverseTransformPoint(Vec3 world) const {
    // Undoes the outermost ancestor first, the reverse order of TransformPoint. An axis with zero
    // scale cannot be inverted and yields 0 instead of infinity or NaN.
    Vec3 p = parent_ ? parent_->InverseTransformPoint(world) : world;
    Vec3 r = localRotation_.Inverse() * (p - localPosition_);
    auto div = [](float a, float b) { return b != 0.0f ? a / b : 0.0f; };
    return {div(r.x, localScale_.x), div(r.y, localScale_.y), div(r.z, localScale_.z)};
}

Vec3 SceneObject::position() const {
    return parent_ ? parent_->TransformPoint(localPosition_) : localPosition_;
}

void SceneObject::SetPosition(Vec3 p) {
    localPosition_ = parent_ ? parent_->InverseTransformPoint(p) : p;
}

Quat SceneObject::rotation() const {
    return parent_ ? parent_->rotation() * localRotation_ : localRotation_;
}

void SceneObject::SetRotation(Quat q) {
    localRotation_ = parent_ ? parent_->rotation().Inverse() * q : q;
}

Vec3 SceneObject::lossyScale() const {
    return parent_ ? Vec3::Scale(parent_->lossyScale(), localScale_) : localScale_;
}

bool SceneObject::IsAncestorOf(const SceneObject& other) const {
    for (const SceneObject* o = &other; o; o = o->parent_)
        if (o == this) return true;
    return false;
}

void SceneObject::SetSceneRecursive(Scene* s) {
    scene_ = s;
    for (auto& c : children_) c->SetSceneRecursive(s);
}

void SceneObject::SetParent(SceneObject* newParent, bool keepWorldPose) {
    if (newParent == parent_) return;
    // IsAncestorOf counts the object itself, so parenting an object to itself is refused here too.
    if (newParent && IsAncestorOf(*newParent)) return;  // would make a cycle
    // A tree being torn down keeps its shape until it is freed; nothing moves in or out.
    if (dying_ || (newParent && newParent->dying_)) return;
    // The world pose depends on the old parent chain, so it is taken before the object is
    // unlinked.
    Vec3 wp = position();
    Quat wr = rotation();
    Vec3 ws = lossyScale();
    bool wasActive = activeInHierarchy();

    auto& from = parent_ ? parent_->children_ : scene_->roots_;
    auto it = std::find_if(from.begin(), from.end(), [this](auto& p) { return p.get() == this; });
    // Ownership is moved out before the erase; erasing the slot while it still held the object
    // would destroy it.
    std::unique_ptr<SceneObject> self = std::move(*it);
    from.erase(it);

    parent_ = newParent;
    if (newParent) {
        newParent->children_.push_back(std::move(self));
        if (newParent->scene_ != scene_) SetSceneRecursive(newParent->scene_);
    } else {
        // With no new parent the object becomes a root of the scene it is already in.
        scene_->roots_.push_back(std::move(self));
    }
    if (keepWorldPose) {
        SetPosition(wp);
        SetRotation(wr);
        Vec3 ps = parent_ ? parent_->lossyScale() : Vec3{1, 1, 1};
        // World scale 6 under a parent scale of 2 gives local 3; under a parent scale of 0 the
        // world value is kept as the local one.
        auto div = [](float a, float b) { return b != 0.0f ? a / b : a; };
        localScale_ = {div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)};
    }
    engine_->ApplyActiveChange(*this, wasActive);
}

SceneObject* SceneObject::FindChild(std::string_view name) const {
    for (auto& c : children_)
        if (c->name_ == name) return c.get();
    return nullptr;
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) return c.get();
        // A child's whole subtree is searched before its next sibling, so a deep match can win
        // over a shallower one further along.
        if (auto* d = c->FindDescendant(name)) return d;
    }
    return nullptr;
}

void SceneObject::Attach(std::unique_ptr<Component> c) {
    c->object_ = this;
    c->seq_ = engine_->nextSeq_++;
    Component& ref = *c;
    components_.push_back(std::move(c));
    // Called last, when the component already has its object, its sequence number and its place in
    // the list.
    engine_->OnAttached(ref);
}

Scene::~Scene() = default;

SceneObject& Scene::Create(std::string name, SceneObject* parent) {
    if (parent) {
        // The parent's scene wins over the one Create was called on, so a child always starts in
        // the same scene as its parent.
        Scene* s = parent->scene_;
        auto obj = std::unique_ptr<SceneObject>(new SceneObject(*engine_, s, std::move(name)));
        obj->parent_ = parent;
        parent->children_.push_back(std::move(obj));
        return *parent->children_.back();
    }
    roots_.push_back(std::unique_ptr<SceneObject>(new SceneObject(*engine_, this, std::move(name))));
    return *roots_.back();
}

SceneObject* Scene::FindRoot(std::string_view name) const {
    for (auto& r : roots_)
        if (r->name() == name) return r.get();
    return nullptr;
}

}  // namespace engine
