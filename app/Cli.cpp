/*
 * Turns the command line into local variables and hands them to one handler: the window run, the
 * headless sim, or the prefs, save and reminder commands. Small validators refuse malformed text
 * while the option library is still parsing. Formats with several parts, such as drags or a pause,
 * are taken apart afterwards by ReadPair and its callers. A wrong option ends with exit code 2
 * before a game is started; an exception out of a handler gives 1, except a scene content error,
 * which gives 2 as well. Error messages go to stderr, which leaves stdout to lists and reports.
 */
#include "app/Cli.h"

#include <unistd.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <optional>
#include <string_view>
#include <system_error>
#include <type_traits>

#include "app/DesktopServices.h"
#include "app/Game.h"
#include "app/SaveTransfer.h"
#include "app/Sim.h"
#include "app/Timeline.h"
#include "economy/Money.h"
#include "engine/Engine.h"
#include "scenes/IslandData.h"

#if __has_include("app/window/Window.h")
#include "app/window/RenderScale.h"
#include "app/window/Window.h"
#define BRANNOCK_HAS_WINDOW 1
#endif

namespace app {
namespace {

// The word for a stored type in the second column of the prefs listing. A value outside the three
// named ones shows as "?" instead of ending the listing.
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

// The number that is the whole of `text`. Empty text, trailing text, a value out of the type's range, NaN
// and the infinities are none.
template <class T>
std::optional<T> ReadNumber(std::string_view text) {
    T value{};
    const char* end = text.data() + text.size();
    // from_chars ignores the locale and skips no leading blanks, so " 5" and "+5" are refused. For
    // an unsigned type it takes no minus sign either: "-1" fails here instead of wrapping to a
    // huge number.
    auto [stop, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "12abc" reads 12 with stop short
    // of the end. Comparing stop with end is what refuses it.
    if (text.empty() || ec != std::errc() || stop != end) return std::nullopt;
    // from_chars reads "inf" and "nan" as valid floating-point text, so those need a test of their
    // own.
    if constexpr (std::is_floating_point_v<T>)
        if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// Refuses what ReadNumber refuses before the option library converts the text, which would take an
// empty value as zero. Ranges are checked on the parsed options (Validate for `sim`).
template <class T>
CLI::Validator Number() {
    // Points at a string literal, so the validator can keep the bare pointer for as long as it
    // lives.
    const char* kind = std::is_floating_point_v<T> ? "a finite number"
                       : std::is_signed_v<T>       ? "a whole number"
                                                   : "a whole number from 0";
    return CLI::Validator(
        [kind](std::string& text) -> std::string {
            // An empty string tells the option library that the text passed; any other string is
            // the error it reports.
            return ReadNumber<T>(text) ? std::string()
                                       : "expects " + std::string(kind) + ", not '" + text + "'";
        },
        "");  // the help shows the option's type
}

// Refuses an empty value, which would silently mean "not given".
CLI::Validator NotEmpty() {
    // For the options that take it, an empty string in the bound variable later stands for "not
    // given", so a typed '' must not get that far.
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return text.empty() ? "expects a value, not ''" : std::string();
        },
        "");
}

// A region code: two letters, taken in either case and handed on in upper case (see RegionCode).
CLI::Validator Region() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            std::optional<std::string> code = RegionCode(text);
            if (!code) return "expects a two-letter region code such as GB, not '" + text + "'";
            // The option library converts the text as the validator leaves it, so "gb" on the
            // command line reaches the bound variable as "GB".
            text = *code;
            return {};
        },
        "XX");
}

// The longest wait for a rewarded video the command line takes, in seconds: a day.
constexpr double kMaxVideoLoadSeconds = 86400.0;

// --rv-ready: "never", or the seconds until a video is ready. Empty when the text is neither.
std::optional<std::optional<double>> ReadVideoLoad(std::string_view text) {
    // The outer optional is set and the inner one is empty: the text was understood and no video
    // ever comes. An empty outer optional, as returned below, means the text was wrong. Callers
    // must not mix up the two.
    if (text == "never") return std::optional<double>();
    std::optional<double> seconds = ReadNumber<double>(text);
    if (!seconds || *seconds < 0 || *seconds > kMaxVideoLoadSeconds) return std::nullopt;
    // Wrapped once more on return, so "5" gives a set outer optional that holds 5.0.
    return seconds;
}

