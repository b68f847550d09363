#include "scenes/GameScenes.h"

namespace scenes {

void RegisterAll(engine::Engine& engine) {
    engine.RegisterScene(kGamePlay, [](engine::Scene& s) {
        BuildIsland(s);
        BuildEconomy(s);
        BuildGamePlayUi(s);
    });
    engine.RegisterScene(kReset, BuildResetScene);
}

}  // namespace scenes
