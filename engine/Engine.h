// The engine: scenes, the frame, and the services every component reaches through engine().
//
// One frame (Engine::Frame):
//   1. which touches are over the UI (only when there are touches)
//   2. OnStart for components enabled since the last frame, in creation order
//   3. OnUpdate of every enabled component that steps every frame, in creation order; the list is
//      taken before the pass (what is created now starts next frame; what is destroyed now is skipped)
//   4. the scheduler: delayed calls, repeating calls, routines
//   5. tweens, with their callbacks
//   6. end of frame: queued destructions (disable, then destroy, children first); background loads
//      asked for are built; one that is ready and whose activation is allowed is activated; a requested
//      scene load replaces the scenes
//
// Before it draws a picture, the window calls PrepareDraw: OnBeforeDraw of every started, enabled component
// that sets `preparesDraw`, in creation order. Headless runs never draw, so they never pay for it.
//
// An exception that escapes a component's callback (its lifecycle, its messages, its delayed calls and
// routines, a tween's callbacks) ends that call only: the engine writes one error line naming the
// component and the callback, and the frame goes on.
//
// Application messages (pause, focus, quit, low memory) are delivered when the front end sends them,
// between frames. After a pause (true), a focus loss and a quit the engine flushes the store, since the
// platform may end the process in the background without a word. A scene load asked for outside a frame and
// outside any callback happens at once; asked for from a callback, it waits for the end of the frame (the
// next one when no frame runs), so the engine never pulls a scene away while it is calling into it.
#pragma once
#include <algorithm>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/Clock.h"
#include "engine/Input.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Render.h"
#include "engine/Scene.h"
#include "engine/Scheduler.h"
#include "engine/Time.h"
#include "engine/Tween.h"

namespace engine {

/// The platform's graphics-quality chooser. This one steps down one level; a platform may refuse by throwing.
class QualityChooser {
  public:
    virtual ~QualityChooser() = default;
    /// The level one step below `level`.
    virtual int LowerLevel(int level) { return level - 1; }
};

/// Platform bits the game asks for: frame rate, graphics quality, the browser.
struct Application {
    /// Graphics quality level; 0 is the lowest.
    int qualityLevel = 2;
    /// Picks the lower quality level; null when the platform has none.
    std::unique_ptr<QualityChooser> qualityChooser = std::make_unique<QualityChooser>();
    /// Lowers the graphics quality one step through the chooser, never below 0. Throws, leaving the level as
    /// it was, when there is no chooser or the chooser throws.
    void DecreaseQualityLevel() {
        if (!qualityChooser) throw std::runtime_error("no graphics quality chooser");
        qualityLevel = std::max(0, qualityChooser->LowerLevel(qualityLevel));
    }
    /// URLs the game asked to open, newest last (the window also opens them).
    std::vector<std::string> openedUrls;
    void OpenURL(std::string url) { openedUrls.push_back(std::move(url)); }
    /// The 3D view's render scale the player chose (0.25 to 1), or 0 to let the window choose it; the
    /// window follows it from the next frame.
    float renderScale = 0;
    /// Set when a quit was requested by the game or the player.
    bool quitRequested = false;
};

/// Runs scenes and their components.
class Engine {
  public:
    /// An engine on the given store and clock. It becomes the current engine.
    Engine(std::unique_ptr<PlayerPrefs> prefs, std::unique_ptr<WallClock> clock);
    /// Destroys every object (OnDisable, OnDestroy) without sending quit, then flushes the store.
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    /// The engine of the running game (the one created last and still alive).
    static Engine& Current();
    static bool HasCurrent();

    Time time;
    Scheduler scheduler{time.time, time.frameCount};
    Tweens tweens{time.frameCount};
    Input input;
    Application app;
    /// Shared materials by name.
    std::map<std::string, Material, std::less<>> materials;
    PlayerPrefs& prefs() { return *prefs_; }
    WallClock& clock() { return *clock_; }
    Log& log() { return GetLog(); }
    /// Swaps the wall clock (tests, sim).
    void SetClock(std::unique_ptr<WallClock> clock) { clock_ = std::move(clock); }
    /// The one T of this engine run, default-made on first use and destroyed with the engine. What the game
    /// keeps for the whole process (service state, static flags) lives here, so that a new engine, which
    /// stands for a new process, starts from the store alone.
    template <class T>
    T& ProcessWide() {
        // Components reach their slot every frame: found by an address of the type's own, not by comparing
        // type names; the slots themselves stay keyed by type, so they are destroyed in the same order.
        void*& found = processWideByKey_[&kProcessWideKey<T>];
        if (!found) {
            std::shared_ptr<void>& slot = processWide_[std::type_index(typeid(T))];
            if (!slot) slot = std::make_shared<T>();
            found = slot.get();
        }
        return *static_cast<T*>(found);
    }

    // Scenes.
    /// Registers a scene builder under a name.
    void RegisterScene(std::string name, SceneBuilder builder);
    bool HasScene(std::string_view name) const;
    /// Replaces the loaded scenes with `name` at the end of this frame (now when neither a frame nor a
    /// callback runs).
    void LoadScene(std::string name);
    /// Loads `name` in the background: it is built at the end of this frame (now when neither a frame nor a
    /// callback runs), is ready once its load time has passed, and replaces the loaded scenes at the end of
    /// the first frame in which it is ready and its activation is allowed.
    std::shared_ptr<AsyncLoad> LoadSceneAsync(std::string name);
    /// Makes every later background load of `name` take `seconds` of game time before it is ready (0, the
    /// default: ready as soon as it is built). A seam for tests and tuning runs; a phone's loads take time.
    void SetLoadTime(std::string name, double seconds);
    /// The scene loaded last, or null.
    Scene* activeScene() const;
    std::string activeSceneName() const;
    /// Keeps an object's root alive across scene loads. From a scene builder it takes effect when the
    /// scene activates, so the object still gets its lifecycle with the rest of the scene.
    void DontDestroyOnLoad(SceneObject& object);