// Runs the same ReadVideoLoad that RunCli calls again after parsing. That is why RunCli can
// dereference the second result without a test.
CLI::Validator VideoLoad() {
    return CLI::Validator(
        [](std::string& text) -> std::string {
            return ReadVideoLoad(text)
                       ? std::string()
                       : "expects the seconds until a rewarded video is ready (0 to 86400) or "
                         "'never', not '" +
                             text + "'";
        },
        "SECONDS|never");
}

// "A:B" as two numbers, for B the text after the first separator.
template <class T>
std::optional<std::pair<T, T>> ReadPair(std::string_view text, char separator) {
    // Only the first separator splits. In "1,2,3" the second half is "2,3", which ReadNumber
    // refuses, so surplus parts make the whole pair fail.
    size_t at = text.find(separator);
    if (at == std::string_view::npos) return std::nullopt;
    auto a = ReadNumber<T>(text.substr(0, at));
    auto b = ReadNumber<T>(text.substr(at + 1));
    if (!a || !b) return std::nullopt;
    return std::pair{*a, *b};
}

// An empty getKey lists every entry, one per line as key, type and value between tabs. Otherwise
// only the value of that key is printed, with no key or type beside it, and a key that is not
// stored gives exit code 1.
int RunPrefs(const CommonOptions& common, const std::string& getKey) {
    // A listing changes nothing, so it takes no backup.
    auto prefs = engine::PlayerPrefs::Open(common.dataDir, engine::PlayerPrefs::Backup::Skip);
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
    // setlocale returns null when the environment names a locale the system lacks; Money then
    // keeps the format it had. Money has to read the format between the two calls, while the
    // player's locale is in force.
    if (std::setlocale(LC_ALL, "")) Money::ReadNumberFormatFromLocale();
    std::setlocale(LC_ALL, "C");
}

// Scripted input and the report of a play run, as given on the command line.
struct PlayScript {
    std::vector<std::string> drags;    // X1,Y1:X2,Y2@T+D
    std::vector<std::string> pinches;  // F@T+D
    std::vector<std::string> wheels;   // N@T
    bool report = false;
};

#ifdef BRANNOCK_HAS_WINDOW
// "A@T+D" as the text A and the two numbers, T from 0 and D above 0.
std::optional<std::pair<std::string_view, std::pair<double, double>>> ReadTimed(std::string_view text) {
    // Splits at the last '@', then lets ReadPair split the rest at '+'. The text returned is a
    // view into the argument, so the caller's string has to outlive it.
    size_t at = text.rfind('@');
    if (at == std::string_view::npos) return std::nullopt;
    auto span = ReadPair<double>(text.substr(at + 1), '+');
    // D has to be above 0 because the gesture is spread over it, while T may be 0, the start of
    // the game.
    if (!span || span->first < 0 || span->second <= 0) return std::nullopt;
    return std::pair{text.substr(0, at), *span};
}

