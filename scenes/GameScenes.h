// The game's scenes and the builders that fill them.
#pragma once
#include "engine/Engine.h"

namespace scenes {

inline constexpr const char* kGamePlay = "GamePlayVivara";
inline constexpr const char* kReset = "ResetScene";

/// Registers every scene of the game with the engine.
void RegisterAll(engine::Engine& engine);

// Pieces of the gameplay scene, created in this order (the economy expects the work-site owner,
// the panels expect the economy).
/// The island: ground, sites, boats, workers and the work-site owner.
void BuildIsland(engine::Scene& scene);
/// The economy objects: saved state, economy manager, money event.
void BuildEconomy(engine::Scene& scene);
/// The main screen: camera, canvas, panels and buttons.
void BuildGamePlayUi(engine::Scene& scene);

/// The pass-through scene of the move to the next world: resets the save and reloads the gameplay scene.
void BuildResetScene(engine::Scene& scene);

}  // namespace scenes
