#include "engine/Engine.h"

#include <algorithm>
#include <stdexcept>

#include "engine/Ui.h"
#include "engine/Unhandled.h"

namespace engine {
namespace {
Engine* g_current = nullptr;

void CollectComponents(SceneObject& o, std::vector<Component*>& out) {
    for (size_t i = 0; i < o.componentCount(); ++i) out.push_back(&o.component(i));
    for (size_t i = 0; i < o.childCount(); ++i) CollectComponents(o.child(i), out);
}

bool CreatedBefore(const Component* a, const Component* b) {
    return a->creationOrder() < b->creationOrder();
}

// Objects of the tree below `o`, children before their parents.
void CollectPostOrder(SceneObject& o, std::vector<SceneObject*>& out) {
    for (size_t i = 0; i < o.childCount(); ++i) CollectPostOrder(o.child(i), out);
    out.push_back(&o);
}
}  // namespace

Engine& Component::engine() const {
    return object_->engine();
}

void Component::SetEnabled(bool on) {
    if (on == enabled_) return;
    enabled_ = on;
    if (!object_ || destroyed_) return;
    if (on)
        object_->engine().ActivateComponent(*this);
    else
        object_->engine().DeactivateComponent(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && !destroyRequested_ && object_ && object_->liveInHierarchy();
}

bool Component::Doomed() const {
    return destroyRequested_ || (object_ && object_->pendingDestroy());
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
    CallbackScope scope(*this);
    FinishQuit();
    if (g_current == this) g_current = previous_;
}

Engine& Engine::Current() {
    if (!g_current) throw std::logic_error("no engine is running");
    return *g_current;
}

bool Engine::HasCurrent() {
    return g_current != nullptr;
}

// ---- lifecycle -------------------------------------------------------------------------------

void Engine::OnAttached(Component& c) {
    Scene* s = c.object().scene();
    if (s && s->activated_ && c.object().activeInHierarchy()) ActivateComponent(c);
}

void Engine::ActivateComponent(Component& c) {
    Scene* s = c.object().scene();
    if (c.destroyed_ || c.destroyRequested_ || !s || !s->activated_ || !c.object().liveInHierarchy()) return;
    CallbackScope scope(*this);
    if (!c.created_) {
        c.created_ = true;
        Contained(c, "OnCreate", [&c] { c.OnCreate(); });
    }
    if (c.enabled_ && !c.enableDelivered_ && !c.destroyed_ && c.object().activeInHierarchy()) {
        c.enableDelivered_ = true;
        Contained(c, "OnEnable", [&c] { c.OnEnable(); });
        if (!c.started_ && !c.startQueued_) {
            c.startQueued_ = true;
            startQueue_.push_back(&c);
        }
    }
}

void Engine::DeactivateComponent(Component& c) {
    if (!c.enableDelivered_) return;
    c.enableDelivered_ = false;
    {
        CallbackScope scope(*this);
        Contained(c, "OnDisable", [&c] { c.OnDisable(); });
    }
    // After OnDisable, so that what it schedules on its way out goes too.
    scheduler.CancelOwned(&c);
}

void Engine::ApplyActiveChange(SceneObject& o, bool wasActive) {
    Scene* s = o.scene();
    if (!s || !s->activated_) return;
    bool now = o.activeInHierarchy();
    if (now == wasActive) return;
    // Objects below `o` whose own flag is off stay inactive whatever their parents do.
    std::vector<SceneObject*> stack{&o};
    std::vector<Component*> comps;
    while (!stack.empty()) {
        SceneObject* cur = stack.back();
        stack.pop_back();
        if (cur != &o && !cur->activeSelf()) continue;
        for (size_t i = 0; i < cur->componentCount(); ++i) comps.push_back(&cur->component(i));
        for (size_t i = cur->childCount(); i-- > 0;) stack.push_back(&cur->child(i));
    }
    // A callback may have destroyed a later component's object by now, but not freed it: freeing
    // waits for the frame's end, and the lifecycle calls check the component's state themselves.
    for (Component* c : comps) {
        if (now)
            ActivateComponent(*c);
        else
            DeactivateComponent(*c);
    }
}

void Engine::ActivateScene(Scene& s) {
    s.activated_ = true;
    std::vector<Component*> comps;
    for (auto& r : s.roots_) CollectComponents(*r, comps);
    std::sort(comps.begin(), comps.end(), CreatedBefore);
    for (Component* c : comps) ActivateComponent(*c);
    // Roots the builder asked to keep move over now that their components have been created.
    std::vector<SceneObject*> keep;
    for (auto& r : s.roots_)
        if (r->keepOnLoad_) keep.push_back(r.get());
    for (SceneObject* r : keep) MoveToPersistent(*r);
}

template <class F>
void Engine::ForEachLiveComponent(const char* callback, F&& f) {
    CallbackScope scope(*this);
    std::vector<Component*> comps;
    for (Scene* s : AllScenes())
        for (auto& r : s->roots_) CollectComponents(*r, comps);
    std::sort(comps.begin(), comps.end(), CreatedBefore);
    // Components made by these callbacks do not get this message; the collected ones are not freed
    // before the end of the frame.
    for (Component* c : comps)
        if (c->created_ && !c->destroyed_ && !c->Doomed() && c->object().activeInHierarchy())
            Contained(*c, callback, [&f, c] { f(*c); });
}

void Engine::SendPause(bool paused) {
    ForEachLiveComponent("OnPause", [&](Component& c) { c.OnPause(paused); });
    // A phone ends a game in the background without a quit, so what was written on the way there goes to
    // disk now.
    if (paused) prefs_->Save();
}

void Engine::SendFocus(bool focused) {
    ForEachLiveComponent("OnFocus", [&](Component& c) { c.OnFocus(focused); });
    if (!focused) prefs_->Save();
}

void Engine::SendLowMemory() {
    ForEachLiveComponent("OnLowMemory", [](Component& c) { c.OnLowMemory(); });
}

void Engine::SendQuit() {
    ForEachLiveComponent("OnQuit", [](Component& c) { c.OnQuit(); });
    app.quitRequested = true;
    if (inFrame_ || callbackDepth_ > 0) {
        quitPending_ = true;
        return;
    }
    CallbackScope scope(*this);
    FinishQuit();
}

void Engine::FinishQuit() {
    UnloadAll();
    pendingLoads_.clear();
    // As a phone engine does on quit, write whatever the game set but did not flush yet.
    prefs_->Save();
}

// ---- destruction -----------------------------------------------------------------------------

void Engine::Destroy(SceneObject& object) {
    if (object.pendingDestroy_) return;
    object.pendingDestroy_ = true;
    destroyQueue_.push_back(object.ref());
}

void Engine::Destroy(Component& component) {
    if (component.destroyRequested_ || component.destroyed_) return;
    component.destroyRequested_ = true;
    destroyComponentQueue_.push_back(Ref<Component>(&component));
}

void Engine::DestroyComponentNow(Component& c) {
    if (c.destroyed_) return;
    DeactivateComponent(c);
    if (c.created_) {
        CallbackScope scope(*this);
        Contained(c, "OnDestroy", [&c] { c.OnDestroy(); });
    }
    c.destroyed_ = true;
    scheduler.CancelOwned(&c);
    if (c.startQueued_) std::erase(startQueue_, &c);
    auto it = std::lower_bound(stepped_.begin(), stepped_.end(), &c, CreatedBefore);
    if (it != stepped_.end() && *it == &c) stepped_.erase(it);
    auto dp = std::lower_bound(drawPrepared_.begin(), drawPrepared_.end(), &c, CreatedBefore);
    if (dp != drawPrepared_.end() && *dp == &c) drawPrepared_.erase(dp);
    c.life_.reset();
}

void Engine::DestroyTrees(const std::vector<SceneObject*>& objects) {
    // Nothing may start on, move into or move out of these objects from here on.
    for (SceneObject* o : objects) {
        o->pendingDestroy_ = true;
        o->dying_ = true;
    }
    std::vector<Component*> comps;
    for (SceneObject* o : objects)
        for (size_t i = 0; i < o->componentCount(); ++i) comps.push_back(&o->component(i));
    for (Component* c : comps) DeactivateComponent(*c);
    for (Component* c : comps) DestroyComponentNow(*c);
    for (SceneObject* o : objects) o->life_.reset();
}

void Engine::UnloadScene(Scene& s) {
    // Objects that callbacks create in a scene on its way out get no lifecycle and go with it.
    s.activated_ = false;
    std::vector<SceneObject*> objects;
    for (auto& r : s.roots_) CollectPostOrder(*r, objects);
    DestroyTrees(objects);
    s.roots_.clear();
}

void Engine::UnloadAll() {
    while (!scenes_.empty()) {
        UnloadScene(*scenes_.back());
        scenes_.pop_back();
    }
    UnloadScene(*persistent_);
    persistent_->activated_ = true;
    startQueue_.clear();
    quitPending_ = false;
}

void Engine::DestroyQueued() {
    while (DestroyRequested()) {
        auto comps = std::move(destroyComponentQueue_);
        destroyComponentQueue_.clear();
        for (auto& ref : comps) {
            Component* c = ref.get();
            if (!c) continue;
            SceneObject& o = c->object();
            DestroyComponentNow(*c);
            std::erase_if(o.components_, [c](auto& p) { return p.get() == c; });
        }
        auto objs = std::move(destroyQueue_);
        destroyQueue_.clear();
        std::vector<SceneObject*> tree;
        for (auto& ref : objs) {
            SceneObject* o = ref.get();
            if (!o) continue;
            tree.clear();
            CollectPostOrder(*o, tree);
            DestroyTrees(tree);
            auto& owner = o->parent_ ? o->parent_->children_ : o->scene_->roots_;
            std::erase_if(owner, [o](auto& p) { return p.get() == o; });
        }
    }
}

// ---- scenes ----------------------------------------------------------------------------------

void Engine::RegisterScene(std::string name, SceneBuilder builder) {
    builders_[std::move(name)] = std::move(builder);
}

bool Engine::HasScene(std::string_view name) const {
    return builders_.find(name) != builders_.end();
}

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
    if (!inFrame_ && callbackDepth_ == 0) EndOfFrame();
}

std::shared_ptr<AsyncLoad> Engine::LoadSceneAsync(std::string name) {
    if (!HasScene(name)) throw std::runtime_error("unknown scene: " + name);
    auto op = std::make_shared<AsyncLoad>();
    auto it = loadTimes_.find(name);
    const double loadTime = it == loadTimes_.end() ? 0.0 : it->second;
    op->sceneName = std::move(name);
    pendingLoads_.push_back({op, nullptr, time.time, loadTime});
    // From a callback the builder waits for the frame's end, outside every component's call, so that a fault
    // in the scene's content reaches whoever runs the frame instead of ending one component's call.
    if (!inFrame_ && callbackDepth_ == 0) BuildPendingLoads();
    return op;
}

void Engine::SetLoadTime(std::string name, double seconds) {
    loadTimes_[std::move(name)] = seconds;
}

void Engine::BuildPendingLoads() {
    for (size_t i = 0; i < pendingLoads_.size(); ++i) {
        if (pendingLoads_[i].scene) continue;
        // The builder may ask for loads of its own, which would move the list.
        std::unique_ptr<Scene> scene = Build(pendingLoads_[i].op->sceneName);
        pendingLoads_[i].scene = std::move(scene);
    }
}

bool Engine::Ready(Pending& p) {
    if (!p.scene) return false;
    const double elapsed = time.time - p.startedAt;
    // Frame times are floats summed into a double: a load due at a frame boundary must not slip a frame.
    const bool ready = p.loadTime <= 0 || elapsed + 1e-6 >= p.loadTime;
    p.op->progress = ready ? 0.9f : static_cast<float>(0.9 * std::max(0.0, elapsed) / p.loadTime);
    return ready;
}

Scene* Engine::activeScene() const {
    return scenes_.empty() ? nullptr : scenes_.back().get();
}

std::string Engine::activeSceneName() const {
    return scenes_.empty() ? std::string() : scenes_.back()->name();
}

std::vector<Scene*> Engine::AllScenes() const {
    std::vector<Scene*> out{persistent_.get()};
    for (auto& s : scenes_) out.push_back(s.get());
    return out;
}

void Engine::MoveToPersistent(SceneObject& root) {
    Scene* from = root.scene_;
    root.keepOnLoad_ = false;
    if (from == persistent_.get() || root.parent_) return;
    auto it =
        std::find_if(from->roots_.begin(), from->roots_.end(), [&root](auto& p) { return p.get() == &root; });
    if (it == from->roots_.end()) return;
    persistent_->roots_.push_back(std::move(*it));
    from->roots_.erase(it);
    root.SetSceneRecursive(persistent_.get());
}

void Engine::DontDestroyOnLoad(SceneObject& object) {
    SceneObject* root = &object;
    while (root->parent_) root = root->parent_;
    if (root->dying_) return;
    // A scene still being built (or on its way out) has not given its objects their lifecycle; moving
    // the root now would make it skip its OnCreate.
    if (!root->scene_->activated_)
        root->keepOnLoad_ = true;
    else
        MoveToPersistent(*root);
}

// ---- objects ---------------------------------------------------------------------------------

Scene& Engine::EnsureScene() {
    if (scenes_.empty()) {
        scenes_.push_back(std::make_unique<Scene>(*this, "Untitled"));
        scenes_.back()->activated_ = true;
    }
    return *scenes_.back();
}

SceneObject& Engine::CreateObject(std::string name, SceneObject* parent) {
    if (parent) return parent->scene_->Create(std::move(name), parent);
    return EnsureScene().Create(std::move(name));
}

SceneObject& Engine::CloneInto(const SceneObject& src, SceneObject* parent, Scene& scene,
                               std::vector<Component*>& made) {
    // Taken first: the copy may be going under `src` itself.
    std::vector<const SceneObject*> children;
    for (size_t i = 0; i < src.childCount(); ++i) children.push_back(&src.child(i));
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
    for (const SceneObject* child : children) CloneInto(*child, &dst, scene, made);
    return dst;
}

SceneObject& Engine::Instantiate(const SceneObject& original, SceneObject* parent) {
    Scene& scene = parent ? *parent->scene_ : EnsureScene();
    std::vector<Component*> made;
    SceneObject& copy = CloneInto(original, parent, scene, made);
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
            // A tree queued for destruction is gone as far as the game is concerned.
            if (o->pendingDestroy_ || (!includeInactive && !o->activeSelf())) continue;
            if (o->name() == name) return o;
            for (size_t i = o->childCount(); i-- > 0;) stack.push_back(&o->child(i));
        }
    }
    return nullptr;
}

