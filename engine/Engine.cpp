#include "engine/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Ui.h"

namespace engine {
namespace {
Engine* g_current = nullptr;

void CollectComponents(SceneObject& o, std::vector<Component*>& out) {
    for (size_t i = 0; i < o.componentCount(); ++i) out.push_back(&o.component(i));
    for (size_t i = 0; i < o.childCount(); ++i) CollectComponents(o.child(i), out);
}

void SortByCreation(std::vector<Component*>& v) {
    std::sort(v.begin(), v.end(), [](Component* a, Component* b) { return a->creationOrder() < b->creationOrder(); });
}
}  // namespace

Engine& Component::engine() const { return object_->engine(); }

void Component::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!object_ || destroyed_) return;
    if (on) object_->engine().ActivateComponent(*this);
    else object_->engine().DeactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && object_ && object_->activeInHierarchy();
}

Engine::Engine(std::unique_ptr<PlayerPrefs> prefs, std::unique_ptr<WallClock> clock)
    : prefs_(std::move(prefs)), clock_(std::move(clock)) {
    if (!prefs_) prefs_ = PlayerPrefs::InMemory();
    if (!clock_) clock_ = std::make_unique<SystemClock>();
    persistent_ = std::make_unique<Scene>(*this, "DontDestroyOnLoad");
    persistent_->activated_ = true;
    previous_ = g_current;
    g_current = this;
}

Engine::~Engine() {
    tearingDown_ = true;
    while (!scenes_.empty()) {
        UnloadScene(*scenes_.back());
        scenes_.pop_back();
    }
    UnloadScene(*persistent_);
    pendingLoads_.clear();
    if (g_current == this) g_current = previous_;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() { return g_current != nullptr; }

// ---- lifecycle -------------------------------------------------------------------------------

void Engine::OnAttached(Component& c) {
    Scene* s = c.object().scene();
    if (s && s->activated_ && c.object().activeInHierarchy()) ActivateComponent(c);
}

void Engine::ActivateComponent(Component& c) {
    Scene* s = c.object().scene();
    if (c.destroyed_ || !s || !s->activated_ || !c.object().activeInHierarchy()) return;
    if (!c.created_) {
        c.created_ = true;
        c.OnCreate();
    }
    if (c.enabled_ && !c.enableDelivered_ && !c.destroyed_ && c.object().activeInHierarchy()) {
        c.enableDelivered_ = true;
        c.OnEnable();
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
    }
}

void Engine::DeactivateComponent(Component& c) {
    if (!c.enableDelivered_) return;
    c.enableDelivered_ = false;
    c.OnDisable();
    scheduler.CancelOwned(&c);
}

void Engine::ApplyActiveChange(SceneObject& o, bool wasActive) {
    Scene* s = o.scene();
    if (!s || !s->activated_) return;
    bool now = o.activeInHierarchy();
    if (now == wasActive) return;
    // Objects whose own flag is off stay inactive whatever their parents do.
    std::vector<SceneObject*> stack{&o};
    std::vector<Component*> comps;
    while (!stack.empty()) {
        SceneObject* cur = stack.back();
        stack.pop_back();
        if (!cur->activeSelf()) continue;
        for (size_t i = 0; i < cur->componentCount(); ++i) comps.push_back(&cur->component(i));
        for (size_t i = cur->childCount(); i-- > 0;) stack.push_back(&cur->child(i));
    }
    for (Component* c : comps) {
        if (now) ActivateComponent(*c);
        else DeactivateComponent(*c);
    }
}

void Engine::ActivateScene(Scene& s) {
    s.activated_ = true;
    std::vector<Component*> comps;
    for (auto& r : s.roots_) CollectComponents(*r, comps);
    SortByCreation(comps);
    for (Component* c : comps) ActivateComponent(*c);
}

template <class F>
void Engine::ForEachLiveComponent(F&& f) {
    std::vector<Component*> comps;
    for (Scene* s : AllScenes())
        for (auto& r : s->roots_) CollectComponents(*r, comps);
    SortByCreation(comps);
    for (Component* c : comps)
        if (c->created_ && !c->destroyed_ && c->object().activeInHierarchy()) f(*c);
}

void Engine::SendPause(bool paused) {
    ForEachLiveComponent([&](Component& c) { c.OnPause(paused); });
}

void Engine::SendFocus(bool focused) {
    ForEachLiveComponent([&](Component& c) { c.OnFocus(focused); });
}

void Engine::SendLowMemory() {
    ForEachLiveComponent([&](Component& c) { c.OnLowMemory(); });
}

void Engine::SendQuit() {
    ForEachLiveComponent([&](Component& c) { c.OnQuit(); });
    app.quitRequested = true;
    tearingDown_ = true;
    while (!scenes_.empty()) {
        UnloadScene(*scenes_.back());
        scenes_.pop_back();
    }
    UnloadScene(*persistent_);
    pendingLoads_.clear();
    tearingDown_ = false;
}

// ---- destruction -----------------------------------------------------------------------------

void Engine::Destroy(SceneObject& object) {
    if (object.pendingDestroy_) return;
    object.pendingDestroy_ = true;
    destroyQueue_.push_back(object.ref());
}

void Engine::Destroy(Component& component) { destroyComponentQueue_.push_back(Ref<Component>(&component)); }

void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    DeactivateComponent(c);
    if (c.created_) c.OnDestroy();
    c.destroyed_ = true;
    scheduler.CancelOwned(&c);
    std::erase(startQueue_, &c);
    auto it = std::lower_bound(stepped_.begin(), stepped_.end(), &c,
                               [](Component* a, Component* b) { return a->creationOrder() < b->creationOrder(); });
    if (it != stepped_.end() && *it == &c) stepped_.erase(it);
    c.life_.reset();
}

