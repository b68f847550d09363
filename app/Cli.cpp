#include "app/Cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <clocale>
#include <cstdio>
#include <iostream>

#include "app/Game.h"
#include "app/Sim.h"
#include "economy/Money.h"
#include "engine/Engine.h"
#include "scenes/IslandData.h"

#if __has_include("app/window/Window.h")
#include "app/window/Window.h"
#define BRANNOCK_HAS_WINDOW 1
#endif

namespace app {
namespace {

const char* TypeName(engine::PrefType t) {
    switch (t) {
        case engine::PrefType::Int:
            return "int";
        case engine::PrefType::Float:
            return "float";
        case engine::PrefType::String:
            return "string";
    }
    return "?";
}

int RunPrefs(const CommonOptions& common, const std::string& getKey) {
    std::filesystem::path dir = common.dataDir.empty() ? DefaultDataDir() : common.dataDir;
    auto prefs = engine::PlayerPrefs::Open(dir);
    if (!getKey.empty()) {
        auto e = prefs->Entry(getKey);
        if (!e) {
            std::cerr << "brannock: no stored key " << getKey << "\n";
            return 1;
        }
        std::cout << e->valueText << "\n";
        return 0;
    }
    for (auto& e : prefs->Entries())
        std::cout << e.key << "\t" << TypeName(e.type) << "\t" << e.valueText << "\n";
    return 0;
}

// Money shows with the player's decimal separator and minus sign. Only the window takes them: the rest of
// the program keeps the C locale, so reports and files read the same on every machine.
void UseThePlayersNumberFormat() {
    if (std::setlocale(LC_ALL, "")) Money::ReadNumberFormatFromLocale();
    std::setlocale(LC_ALL, "C");
}

int RunPlay(const CommonOptions& common, const std::string& windowSize, const std::string& screenshot,
            double at, const std::vector<std::string>& clicks, double quitAt, bool noVsync) {
#ifdef BRANNOCK_HAS_WINDOW
    window::WindowOptions wo;
    wo.quitAt = quitAt;
    wo.vsync = !noVsync;
    if (!windowSize.empty()) {
        int w = 0, h = 0;
        char x = 0;
        if (std::sscanf(windowSize.c_str(), "%d%c%d", &w, &x, &h) != 3 || (x != 'x' && x != 'X') || w < 64 ||
            h < 64 || w > 16384 || h > 16384) {
            std::cerr << "brannock: --window expects WxH, e.g. 540x960\n";
            return 2;
        }
        wo.width = w;
        wo.height = h;
    }
    if (!screenshot.empty()) {
        wo.screenshotPath = screenshot;
        wo.screenshotAt = at < 0 ? 0 : at;
        wo.fixedDt = 1.0f / 30.0f;
    }
    for (auto& c : clicks) {
        double t = 0;
        float x = 0, y = 0;
        if (std::sscanf(c.c_str(), "%f,%f@%lf", &x, &y, &t) != 3 || t < 0) {
            std::cerr << "brannock: --click expects X,Y@SECONDS in reference units, e.g. 540,1700@2.5\n";
            return 2;
        }
        wo.clicks.push_back({t, engine::Vec2{x, y}});
    }
    if (wo.screenshotPath.empty()) UseThePlayersNumberFormat();
    std::unique_ptr<engine::Engine> eng = MakeEngine(common, std::make_unique<engine::SystemClock>());
    eng->LoadScene(FirstScene(*eng));
    return window::RunWindow(*eng, wo);
#else
    (void)common, (void)windowSize, (void)screenshot, (void)at, (void)clicks, (void)quitAt, (void)noVsync;
    std::cerr << "brannock: this build has no window; use `brannock sim`\n";
    return 1;
#endif
}

}  // namespace

int RunCli(int argc, char** argv) {
    CLI::App cli{"Brannock: workers arrive by boat and build an island, block by block."};
    cli.set_version_flag("--version", std::string("brannock ") + BRANNOCK_VERSION);
    CommonOptions common;
    std::string dataDir, contentDir;
    cli.add_option("--data-dir", dataDir, "Where the save (prefs.sqlite) and the log live");
    cli.add_option("--content-dir", contentDir,
                   "Read scene content files from this folder instead of the built-in ones")
        ->check(CLI::ExistingDirectory);
    cli.add_flag("--verbose", common.verbose, "Also write the log to stderr");
    cli.require_subcommand(0, 1);

    auto* play = cli.add_subcommand("play", "Play in a window (the default)");
    std::string windowSize, screenshot;
    double at = -1;
    std::vector<std::string> clicks;
    play->add_option("--window", windowSize, "Window size WxH (default 540x960)");
    play->add_option("--screenshot", screenshot, "Write a PNG of the window at --at seconds and exit");
    play->add_option("--at", at, "Game time of the screenshot, seconds")->check(CLI::NonNegativeNumber);
    double quitAt = -1;
    bool noVsync = false;
    play->add_option("--quit-at", quitAt, "Close the window as a player would at this game time, seconds")
        ->check(CLI::NonNegativeNumber);
    play->add_flag("--no-vsync", noVsync, "Do not wait for the display's refresh");
    play->add_option("--click", clicks, "Click at X,Y (reference units) at game time T: X,Y@T (repeatable)");

    auto* sim = cli.add_subcommand("sim", "Run the game headless at a fixed frame time");
    SimOptions so;
    std::string start;
    std::string pauseAt;
    double dt = 1.0 / 30.0;
    sim->add_option("--seconds", so.seconds, "Game seconds to run (default 600)");
    sim->add_option("--dt", dt, "Fixed frame time in seconds (default 1/30)");
    sim->add_option("--start-time", start, "Wall clock at game time 0, ISO 8601 (default now)");
    sim->add_flag("--report", so.report, "Print one JSON object with the final state on stdout");
    sim->add_option("--policy", so.policy, "Scripted player: idle, greedy or random (default idle)");
    sim->add_option("--seed", so.seed, "Seed of the scripted player (default 1)");
    sim->add_option("--restart-every", so.restartEvery, "Quit and restart the game every S game seconds");
    sim->add_option("--away", so.away, "Wall seconds away between restarts");
    sim->add_option("--pause-at", pauseAt, "Pause at game time T for D wall seconds: T:D");
    sim->add_option("--worlds", so.worlds, "Stop after N completed worlds");
    sim->add_option("--csv", so.csvPath, "Write a timeline CSV");
    sim->add_option("--svg", so.svgPath, "Write a plot of money and upgrade levels");
    sim->add_option("--sample-every", so.sampleEvery, "Timeline step in game seconds (default 10)");
    sim->add_flag("--summary", so.summary, "Print the milestone table on stderr at the end");

    auto* prefs = cli.add_subcommand("prefs", "List the stored keys with type and value; `prefs get KEY`");
    std::vector<std::string> prefsArgs;
    prefs->add_option("args", prefsArgs, "get KEY");

    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "brannock: " << e.what() << "\n";
        return 2;
    }
    common.dataDir = dataDir;
    common.contentDir = contentDir;

