#include "scenes/GameScenes.h"

namespace scenes {
namespace {

void BuildGamePlay(engine::Scene& s) {
    BuildIsland(s);
    BuildEconomy(s);
    BuildGamePlayUi(s);
}

struct SceneEntry {
    const char* name;
    void (*build)(engine::Scene&);
};

// In the order a start meets them.
constexpr SceneEntry kScenes[] = {
    {kConsent, BuildConsentScene},
    {kSingleton, BuildSingletonScene},
    {kGamePlay, BuildGamePlay},
    {kReset, BuildResetScene},
};

}  // namespace

void RegisterAll(engine::Engine& engine) {
    for (const SceneEntry& e : kScenes) engine.RegisterScene(e.name, e.build);
}

std::vector<std::string> SceneNames() {
    std::vector<std::string> names;
    for (const SceneEntry& e : kScenes) names.emplace_back(e.name);
    return names;
}

bool IsScene(std::string_view name) {
    for (const SceneEntry& e : kScenes)
        if (name == e.name) return true;
    return false;
}

void CheckContent(engine::Engine& engine) {
    for (const SceneEntry& e : kScenes) {
        // Built, never activated: no component is created, so nothing runs and nothing is stored.
        engine::Scene scratch(engine, e.name);
        e.build(scratch);
    }
}

}  // namespace scenes