void Engine::DestroyNow(SceneObject& o) {
    for (size_t i = 0; i < o.childCount(); ++i) DestroyNow(o.child(i));
    for (size_t i = 0; i < o.componentCount(); ++i) DeactivateComponent(o.component(i));
    for (size_t i = 0; i < o.componentCount(); ++i) DestroyComponentNow(o.component(i));
    o.pendingDestroy_ = true;
    o.life_.reset();
}

void Engine::UnloadScene(Scene& s) {
    for (auto& r : s.roots_) DestroyNow(*r);
    s.roots_.clear();
}

void Engine::DestroyQueued() {
    while (!destroyQueue_.empty() || !destroyComponentQueue_.empty()) {
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            SceneObject& o = c->object();
            DestroyComponentNow(*c);
            for (size_t i = 0; i < o.componentCount(); ++i)
                if (&o.component(i) == c) {
                    o.components_.erase(o.components_.begin() + static_cast<long>(i));
                    break;
                }
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (auto& ref : objs) {
            SceneObject* o = ref.get();
            if (!o) continue;
            DestroyNow(*o);
            auto& owner = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
            std::erase_if(owner, [o](auto& p) { return p.get() == o; });
        }
    }
}

// ---- scenes ----------------------------------------------------------------------------------

void Engine::RegisterScene(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

bool Engine::HasScene(std::string_view name) const { return builders_.find(name) != builders_.end(); }

std::unique_ptr<Scene> Engine::Build(const std::string& name) {
    auto it = builders_.find(name);
    if (it == builders_.end()) throw std::runtime_error("unknown scene: " + name);
    auto scene = std::make_unique<Scene>(*this, name);
    it->second(*scene);
    return scene;
}

void Engine::LoadScene(std::string name) {
    if (!HasScene(name)) throw std::runtime_error("unknown scene: " + name);
    requestedLoad_ = std::move(name);
    if (!inFrame_) EndOfFrame();
}

std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(std::string name) {
    auto op = std::make_shared<AsyncLoad>();
    op->sceneName = name;
    pendingLoads_.push_back({op, Build(name)});
    op->progress = 0.9f;
    return op;
}

Scene* Engine::activeScene() const { return scenes_.empty() ? nullptr : scenes_.back().get(); }

std::string Engine::activeSceneName() const { return scenes_.empty() ? std::string() : scenes_.back()->name(); }

std::vector<Scene*> Engine::AllScenes() const {
    std::vector<Scene*> out{persistent_.get()};
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    Scene* from = root->scene_;
    if (from == persistent_.get()) return;
    auto it = std::find_if(from->roots_.begin(), from->roots_.end(), [root](auto& p) { return p.get() == root; });
    if (it == from->roots_.end()) return;
    persistent_->roots_.push_back(std::move(*it));
    from->roots_.erase(it);
    root->SetSceneRecursive(persistent_.get());
}

// ---- objects ---------------------------------------------------------------------------------

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    if (parent) return parent->scene_->Create(std::move(name), parent);
    if (scenes_.empty()) {
        scenes_.push_back(std::make_unique<Scene>(*this, "Untitled"));
        scenes_.back()->activated_ = true;
    }
    return scenes_.back()->Create(std::move(name));
}

