#include "services/LoadingScene.h"

engine::Ref<LoadingScene> LoadingScene::Instance;

namespace {
// The static flags of the loading screen, one set per engine run (a new engine stands for a new process).
struct LoadingFlags {
    bool abLoaded = true;
};

constexpr float kBeforeLoad = 1.0f;
constexpr float kBeforeActivation = 4.0f;
}  // namespace

bool& LoadingScene::AbLoaded() {
    return engine::Engine::Current().ProcessWide<LoadingFlags>().abLoaded;
}

void LoadingScene::OnCreate() {
    if (!engine::KeepFirstAcrossScenes(Instance, *this)) return;
    if (object().childCount() > 0) _loadObject = &object().child(0);
}

void LoadingScene::OnStart() {
    engine().scheduler.Start(this, Loading());
}

engine::Routine LoadingScene::Loading() {
    while (!AbLoaded()) co_await engine::NextFrame{};
    co_await engine::WaitSeconds{kBeforeLoad};
    async = engine().LoadSceneAsync(sceneName);
    async->allowActivation = false;
    co_await engine::WaitSeconds{kBeforeActivation};
    // The loaded scene comes in at the end of the first frame in which it is also ready.
    async->allowActivation = true;
}

void LoadingScene::ActiveMe() {
    if (auto* o = _loadObject.get()) o->SetActive(true);
}

void LoadingScene::DisableMe() {
    if (auto* o = _loadObject.get()) o->SetActive(false);
}

void LoadingScene::LoadScene() {
    async = engine().LoadSceneAsync(sceneName);
    ActiveMe();
}
