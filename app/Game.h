// Setting up a running game: the data directory, the store, the log, the scenes.
#pragma once
#include <filesystem>
#include <memory>
#include <string>

#include "engine/Engine.h"

namespace app {

/// Options every subcommand shares.
struct CommonOptions {
    std::filesystem::path dataDir;     // empty: the default
    std::filesystem::path contentDir;  // empty: the built-in content
    bool verbose = false;
};

/// `$XDG_DATA_HOME/brannock`, else `~/.local/share/brannock`.
std::filesystem::path DefaultDataDir();

/// Opens the log and the store in the data directory and builds an engine with every scene registered and
/// the desktop stand-ins of the phone's services installed (their files in the data directory). Throws
/// std::runtime_error when the data directory cannot be made.
std::unique_ptr<engine::Engine> MakeEngine(const CommonOptions& options,
                                           std::unique_ptr<engine::WallClock> clock);

/// The scene a player's start begins with: the consent scene.
std::string FirstScene(const engine::Engine& engine);

/// Whether a start may begin at `scene` (any of the game's scenes).
bool IsStartScene(const std::string& scene);
/// "'X' is not a scene; the scenes are A, B, ...": the one line for an unknown start scene.
std::string UnknownSceneMessage(const std::string& scene);

/// Checks every content file of the game (throws scenes::ContentError naming the file and the place), so that
/// a fault stops the start before any window opens rather than when its scene loads.
void CheckContent(engine::Engine& engine);

}  // namespace app