SceneObject& Engine::CloneInto(const SceneObject& src, SceneObject* parent, Scene& scene,
                              std::vector<Component*>& made) {
    SceneObject& dst = scene.Create(src.name(), parent);
    dst.layer = src.layer;
    dst.tag = src.tag;
    dst.SetLocalPosition(src.localPosition());
    dst.SetLocalRotation(src.localRotation());
    dst.SetLocalScale(src.localScale());
    if (!src.activeSelf()) dst.SetActive(false);
    for (size_t i = 0; i < src.componentCount(); ++i) {
        auto copy = src.component(i).Clone();
        if (!copy) {
            log().Error("Instantiate: a component of '" + src.name() + "' cannot be copied; left out");
            continue;
        }
        copy->object_ = &dst;
        copy->seq_ = nextSeq_++;
        made.push_back(copy.get());
        dst.components_.push_back(std::move(copy));
    }
    for (size_t i = 0; i < src.childCount(); ++i) CloneInto(src.child(i), &dst, scene, made);
    return dst;
}

SceneObject& Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
    Scene* scene = parent ? parent->scene_ : activeScene();
    if (!scene) {
        CreateObject("Untitled").SetActive(true);
        scene = activeScene();
    }
    std::vector<Component*> made;
    SceneObject& copy = CloneInto(original, parent, *scene, made);
    if (!parent) {
        // A top-level copy starts at the original's world pose.
        copy.SetPosition(original.position());
        copy.SetRotation(original.rotation());
    }
    for (Component* c : made) ActivateComponent(*c);
    return copy;
}

SceneObject* Engine::Find(std::string_view name, bool includeInactive) const {
    std::vector<SceneObject*> stack;
    for (Scene* s : AllScenes()) {
        for (size_t i = s->roots_.size(); i-- > 0;) stack.push_back(s->roots_[i].get());
        while (!stack.empty()) {
            SceneObject* o = stack.back();
            stack.pop_back();
            if (!includeInactive && !o->activeSelf()) continue;
            if (o->name() == name && !o->pendingDestroy()) return o;
            for (size_t i = o->childCount(); i-- > 0;) stack.push_back(&o->child(i));
        }
    }
    return nullptr;
}

// ---- the frame -------------------------------------------------------------------------------

void Engine::Frame(float dt) {
    inFrame_ = true;
    time.deltaTime = dt;
    time.time += dt;
    ++time.frameCount;

    // Which fingers the UI takes, so the island ignores them.
    input.overUi_.clear();
    for (auto& t : input.touches_)
        if (ui::HitTest(*this, t.position)) input.overUi_.push_back(t.fingerId);
    input.pointerOverUi_ = (input.pointerDown_ || input.pointerHeld_ || input.pointerUp_) &&
                           ui::HitTest(*this, input.pointerPosition_) != nullptr;

    auto starting = std::move(startQueue_);
    startQueue_.clear();
    SortByCreation(starting);
    for (Component* c : starting) {
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_ || !c->enableDelivered_) continue;
        c->started_ = true;
        c->OnStart();
        if (c->stepsEveryFrame && !c->destroyed_) {
            auto it = std::upper_bound(stepped_.begin(), stepped_.end(), c, [](Component* a, Component* b) {
                return a->creationOrder() < b->creationOrder();
            });
            stepped_.insert(it, c);
        }
    }

    const size_t n = stepped_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = stepped_[i];
        if (c->enableDelivered_ && !c->destroyed_) c->OnUpdate(dt);
    }

    scheduler.Tick();
    tweens.Tick(dt);
    EndOfFrame();
    inFrame_ = false;
}

void Engine::EndOfFrame() {
    DestroyQueued();
    for (size_t i = 0; i < pendingLoads_.size();) {
        if (!pendingLoads_[i].op->allowActivation) {
            ++i;
            continue;
        }
        Pending p = std::move(pendingLoads_[i]);
        pendingLoads_.erase(pendingLoads_.begin() + static_cast<long>(i));
        while (!scenes_.empty()) {
            UnloadScene(*scenes_.back());
            scenes_.pop_back();
        }
        scenes_.push_back(std::move(p.scene));
        ActivateScene(*scenes_.back());
        p.op->progress = 1.0f;
        p.op->isDone = true;
        DestroyQueued();
    }
    if (!requestedLoad_.empty()) {
        std::string name = std::move(requestedLoad_);
        requestedLoad_.clear();
        while (!scenes_.empty()) {
            UnloadScene(*scenes_.back());
            scenes_.pop_back();
        }
        scenes_.push_back(Build(name));
        ActivateScene(*scenes_.back());
        DestroyQueued();
    }
}

}  // namespace engine