// The drags, pinches and wheel turns into the window's options; false after one line on stderr.
bool ReadScript(const PlayScript& script, window::WindowOptions& wo) {
    // For "100,900:1000,900@3+0.3", ReadTimed gives the text "100,900:1000,900" with 3 and 0.3.
    // The colon is at index 7, so from becomes (100, 900) and to becomes (1000, 900).
    for (const std::string& d : script.drags) {
        auto timed = ReadTimed(d);
        // A failed ReadTimed is treated as a missing colon. Both points then stay empty, and the
        // one test below catches every kind of bad input before timed is dereferenced.
        size_t colon = timed ? timed->first.find(':') : std::string_view::npos;
        auto from = colon == std::string_view::npos ? std::nullopt
                                                    : ReadPair<float>(timed->first.substr(0, colon), ',');
        auto to = colon == std::string_view::npos ? std::nullopt
                                                  : ReadPair<float>(timed->first.substr(colon + 1), ',');
        if (!from || !to) {
            std::cerr << "brannock: --drag expects X1,Y1:X2,Y2@T+D in reference units and seconds, e.g. "
                         "100,900:1000,900@3+0.3\n";
            return false;
        }
        wo.drags.push_back({timed->second.first, timed->second.second,
                            engine::Vec2{from->first, from->second}, engine::Vec2{to->first, to->second}});
    }
    for (const std::string& p : script.pinches) {
        auto timed = ReadTimed(p);
        // F is a ratio of finger distances: 3 moves the fingers apart to three times the distance,
        // 0.5 brings them to half. Zero or less has no meaning as a distance and is refused.
        auto factor = timed ? ReadNumber<float>(timed->first) : std::nullopt;
        if (!factor || *factor <= 0) {
            std::cerr
                << "brannock: --pinch expects F@T+D: the finger distance times F over D seconds from T, "
                   "e.g. 3@2+1\n";
            return false;
        }
        wo.pinches.push_back({timed->second.first, timed->second.second, *factor});
    }
    for (const std::string& w : script.wheels) {
        size_t at = w.find('@');
        // Without an '@' the count is npos and substr takes the whole text. The notches may then
        // still parse, but t stays empty and the entry is refused.
        auto notches = ReadNumber<int>(std::string_view(w).substr(0, at));
        auto t =
            at == std::string::npos ? std::nullopt : ReadNumber<double>(std::string_view(w).substr(at + 1));
        // Negative notches are valid and turn the wheel towards the player; only zero, which would
        // turn nothing, is refused.
        if (!notches || *notches == 0 || !t || *t < 0) {
            std::cerr << "brannock: --wheel expects N@T: N notches (positive away from you) at game time T, "
                         "e.g. 2@3\n";
            return false;
        }
        wo.wheels.push_back({*t, *notches});
    }
    // On false, wo may already hold the entries read before the bad one. The caller gives up the
    // run then, so they are not used.
    return true;
}
#endif