// ---- the frame -------------------------------------------------------------------------------

void Engine::PrepareDraw() {
    CallbackScope scope(*this);
    // A copy: a component's call may not change the tree, but a contained error must not leave us walking a
    // list that moved.
    const std::vector<Component*> list = drawPrepared_;
    for (Component* c : list) {
        if (!c->enableDelivered_ || c->destroyed_ || c->Doomed()) continue;
        Contained(*c, "OnBeforeDraw", [c] { c->OnBeforeDraw(); });
    }
}

void Engine::Frame(float dt) {
    inFrame_ = true;
    time.deltaTime = dt;
    time.time += dt;
    ++time.frameCount;

    // Which fingers the UI takes, so the island ignores them. Walking the widgets costs, so only
    // when someone touches.
    input.overUi_.clear();
    input.pointerOverUi_ = false;
    if (!input.touches_.empty()) {
        const std::vector<Widget*> widgets = ui::DrawList(*this);
        for (auto& t : input.touches_)
            if (ui::HitTest(widgets, t.position)) input.overUi_.push_back(t.fingerId);
        if (input.pointerDown_ || input.pointerHeld_ || input.pointerUp_)
            input.pointerOverUi_ = ui::HitTest(widgets, input.pointerPosition_) != nullptr;
    }

    starting_.swap(startQueue_);
    std::sort(starting_.begin(), starting_.end(), CreatedBefore);
    for (Component* c : starting_) {
        c->startQueued_ = false;
        if (c->destroyed_ || c->started_ || !c->enableDelivered_) continue;
        if (c->Doomed()) {
            // Skipped, not dropped: an object taken out from under a doomed parent lives on.
            c->startQueued_ = true;
            startQueue_.push_back(c);
            continue;
        }
        c->started_ = true;
        Contained(*c, "OnStart", [c] { c->OnStart(); });
        if (c->stepsEveryFrame && !c->destroyed_)
            stepped_.insert(std::upper_bound(stepped_.begin(), stepped_.end(), c, CreatedBefore), c);
        if (c->preparesDraw && !c->destroyed_)
            drawPrepared_.insert(
                std::upper_bound(drawPrepared_.begin(), drawPrepared_.end(), c, CreatedBefore), c);
    }
    starting_.clear();

    // Nothing is removed from `stepped_` during a frame: destruction waits for its end.
    const size_t n = stepped_.size();
    for (size_t i = 0; i < n; ++i) {
        Component* c = stepped_[i];
        if (!c->enableDelivered_ || c->destroyed_) continue;
        if (DestroyRequested() && c->Doomed()) continue;
        // What one component's step throws ends that step only; the others run on.
        Contained(*c, "OnUpdate", [c, dt] { c->OnUpdate(dt); });
    }

    scheduler.Tick();
    tweens.Tick(dt);
    EndOfFrame();
    inFrame_ = false;
}

void Engine::EndOfFrame() {
    CallbackScope scope(*this);
    DestroyQueued();
    BuildPendingLoads();
    for (size_t i = 0; i < pendingLoads_.size();) {
        if (!Ready(pendingLoads_[i]) || !pendingLoads_[i].op->allowActivation) {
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
    if (quitPending_) FinishQuit();
}

}  // namespace engine
