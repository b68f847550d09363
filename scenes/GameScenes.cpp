#include "scenes/GameScenes.h"

#include "scenes/Content.h"
#include "scenes/ContentCache.h"
#include "scenes/IslandData.h"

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

const std::vector<std::string>& IslandFiles() {
    static const std::vector<std::string> files = {"island.json", "island_2.json", "island_3.json"};
    return files;
}

const std::string& IslandFileOf(int32_t world) {
    const auto& files = IslandFiles();
    const int32_t turn = world < 1 ? 0 : (world - 1) % static_cast<int32_t>(files.size());
    return files[static_cast<size_t>(turn)];
}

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
    // The gameplay scene built above holds this world's island only; the others come in later worlds. Edited
    // copies of them are checked here too, so that a fault shows now and not when its world comes. The
    // built-in ones are checked by the test suite: parsing them here would add a quarter to the time to the
    // first frame.
    if (content::FromOverrideDir())
        for (const std::string& file : IslandFiles()) ParsedContent<IslandData>(engine, file, ParseIsland);
}

}  // namespace scenes