// Checks its text options first and returns 2 on a bad one, before the engine is made. After that
// it installs the services, loads the first scene, runs the window and, if asked, prints the
// report. Empty strings and negative times stand for options that were not given.
int RunPlay(const CommonOptions& common, const std::string& windowSize, const std::string& screenshot,
            double at, const std::vector<std::string>& clicks, double quitAt, bool noVsync,
            const std::string& startScene, const std::optional<std::string>& region,
            const std::optional<double>& videoLoad, const PlayScript& script,
            const std::string& renderScale) {
#ifdef BRANNOCK_HAS_WINDOW
    if (!startScene.empty() && !IsStartScene(startScene)) {
        std::cerr << "brannock: --start-scene: " << UnknownSceneMessage(startScene) << "\n";
        return 2;
    }
    window::WindowOptions wo;
    wo.quitAt = quitAt;
    wo.vsync = !noVsync;
    if (!renderScale.empty()) {
        // Covers both a number and the word auto, so whatever the parser returns is passed on
        // without telling the two apart.
        const std::optional<float> scale = window::ParseRenderScale(renderScale);
        if (!scale) {
            std::cerr << "brannock: --render-scale expects auto or a number from 0.25 to 1, e.g. 0.5\n";
            return 2;
        }
        wo.renderScale = *scale;
    }
    if (!windowSize.empty()) {
        int w = 0, h = 0;
        char x = 0;
        // All three fields must convert and the middle one must be x or X, so "540x960" gives 540
        // and 960 while "540,960" is refused. Each side must lie from 64 to 16384.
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
        // --at is -1 when it was not given, since its validators take nothing below 0. The picture
        // is then asked for at game time 0.
        wo.screenshotAt = at < 0 ? 0 : at;
        // With a fixed step the game time of the picture does not hang on how fast the machine
        // draws.
        wo.fixedDt = 1.0f / 30.0f;
    }
    for (auto& c : clicks) {
        size_t at = c.find('@');
        auto xy = ReadPair<float>(std::string_view(c).substr(0, at), ',');
        auto t =
            at == std::string::npos ? std::nullopt : ReadNumber<double>(std::string_view(c).substr(at + 1));
        if (!xy || !t || *t < 0) {
            std::cerr << "brannock: --click expects X,Y@SECONDS in reference units, e.g. 540,1700@2.5\n";
            return 2;
        }
        wo.clicks.push_back({*t, engine::Vec2{xy->first, xy->second}});
    }
    if (!ReadScript(script, wo)) return 2;
    // The report is taken as the run ends, while the game is still all there, and printed once the window
    // is gone.
    Timeline timeline;
    // Stays null until beforeQuit fills it; the test before printing relies on that to tell
    // whether there is a report at all.
    nlohmann::json report;
    if (script.report) {
        // Both callbacks hold references to locals of this function. That works because RunWindow
        // is called from here, while timeline and report are still alive.
        wo.afterFrame = [&timeline](engine::Engine& e) { timeline.Observe(e.time.time, TakeSnapshot(e)); };
        wo.beforeQuit = [&timeline, &report](engine::Engine& e) {
            // This assignment replaces the whole object, so it must come before the single keys
            // are added.
            report = CollectState(e);
            report["gameTime"] = e.time.time;
            report["frames"] = e.time.frameCount;
            report["worldsCompleted"] = timeline.worldsCompleted();
            report["world"] = timeline.world();
            report["restarts"] = timeline.restarts();
            report["milestones"] = timeline.Milestones();
            // update merges key by key, and a key that is already there is overwritten. Services
            // and camera therefore win over the entries set above should the names meet.
            report.update(CollectServices(e));
            report.update(CollectCamera(e));
        };
    }
    // A screenshot run leaves the player's locale alone, so the money text in the picture does not
    // change with the machine's settings.
    if (wo.screenshotPath.empty()) UseThePlayersNumberFormat();
    std::unique_ptr<engine::Engine> eng = MakeEngine(common, std::make_unique<engine::SystemClock>());
    // The region and the video service are put in before a scene is loaded. Each install replaces
    // the object held by the platform, so objects of a scene must not have taken hold of the
    // earlier one.
    InstallRegion(*eng, region);
    InstallRewardedVideo(*eng, {videoLoad, VideoPlayback::Overlay});
    CheckContent(*eng);
    eng->LoadScene(startScene.empty() ? FirstScene(*eng) : startScene);
    const int rc = window::RunWindow(*eng, wo);
    // Prints only after a run that ended with 0 and in which beforeQuit was called.
    if (script.report && rc == 0 && !report.is_null()) {
        // endl flushes, so a full disk or a closed pipe shows in the stream state tested next
        // rather than after the exit code is settled.
        std::cout << report.dump() << std::endl;
        if (!std::cout) {
            std::cerr << "brannock: cannot write the report to stdout\n";
            return 1;
        }
    }
    return rc;
#else
    (void)common, (void)windowSize, (void)screenshot, (void)at, (void)clicks, (void)quitAt, (void)noVsync,
        (void)startScene, (void)region, (void)videoLoad, (void)script, (void)renderScale;
    // A build without the window header still parses all the play options, so the command line
    // stays the same; only starting the game fails, with code 1.
    std::cerr << "brannock: this build has no window; use `brannock sim`\n";
    return 1;
#endif
}

}  // namespace