    try {
        if (*prefs) {
            if (prefsArgs.empty()) return RunPrefs(common, "");
            if (prefsArgs.size() == 2 && prefsArgs[0] == "get") return RunPrefs(common, prefsArgs[1]);
            std::cerr << "brannock: prefs takes no arguments or `get KEY`\n";
            return 2;
        }
        if (*sim) {
            so.dt = static_cast<float>(dt);
            if (!start.empty()) {
                so.start = engine::DateTime::ParseIso8601(start);
                if (!so.start) {
                    std::cerr << "brannock: --start-time expects ISO 8601, e.g. 2026-12-22T10:00:00Z\n";
                    return 2;
                }
            }
            if (!pauseAt.empty()) {
                double t = 0, d = 0;
                char colon = 0;
                if (std::sscanf(pauseAt.c_str(), "%lf%c%lf", &t, &colon, &d) != 3 || colon != ':' || t < 0 ||
                    d < 0) {
                    std::cerr << "brannock: --pause-at expects T:D with non-negative seconds\n";
                    return 2;
                }
                so.pauseAt = {t, d};
            }
            so.progress = isatty(STDERR_FILENO) && !common.verbose;
            if (std::string err = Validate(so); !err.empty()) {
                std::cerr << "brannock: " << err << "\n";
                return 2;
            }
            return RunSim(common, so);
        }
        return RunPlay(common, windowSize, screenshot, at, clicks, quitAt, noVsync);
    } catch (const scenes::ContentError& e) {
        std::cerr << "brannock: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "brannock: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
