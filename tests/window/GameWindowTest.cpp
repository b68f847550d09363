// The real game (`brannock play`) on a virtual display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "Spawn.h"
#include "app/Game.h"
#include "economy/Money.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "tests/common/TempDir.h"

namespace {

using spawn::Rgb;

// The path of the program under test comes in as a macro from the build.
const std::string kBinary = BRANNOCK_BINARY;

// Where a widget of a fresh game stands (and its colour), read headless after the first frames of a start at
// `scene`.
struct Probe {
    // Stays false when the name is unknown or the object has no widget. The rectangle and colour
    // then mean nothing, so the tests assert on this before using them.
    bool found = false;
    engine::Rect rect;
    engine::Color color;
};

// Runs the game's own engine inside the test process, on a data directory of its own, so that the
// layout matches a first start. The colour is filled in for texts and images; other widgets keep
// the default one.
Probe FindWidget(const std::string& name, const std::string& scene = scenes::kGamePlay) {
    auto dir = spawn::TempDir("probe");
    app::CommonOptions common;
    common.dataDir = dir;
    auto eng = app::MakeEngine(common, std::make_unique<engine::SystemClock>());
    eng->LoadScene(scene);
    // Three steps of 1/30 s give the scene a tenth of a second to start up before the widget is
    // looked for.
    for (int i = 0; i < 3; ++i) eng->Frame(1.0f / 30.0f);
    Probe p;
    engine::SceneObject* o = eng->Find(name);
    auto* w = o ? o->GetComponent<engine::Widget>() : nullptr;
    if (!w) return p;
    p.found = true;
    p.rect = w->ScreenRect();
    if (auto* t = dynamic_cast<engine::Text*>(w)) p.color = t->color;
    if (auto* i = dynamic_cast<engine::Image*>(w)) p.color = i->color;
    return p;
}

// Near a colour of the scene, channel by channel.
bool Near(Rgb c, engine::Color want) {
    // Scales a channel from 0..1 to 0..255. A wanted 0.5 becomes 127, and the tolerance then
    // accepts 88 to 166, which leaves room for smoothed edges and shading.
    auto ch = [](float v) { return static_cast<int>(v * 255); };
    return std::abs(c.r - ch(want.r)) < 40 && std::abs(c.g - ch(want.g)) < 40 &&
           std::abs(c.b - ch(want.b)) < 40;
}

// Runs the game to its end on a virtual display. The data directory is an option of the program
// and stands before `play`; the caller's options belong to `play` and come after it.
spawn::Result Play(const std::filesystem::path& dir, const std::vector<std::string>& playArgs) {
    std::vector<std::string> args{kBinary, "--data-dir", dir.string(), "play"};
    args.insert(args.end(), playArgs.begin(), playArgs.end());
    return spawn::UnderXvfb(args);
}

TEST(GameWindow, TheFirstFrameShowsTheLoadingScreen) {
    Probe title = FindWidget("LoadingTitle", scenes::kConsent);
    Probe screen = FindWidget("pnLoading", scenes::kConsent);
    ASSERT_TRUE(title.found && screen.found);
    auto dir = spawn::TempDir("game-loading");
    std::string png = (dir / "x.png").string();
    // The first frame a player sees, from the consent scene on.
    spawn::Result r = Play(dir, {"--screenshot", png, "--at", "0"});
    // Stop here on failure, because without a successful run there may be no picture to read.
    ASSERT_EQ(r.exitCode, 0) << r.output;
    window::PixelImage img = window::ReadPng(png);
    spawn::PixelRect all{0, 0, img.width, img.height};
    // For a 540 x 960 picture this is 518400 pixels, so more than 414720 of them must have the
    // background colour. The rest is left for the title and anything else on the screen.
    int area = img.width * img.height;
    // A calm background all over (no island, no sea), with the game's name in its colour.
    EXPECT_GT(spawn::Count(img, all, [&](Rgb c) { return Near(c, screen.color); }), area * 8 / 10);
    EXPECT_GT(
        spawn::Count(img, spawn::ToPixels(img, title.rect), [&](Rgb c) { return Near(c, title.color); }),
        200);
}

TEST(GameWindow, ScreenshotShowsSeaIslandAndTheMoneyLabel) {
    Probe money = FindWidget("TotalMoneyText");
    ASSERT_TRUE(money.found);
    auto dir = spawn::TempDir("game-shot");
    std::string png = (dir / "x.png").string();
    // Starting right in the game scene skips the consent and loading steps, so three seconds are
    // enough to have the island drawn.
    spawn::Result r = Play(dir, {"--start-scene", scenes::kGamePlay, "--screenshot", png, "--at", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    window::PixelImage img = window::ReadPng(png);
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    // The middle band of the screen shows both the sea (blue) and the island (green or sand).
    spawn::PixelRect middle{0, img.height / 4, img.width, img.height * 3 / 4};
    // Blue must beat red by more than 40 and also beat green: (40, 110, 180) counts as sea, while
    // white and grey do not.
    int sea = spawn::Count(img, middle, [](Rgb c) { return c.b > c.r + 40 && c.b > c.g; });
    // Grass passes on green alone. Sand needs the second half: (200, 165, 140) has green only 25
    // above blue, but red is 60 above it, so it still counts as land.
    int land =
        spawn::Count(img, middle, [](Rgb c) { return c.g > c.b + 30 || (c.r > c.b + 40 && c.g > c.b + 20); });
    // The band runs from y = 240 to 720, which makes 540 * 480 = 259200 pixels. The sea needs more
    // than 5184 of them and the land more than 25920.
    int area = (middle.x1 - middle.x0) * (middle.y1 - middle.y0);
    EXPECT_GT(sea, area / 50);
    EXPECT_GT(land, area / 10);

    // Pixels of the label's own colour inside its rectangle: the amount is drawn.
    EXPECT_GT(
        spawn::Count(img, spawn::ToPixels(img, money.rect), [&](Rgb c) { return Near(c, money.color); }), 20);
}

TEST(GameWindow, ThePlayersStartReachesTheIslandAfterTheLoadingScreen) {
    auto dir = spawn::TempDir("game-start");
    std::string png = (dir / "x.png").string();
    // No start scene is given, so the run goes through the same opening as a player's, and the
    // picture is taken late enough for the loading screen to have left.
    spawn::Result r = Play(dir, {"--screenshot", png, "--at", "5.5"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    window::PixelImage img = window::ReadPng(png);
    spawn::PixelRect middle{0, img.height / 4, img.width, img.height * 3 / 4};
    int area = (middle.x1 - middle.x0) * (middle.y1 - middle.y0);
    EXPECT_GT(spawn::Count(img, middle, [](Rgb c) { return c.b > c.r + 40 && c.b > c.g; }), area / 50)
        << "the sea shows: the overlay is gone";
}

// Several processes work on one data directory in turn: a first session writes the save, the test
// edits it, a second session clicks, and `prefs get` reads the result. The order matters, since
// the edit needs an existing save and must be on disk before the second session loads it.
TEST(GameWindow, ClickOnAnAffordableUpgradeBuysIt) {
    Probe button = FindWidget("EmployeeEarningButton");
    ASSERT_TRUE(button.found);
    auto dir = spawn::TempDir("game-click");
    std::string png = (dir / "x.png").string();
    // A first session leaves a saved economy; then the player is made rich enough for the upgrade.
    spawn::Result first = Play(dir, {"--start-scene", scenes::kGamePlay, "--screenshot", png, "--at", "0.5"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    // Opens the store anew on each call, so it sees what the last game process wrote. Any key that
    // begins with MultiplyFactor is taken as a level.
    auto levels = [&dir] {
        std::map<std::string, std::string> out;
        for (auto& e : engine::PlayerPrefs::Open(dir)->Entries())
            if (e.key.rfind("MultiplyFactor", 0) == 0) out[e.key] = e.valueText;
        return out;
    };
    auto before = levels();
    {
        // The block closes the store before the next session starts. The key check proves that the
        // first session really saved an economy, so the amount replaces a value the game wrote
        // itself.
        auto prefs = engine::PlayerPrefs::Open(dir);
        ASSERT_TRUE(prefs->HasKey("TotalMoney"));
        prefs->SetString("TotalMoney", Money(1e9).ToJson());
        ASSERT_TRUE(prefs->Save());
    }
    // The probe and the game lay out the same scene, so the centre found headless is handed to the
    // click unchanged. The click comes at one second and the picture at two, which leaves a second
    // for the purchase to go through.
    engine::Vec2 c = button.rect.Center();
    spawn::Result second =
        Play(dir, {"--start-scene", scenes::kGamePlay, "--click",
                   std::to_string(c.x) + "," + std::to_string(c.y) + "@1", "--screenshot", png, "--at", "2"});
    ASSERT_EQ(second.exitCode, 0) << second.output;

    // The saved game, as `brannock prefs get` reports it.
    spawn::Result money = spawn::Run("", {kBinary, "--data-dir", dir.string(), "prefs", "get", "TotalMoney"});
    ASSERT_EQ(money.exitCode, 0) << money.output;
    // Parses the first line of the output alone; if there is no line break, the whole text is
    // used.
    auto left = Money::FromJson(money.output.substr(0, money.output.find('\n')));
    ASSERT_TRUE(left.has_value()) << money.output;
    EXPECT_LT(left->ToDouble(), 1e9) << "the upgrade was paid for";
    // One click buys one level of one upgrade.
    int raisedBy = 0;
    // A key that was not saved before counts as level 1, so one that first appears as "2" adds one
    // and one that first appears as "1" adds nothing. Levels that did not change cancel out.
    for (auto& [key, value] : levels())
        raisedBy += std::atoi(value.c_str()) - std::atoi(before.count(key) ? before[key].c_str() : "1");
    EXPECT_EQ(raisedBy, 1);
}

// The JSON line `play --report` printed among everything else the run wrote.
nlohmann::json ReportOf(const spawn::Result& r) {
    // Takes the first line that starts with an object holding a key, which passes over log lines.
    // With no such line the result is a JSON null, so callers check is_object() before reading
    // fields.
    std::istringstream lines(r.output);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"", 0) == 0) return nlohmann::json::parse(line);
    return nullptr;
}

TEST(GameWindow, AScriptedDragTurnsTheRigAndAWheelStepZooms) {
    testutil::TempDir dir("game-camera");
    const std::string png = (dir / "x.png").string();
    const std::vector<std::string> common{
        "--start-scene", scenes::kGamePlay, "--screenshot", png, "--at", "4", "--report"};
    // The script under test goes first and the shared options follow. The check is an EXPECT
    // because a gtest ASSERT returns without a value, which a lambda that returns a report cannot
    // do.
    auto run = [&](std::vector<std::string> extra) {
        extra.insert(extra.end(), common.begin(), common.end());
        spawn::Result r = Play(dir.path(), extra);
        EXPECT_EQ(r.exitCode, 0) << r.output;
        return ReportOf(r);
    };
    // A run without input gives the values the other two runs are measured against: heading 0,
    // height 25 and a field of view of 60.
    const nlohmann::json still = run({});
    ASSERT_TRUE(still.is_object()) << "no report";
    EXPECT_EQ(still["scene"], scenes::kGamePlay);
    EXPECT_TRUE(still.contains("totalMoney") && still.contains("milestones") &&
                still.contains("session_count"))
        << "the same report as sim --report";
    EXPECT_NEAR(still["cameraHeading"].get<double>(), 0.0, 1e-3);
    EXPECT_NEAR(still["cameraHeight"].get<double>(), 25.0, 1e-3);
    EXPECT_NEAR(still["fieldOfView"].get<double>(), 60.0, 1e-3);

    // A quick stroke to the right across the island, then the wheel turned two notches away.
    const nlohmann::json moved = run({"--drag", "100,1000:1000,1000@1+0.3", "--wheel", "2@2"});
    ASSERT_TRUE(moved.is_object()) << "no report";
    // The stroke covers 900 units in 0.3 s, a speed of 3000 units per second. The heading is given
    // a wide range because it depends on how the frames fall during the stroke.
    const double heading = moved["cameraHeading"].get<double>();
    EXPECT_GT(heading, 60.0);
    EXPECT_LT(heading, 180.0);
    // Two notches take the view from 60 to 52 degrees, 4 degrees a notch.
    EXPECT_NEAR(moved["fieldOfView"].get<double>(), 52.0, 1e-3);
    // The same stroke made slowly, over the UI at the bottom, and a pinch that closes the fingers.
    const nlohmann::json slow = run(
        {"--drag", "100,1000:400,1000@0.5+1", "--pinch", "0.25@2+1", "--drag", "100,1800:1000,1800@3.2+0.3"});
    // The first drag covers 300 units in a full second, a tenth of the speed above. The last one
    // is as fast as the quick stroke but runs at y = 1800. Both end before the report at four
    // seconds, so any turn they caused would show in the heading.
    ASSERT_TRUE(slow.is_object()) << "no report";
    EXPECT_NEAR(slow["cameraHeading"].get<double>(), 0.0, 1e-3)
        << "slow and over-the-UI strokes turn nothing";
    EXPECT_GT(slow["fieldOfView"].get<double>(), 60.0) << "closing fingers widen the view";
}

TEST(GameWindow, BadScriptedInputIsOneLineAndExitCodeTwo) {
    testutil::TempDir dir("game-badscript");
    // The rows are a drag without an end point, a drag that lasts no time, a negative pinch
    // factor, a wheel of zero notches and a word in place of a number.
    for (const std::vector<std::string>& bad : {std::vector<std::string>{"--drag", "100,1000@1+0.3"},
                                                {"--drag", "1,2:3,4@1+0"},
                                                {"--pinch", "-2@1+1"},
                                                {"--wheel", "0@1"},
                                                {"--wheel", "two@1"}}) {
        spawn::Result r = Play(dir.path(), bad);
        EXPECT_EQ(r.exitCode, 2) << bad[0] << " " << bad[1] << ": " << r.output;
        // The message must name the option that was wrong, as in "brannock: --drag expects".
        EXPECT_NE(r.output.find("brannock: " + bad[0] + " expects"), std::string::npos) << r.output;
    }
}

// The game on SDL's disk audio driver, which writes what is played to a file: a purchase is heard unless the
// sound setting is off, and nothing else sounds in the first seconds with the music off.
TEST(GameWindow, APurchaseIsHeardAndTheSoundSettingSilencesIt) {
    Probe button = FindWidget("EmployeeEarningButton");
    ASSERT_TRUE(button.found);
    // One session makes the save and the cases below work on copies of it, so a purchase in one
    // case cannot change the money or levels of the next.
    testutil::TempDir saved("game-sound-save");
    {
        spawn::Result first = Play(saved.path(), {"--start-scene", scenes::kGamePlay, "--screenshot",
                                                  (saved / "x.png").string(), "--at", "0.5"});
        ASSERT_EQ(first.exitCode, 0) << first.output;
    }
    const engine::Vec2 c = button.rect.Center();
    const std::string click = std::to_string(c.x) + "," + std::to_string(c.y) + "@1";
    // Sound and music are the settings written to the save, purchase says whether the click is
    // sent, and heard is what the recording must show. The quiet row is the control: it shows that
    // the noise in the first row comes from the purchase. The music row shows that the music
    // setting reaches the same output.
    const struct {
        const char* name;
        int sound, music;
        bool purchase;
        bool heard;
    } cases[] = {
        {"a purchase", 1, 0, true, true},
        {"nothing happening", 1, 0, false, false},
        {"a purchase with the sound off", 0, 0, true, false},
        {"the music", 1, 1, false, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        testutil::TempDir dir("game-sound");
        std::filesystem::copy(saved.path(), dir.path(), std::filesystem::copy_options::recursive);
        {
            // Settings are saved and the store closed before the game starts, because the game
            // reads them from disk.
            auto prefs = engine::PlayerPrefs::Open(dir.path());
            prefs->SetString("TotalMoney", Money(1e9).ToJson());
            prefs->SetInt("IsSoundOn", k.sound);
            prefs->SetInt("IsMusicOn", k.music);
            ASSERT_TRUE(prefs->Save());
        }
        const std::string raw = (dir / "out.raw").string();
        // The run quits by itself at 2.5 s. The click comes at one second, so the purchase sound
        // has a second and a half to reach the file.
        std::vector<std::string> args{kBinary,         "--data-dir",      dir.path().string(), "play",
                                      "--start-scene", scenes::kGamePlay, "--quit-at",         "2.5"};
        if (k.purchase) args.insert(args.end(), {"--click", click});
        // Spelled out here instead of using Play, because the audio driver has to be set in the
        // environment. The timeout ends a game that hangs, and `-a` lets xvfb-run pick a free
        // display number.
        spawn::Result r = spawn::Run(
            "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=" + raw + " LP_NUM_THREADS=2 timeout 120 xvfb-run -a",
            args);
        ASSERT_EQ(r.exitCode, 0) << r.output;
        std::ifstream in(raw, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // Without this check an empty recording would have a peak of zero and pass as silence.
        ASSERT_GT(bytes.size(), 44100u) << "the driver wrote at least half a second";
        int loudest = 0;
        // Reads the file as 16-bit samples and keeps the largest swing; an odd last byte is left
        // out. memcpy avoids a misaligned read, and widening to int lets -32768 become 32768.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            int16_t sample = 0;
            std::memcpy(&sample, bytes.data() + i, 2);
            loudest = std::max(loudest, std::abs(static_cast<int>(sample)));
        }
        // Silence has to be exact, since one nonzero sample would mean that something was played.
        // Sound has to pass 1000, about 3 percent of full scale, so faint noise is not enough.
        if (k.heard)
            EXPECT_GT(loudest, 1000);
        else
            EXPECT_EQ(loudest, 0);
    }
}

TEST(GameWindow, WithoutAnAudioDeviceTheGameRunsSilentAfterOneLogLine) {
    testutil::TempDir dir("game-nosound");
    // SDL fails to open audio when the driver name is unknown, which stands in for a machine
    // without a sound device. The picture at two seconds shows that the game went on running.
    spawn::Result r = spawn::Run("SDL_AUDIODRIVER=no-such-driver LP_NUM_THREADS=2 timeout 120 xvfb-run -a",
                                 {kBinary, "--data-dir", dir.path().string(), "play", "--start-scene",
                                  scenes::kGamePlay, "--screenshot", (dir / "x.png").string(), "--at", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    EXPECT_TRUE(std::filesystem::exists(dir / "x.png"));
    std::ifstream log(dir / "brannock.log");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    // Counts each place where the message occurs, so a retry that logged it again would fail the
    // test.
    size_t lines = 0;
    for (size_t at = text.find("no audio device"); at != std::string::npos;
         at = text.find("no audio device", at + 1))
        ++lines;
    EXPECT_EQ(lines, 1u) << text;
    EXPECT_EQ(r.output.find("ALSA"), std::string::npos) << "the sound library's own complaints stay quiet";
}

TEST(GameWindow, NoDisplayGivesAClearErrorAndExitCodeOne) {
    auto dir = spawn::TempDir("game-nodisplay");
    // There is no xvfb-run here, and the display variables are removed so that a developer's own
    // desktop is not used. The timeout ends the run if the game waits instead of failing.
    spawn::Result r = spawn::Run("timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                 {kBinary, "--data-dir", dir.string(), "play"});
    EXPECT_EQ(r.exitCode, 1);
    // The error has to point to `brannock sim`, the command that needs no window.
    EXPECT_NE(r.output.find("brannock sim"), std::string::npos) << r.output;
}

}  // namespace