// The options are bound by reference to the locals declared here and filled during cli.parse, so
// none of those variables holds an answer before that call returns.
int RunCli(int argc, char** argv) {
    CLI::App cli{"Brannock: workers arrive by boat and build an island, block by block."};
    cli.set_version_flag("--version", std::string("brannock ") + BRANNOCK_VERSION);
    CommonOptions common;
    std::string dataDir, contentDir;
    // The common options are taken before the subcommand and after it alike.
    auto addCommon = [&](CLI::App& app) {
        // The text is kept apart from common.dataDir because an empty one means "not given" and is
        // turned into the default directory after parsing.
        app.add_option("--data-dir", dataDir, "Where the save (prefs.sqlite) and the log live")
            ->check(NotEmpty());
        app.add_option("--content-dir", contentDir,
                       "Read scene content files from this folder instead of the built-in ones")
            ->check(CLI::ExistingDirectory);
        app.add_flag("--verbose", common.verbose, "Also write the log to stderr");
    };
    addCommon(cli);
    // At most one subcommand, and none is fine. The play options belong to the subcommand, though,
    // so they are only understood after the word play.
    cli.require_subcommand(0, 1);

    auto* play = cli.add_subcommand("play", "Play in a window (the default)");
    addCommon(*play);
    std::string windowSize, screenshot;
    // Negative means "not given". The validator refuses negative numbers, so the command line
    // cannot produce this value by accident.
    double at = -1;
    std::vector<std::string> clicks;
    play->add_option("--window", windowSize, "Window size WxH (default 540x960)")->check(NotEmpty());
    play->add_option("--screenshot", screenshot, "Write a PNG of the window at --at seconds and exit")
        ->check(NotEmpty());
    // The two validators are joined: the text must be a finite number and must also not be below
    // 0.
    play->add_option("--at", at, "Game time of the screenshot, seconds")
        ->check(Number<double>() & CLI::NonNegativeNumber);
    double quitAt = -1;
    bool noVsync = false;
    play->add_option("--quit-at", quitAt, "Close the window as a player would at this game time, seconds")
        ->check(Number<double>() & CLI::NonNegativeNumber);
    play->add_flag("--no-vsync", noVsync, "Do not wait for the display's refresh");
    std::string renderScale;
    play->add_option("--render-scale", renderScale,
                     "Draw the 3D view at this share of the window's resolution, 0.25 to 1, or auto (lower "
                     "where that makes frames cheaper) for this run; without it, the settings' 3D detail")
        ->check(NotEmpty());
    play->add_option("--click", clicks, "Click at X,Y (reference units) at game time T: X,Y@T (repeatable)")
        ->check(NotEmpty());
    // Stays unset without the option, and InstallRegion then leaves the installed region service
    // in place.
    std::optional<std::string> playRegion;
    play->add_option("--region", playRegion,
                     "The device region, a two-letter code (default: $BRANNOCK_REGION, else the locale's)")
        ->check(Region());
    std::string playStart;
    play->add_option("--start-scene", playStart, "Begin at this scene instead of the consent scene")
        ->check(NotEmpty());
    // Kept as text until after parsing, because three cases must stay distinct: not given (empty),
    // "never", and a number of seconds.
    std::string playVideoLoad;
    play->add_option("--rv-ready", playVideoLoad,
                     "Seconds until a rewarded video is ready, again after each one watched (default 3), or "
                     "never")
        ->check(VideoLoad());
    PlayScript playScript;
    play->add_option("--drag", playScript.drags,
                     "Drag from X1,Y1 to X2,Y2 (reference units) from game time T over D seconds: "
                     "X1,Y1:X2,Y2@T+D (repeatable)")
        ->check(NotEmpty());
    play->add_option(
            "--pinch", playScript.pinches,
            "Pinch two fingers about the centre, their distance times F over D seconds from T: F@T+D "
            "(repeatable)")
        ->check(NotEmpty());
    play->add_option(
            "--wheel", playScript.wheels,
            "Turn the mouse wheel N notches (positive away from you) over the centre at game time T: "
            "N@T (repeatable)")
        ->check(NotEmpty());
    play->add_flag(
        "--report", playScript.report,
        "At the end print one JSON object as `sim --report` does, with the camera's heading, height "
        "and field of view");

    auto* sim = cli.add_subcommand("sim", "Run the game headless at a fixed frame time");
    addCommon(*sim);
    // Most sim options write straight into this struct, so an option that is not given keeps the
    // default set there. The start time, the pause and the video delay go through strings and are
    // converted after parsing.
    SimOptions so;
    std::string start;
    std::string pauseAt;
    sim->add_option("--seconds", so.seconds, "Game seconds to run (default 600)")->check(Number<double>());
    sim->add_option("--dt", so.dt, "Fixed frame time in seconds (default 1/30)")->check(Number<float>());
    sim->add_option("--start-time", start, "Wall clock at game time 0, ISO 8601 (default now)")
        ->check(NotEmpty());
    sim->add_flag("--report", so.report, "Print one JSON object with the final state on stdout");
    sim->add_option("--policy", so.policy, "Scripted player: idle, greedy or random (default idle)");
    // Read as an unsigned 64-bit number, so a negative seed is refused instead of wrapping round.
    sim->add_option("--seed", so.seed, "Seed of the scripted player (default 1)")->check(Number<uint64_t>());
    sim->add_flag("--buy-boosters", so.buyBoosters,
                  "The greedy player spends its gems on speed boosters and time warps");
    sim->add_flag("--watch-videos", so.watchVideos,
                  "The greedy player watches every rewarded video it is offered: the 5x level-up bonus, the "
                  "earning doubler, the shop's gems and the timed offers");
    sim->add_flag("--claim-gems", so.claimGems,
                  "The greedy player claims the shop's free gems whenever they are ready");
    std::string simVideoLoad;
    sim->add_option("--rv-ready", simVideoLoad,
                    "Game seconds until a rewarded video is ready, again after each one watched (default 3), "
                    "or never")
        ->check(VideoLoad());
    sim->add_option("--restart-every", so.restartEvery, "Quit and restart the game every S game seconds")
        ->check(Number<double>());
    sim->add_option("--away", so.away, "Wall seconds away between restarts")->check(Number<double>());
    sim->add_option("--pause-at", pauseAt, "Pause at game time T for D wall seconds: T:D")->check(NotEmpty());
    sim->add_option("--worlds", so.worlds, "Stop after N completed worlds")->check(Number<int>());
    sim->add_option("--csv", so.csvPath, "Write a timeline CSV")->check(NotEmpty());
    sim->add_option("--svg", so.svgPath, "Write a plot of money and upgrade levels")->check(NotEmpty());
    sim->add_option("--sample-every", so.sampleEvery, "Timeline step in game seconds (default 10)")
        ->check(Number<double>());
    sim->add_flag("--summary", so.summary, "Print the milestone table on stderr at the end");
    sim->add_option("--region", so.region,
                    "The device region, a two-letter code (default: $BRANNOCK_REGION, else the locale's)")
        ->check(Region());
    sim->add_flag("--accept-consent", so.acceptConsent,
                  "The player accepts the consent popup (otherwise a start that shows it stays there)");
    sim->add_option("--start-scene", so.startScene,
                    "Begin every start at this scene instead of the consent scene (e.g. GamePlayVivara)")
        ->check(NotEmpty());

    auto* prefs = cli.add_subcommand("prefs", "List the stored keys with type and value; `prefs get KEY`");
    addCommon(*prefs);
    // Collected as loose words; the dispatch below accepts either none or exactly `get KEY`.
    std::vector<std::string> prefsArgs;
    prefs->add_option("args", prefsArgs, "get KEY");

    auto* notifications = cli.add_subcommand(
        "notifications", "List the pending reminders, soonest first, with their fire moments");
    addCommon(*notifications);

    auto* save = cli.add_subcommand(
        "save",
        "Write the whole save to a file, or replace it with one: `save export FILE`, `save import FILE` (- "
        "for stdout or stdin)");
    addCommon(*save);
    std::vector<std::string> saveArgs;
    save->add_option("args", saveArgs, "export FILE, or import FILE");

    // Help and version requests arrive as exceptions derived from ParseError. They have to be
    // caught before it, or asking for help would print an error and return 2.
    try {
        cli.parse(argc, argv);
    } catch (const CLI::CallForHelp& e) {
        // exit prints the requested text and returns the library's code for success.
        return cli.exit(e);
    } catch (const CLI::CallForAllHelp& e) {
        return cli.exit(e);
    } catch (const CLI::CallForVersion& e) {
        return cli.exit(e);
    } catch (const CLI::ParseError& e) {
        std::cerr << "brannock: " << e.what() << "\n";
        return 2;
    }
    // Done only now, since the text is filled by the parse. From here on the handlers take the
    // directory from common.
    common.dataDir = dataDir.empty() ? DefaultDataDir() : std::filesystem::path(dataDir);
    common.contentDir = contentDir;
    // A file where the data directory should be is a wrong option, not a store to start afresh in memory.
    if (std::error_code ec;
        std::filesystem::exists(common.dataDir, ec) && !std::filesystem::is_directory(common.dataDir, ec)) {
        std::cerr << "brannock: " << common.dataDir.string() << ": the data directory is not a directory\n";
        return 2;
    }

    try {
        // A subcommand converts to true when it was given. The reminder and save commands work on
        // the data directory alone, and no engine is made for them.
        if (*notifications) return ListNotifications(common.dataDir, std::cout, std::cerr);
        if (*save) {
            // The number of words is tested first, so saveArgs[0] and saveArgs[1] are only read
            // when they exist.
            if (saveArgs.size() == 2 && saveArgs[0] == "export")
                return ExportSave(common.dataDir, saveArgs[1], std::cout, std::cerr);
            if (saveArgs.size() == 2 && saveArgs[0] == "import")
                return ImportSave(common.dataDir, saveArgs[1], std::cin, std::cout, std::cerr);
            std::cerr << "brannock: save takes `export FILE` or `import FILE`\n";
            return 2;
        }
        if (*prefs) {
            if (prefsArgs.empty()) return RunPrefs(common, "");
            if (prefsArgs.size() == 2 && prefsArgs[0] == "get") return RunPrefs(common, prefsArgs[1]);
            std::cerr << "brannock: prefs takes no arguments or `get KEY`\n";
            return 2;
        }
        if (*sim) {
            if (!start.empty()) {
                so.start = engine::DateTime::ParseIso8601(start);
                if (!so.start) {
                    std::cerr << "brannock: --start-time expects ISO 8601, e.g. 2026-12-22T10:00:00Z\n";
                    return 2;
                }
            }
            if (!pauseAt.empty()) {
                // For "600:30" the pause starts at game time 600 and lasts 30 wall seconds. The
                // sign and range of the two numbers are not looked at here.
                so.pauseAt = ReadPair<double>(pauseAt, ':');
                if (!so.pauseAt) {
                    std::cerr << "brannock: --pause-at expects T:D, two numbers of seconds\n";
                    return 2;
                }
            }
            // The outer optional is known to be set, as the validator accepted this text. For
            // "never" the value assigned is empty; without the option the struct's default stays.
            if (!simVideoLoad.empty()) so.videoLoad = *ReadVideoLoad(simVideoLoad);
            // Progress is shown only on a terminal, and not together with --verbose, whose log
            // lines share stderr with it.
            so.progress = isatty(STDERR_FILENO) && !common.verbose;
            // Comes after the start time, pause and video delay have been stored, so it sees the
            // options as the run will.
            if (std::string err = Validate(so); !err.empty()) {
                std::cerr << "brannock: " << err << "\n";
                return 2;
            }
            return RunSim(common, so);
        }
        // Reached for `play` and when no subcommand is named. Not given takes the default delay,
        // "never" gives an empty optional, and "5" gives 5.0.
        const std::optional<double> videoLoad = playVideoLoad.empty()
                                                    ? std::optional<double>(kRewardedVideoLoadSeconds)
                                                    : *ReadVideoLoad(playVideoLoad);
        return RunPlay(common, windowSize, screenshot, at, clicks, quitAt, noVsync, playStart, playRegion,
                       videoLoad, playScript, renderScale);
    } catch (const scenes::ContentError& e) {
        // Handlers are tried in order, so this one has to precede std::exception for bad content
        // to return 2 like a wrong option.
        std::cerr << "brannock: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "brannock: " << e.what() << "\n";
        return 1;
    }
}

}  // namespace app
