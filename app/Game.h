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

/// Opens the log and the store in the data directory and builds an engine with every scene registered.
/// Throws std::runtime_error when the data directory cannot be made.
std::unique_ptr<engine::Engine> MakeEngine(const CommonOptions& options,
                                           std::unique_ptr<engine::WallClock> clock);

/// The scene a start begins with.
std::string FirstScene(const engine::Engine& engine);

}  // namespace app
