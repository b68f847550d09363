/*
 * Turns the shared command-line options into an engine ready to run, and answers questions about
 * its scenes. MakeEngine creates the data directory first, because the log and the store both open
 * inside it, then builds the engine and adds services and scenes. Scene names and content checks
 * come from the scenes module.
 */
#include "app/Game.h"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "app/DesktopServices.h"
#include "scenes/Content.h"
#include "scenes/GameScenes.h"

namespace app {

std::filesystem::path DefaultDataDir() {
    // An empty variable counts as unset; otherwise the result would be "brannock" relative to the
    // working directory.
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "brannock";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".local" / "share" / "brannock";
    return std::filesystem::current_path() / "brannock-data";
}

std::unique_ptr<engine::Engine> MakeEngine(const CommonOptions& options,
                                           std::unique_ptr<engine::WallClock> clock) {
    std::filesystem::path dir = options.dataDir.empty() ? DefaultDataDir() : options.dataDir;
    std::error_code ec;
    // A directory that already exists leaves ec clear, so later runs pass.
    std::filesystem::create_directories(dir, ec);
    if (ec) throw std::runtime_error(dir.string() + ": cannot create the data directory: " + ec.message());
    engine::Log& log = engine::GetLog();
    log.SetVerbose(options.verbose);
    log.OpenFile(dir / "brannock.log");
    content::SetOverrideDir(options.contentDir);
    auto eng = std::make_unique<engine::Engine>(engine::PlayerPrefs::Open(dir), std::move(clock));
    InstallDesktopServices(*eng, dir);
    scenes::RegisterAll(*eng);
    return eng;
}

std::string FirstScene(const engine::Engine&) {
    return scenes::kConsent;
}

bool IsStartScene(const std::string& scene) {
    return scenes::IsScene(scene);
}

std::string UnknownSceneMessage(const std::string& scene) {
    std::string names;
    for (const std::string& n : scenes::SceneNames()) names += (names.empty() ? "" : ", ") + n;
    // The message is one line whatever the argument held.
    std::string shown = scene;
    // The cast keeps UTF-8 bytes from 0x80 up, which a signed char would make negative and so
    // below 0x20; a newline becomes '?'.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return "'" + shown + "' is not a scene; the scenes are " + names;
}

void CheckContent(engine::Engine& engine) {
    scenes::CheckContent(engine);
}

}  // namespace app