    // Objects.
    /// Creates an object in the active scene (or under `parent`).
    SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
    /// Copies a template object with its components and children.
    SceneObject& Instantiate(const SceneObject& original, SceneObject* parent = nullptr);
    /// Destroys the object and its children at the end of the frame.
    void Destroy(SceneObject& object);
    /// Destroys one component at the end of the frame.
    void Destroy(Component& component);
    /// The first active object with this name in any loaded scene, or null.
    SceneObject* Find(std::string_view name, bool includeInactive = false) const;
    /// The first component of type T on an active object (or any object), or null.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (auto* s : AllScenes())
            for (auto& r : s->roots_)
                if (auto* t = r->GetComponentInChildren<T>(includeInactive)) return t;
        return nullptr;
    }
    /// Every component of type T.
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (auto* s : AllScenes())
            for (auto& r : s->roots_) r->GetComponentsInChildren<T>(out, includeInactive);
        return out;
    }

    // The frame and the application's messages.
    /// Runs one frame of `dt` seconds.
    void Frame(float dt);
    /// The application went to the background (true) or came back (false); going to the background then
    /// flushes the store.
    void SendPause(bool paused);
    /// The application lost (false) or regained (true) focus; a loss then flushes the store.
    void SendFocus(bool focused);
    /// The application is quitting: every live component gets OnQuit, then everything is torn down
    /// (at the end of the frame when sent during one) and the store is flushed.
    void SendQuit();
    /// The platform is low on memory.
    void SendLowMemory();
    /// Runs OnBeforeDraw of every started, enabled component that prepares drawing, in creation order. Called
    /// by whoever draws, between frames; the tree is not changed while it runs.
    void PrepareDraw();
    /// Components that step every frame (for benchmarks and diagnostics).
    size_t steppedCount() const { return stepped_.size(); }
    /// Every scene, the persistent one first, activated ones only.
    std::vector<Scene*> AllScenes() const;

  private:
    // While one lives, callbacks are running: a scene load waits for the end of the frame instead of
    // replacing the scenes at once. Opened around every callback the engine makes.
    class CallbackScope {
      public:
        explicit CallbackScope(Engine& engine) : engine_(engine) { ++engine_.callbackDepth_; }
        ~CallbackScope() { --engine_.callbackDepth_; }
        CallbackScope(const CallbackScope&) = delete;
        CallbackScope& operator=(const CallbackScope&) = delete;

      private:
        Engine& engine_;
    };

    friend class SceneObject;
    friend class Component;
    void ActivateComponent(Component& c);
    void DeactivateComponent(Component& c);
    void ApplyActiveChange(SceneObject& o, bool wasActive);
    void OnAttached(Component& c);
    void ActivateScene(Scene& s);
    void UnloadScene(Scene& s);
    void UnloadAll();
    void DestroyTrees(const std::vector<SceneObject*>& objects);
    void DestroyComponentNow(Component& c);
    void DestroyQueued();
    void EndOfFrame();
    void FinishQuit();
    Scene& EnsureScene();
    void MoveToPersistent(SceneObject& root);
    bool DestroyRequested() const { return !destroyQueue_.empty() || !destroyComponentQueue_.empty(); }
    template <class F>
    void ForEachLiveComponent(const char* callback, F&& f);
    std::unique_ptr<Scene> Build(const std::string& name);
    SceneObject& CloneInto(const SceneObject& src, SceneObject* parent, Scene& scene,
                           std::vector<Component*>& made);

    std::unique_ptr<PlayerPrefs> prefs_;
    std::unique_ptr<WallClock> clock_;
    // Declared after the store and the clock, so it goes before them.
    std::map<std::type_index, std::shared_ptr<void>> processWide_;
    template <class T>
    static constexpr char kProcessWideKey = 0;
    std::unordered_map<const void*, void*> processWideByKey_;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::unique_ptr<Scene> persistent_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    struct Pending {
        std::shared_ptr<AsyncLoad> op;
        std::unique_ptr<Scene> scene;  // null until built
        double startedAt = 0;          // game time
        double loadTime = 0;
    };
    void BuildPendingLoads();
    bool Ready(Pending& p);
    std::vector<Pending> pendingLoads_;
    std::map<std::string, double, std::less<>> loadTimes_;
    std::string requestedLoad_;
    std::vector<Component*> startQueue_;
    std::vector<Component*> starting_;  // the start pass's list; kept to reuse its storage
    std::vector<Component*> stepped_;
    std::vector<Component*> drawPrepared_;  // started components with `preparesDraw`, in creation order
    std::vector<Ref<SceneObject>> destroyQueue_;
    std::vector<Ref<Component>> destroyComponentQueue_;
    uint64_t nextSeq_ = 1;
    bool inFrame_ = false;
    int callbackDepth_ = 0;
    bool quitPending_ = false;
    Engine* previous_ = nullptr;
};

/// The singleton kind "the first one wins and survives scene changes": when `slot` is empty (or already holds
/// `self`), `self` takes it and its object is kept across scene loads; otherwise `self`'s object is
/// destroyed. Returns whether `self` holds the slot. Call it from OnCreate.
template <class T>
bool KeepFirstAcrossScenes(Ref<T>& slot, T& self) {
    if (slot && slot.get() != &self) {
        self.engine().Destroy(self.object());
        return false;
    }
    slot = &self;
    self.engine().DontDestroyOnLoad(self.object());
    return true;
}

}  // namespace engine
