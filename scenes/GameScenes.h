// The game's scenes and the builders that fill them.
//
// A start runs three scenes in turn: the consent scene, the start-up scene "singletonScene" (the services
// that live for the whole run and the loading screen, which lets the gameplay scene in after at least 5
// seconds), then the gameplay scene. The move to the next world passes through the reset scene.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Engine.h"

namespace scenes {

inline constexpr const char* kConsent = "ConsentScene";
inline constexpr const char* kSingleton = "singletonScene";
inline constexpr const char* kGamePlay = "GamePlayVivara";
inline constexpr const char* kReset = "ResetScene";

/// Registers every scene of the game with the engine.
void RegisterAll(engine::Engine& engine);
/// Every scene RegisterAll registers, the first scene of a start first.
std::vector<std::string> SceneNames();
/// Whether `name` is one of the game's scenes.
bool IsScene(std::string_view name);
/// Builds every scene once into a scene that is never activated and drops it, and under a content directory
/// parses the other worlds' island files too, so that a fault in any content file shows at start (a
/// ContentError naming the file and the place) instead of when its scene or world first loads.
void CheckContent(engine::Engine& engine);

/// The island files, world 1's first; the worlds take them in turn.
const std::vector<std::string>& IslandFiles();
/// The island file of world `world` (from 1): island.json, island_2.json, island_3.json, then island.json
/// again for world 4, and so on. A world below 1 gets world 1's.
const std::string& IslandFileOf(int32_t world);

/// The first scene of a start: the consent gate, which asks players in a consent region to accept before
/// going on to the start-up scene.
void BuildConsentScene(engine::Scene& scene);
/// The start-up scene: the services kept for the whole run and the loading screen (ui_loading.json).
void BuildSingletonScene(engine::Scene& scene);

// Pieces of the gameplay scene, created in this order (the economy expects the work-site owner,
// the panels expect the economy).
/// The island of the player's world (IslandFileOf): ground, sites, boats, workers and the work-site owner.
void BuildIsland(engine::Scene& scene);
/// The economy objects: saved state, economy manager, money event.
void BuildEconomy(engine::Scene& scene);
/// The main screen: camera, canvas, panels and buttons.
void BuildGamePlayUi(engine::Scene& scene);

/// The pass-through scene of the move to the next world: resets the save and reloads the gameplay scene.
void BuildResetScene(engine::Scene& scene);

}  // namespace scenes
