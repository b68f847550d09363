// The real game (`brannock play`) on a virtual display.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>

#include "Spawn.h"
#include "app/Game.h"
#include "economy/Money.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"

namespace {

using spawn::Rgb;

const std::string kBinary = BRANNOCK_BINARY;

// Where a widget of a fresh game stands (and its colour), read headless after the first frames of a start at
// `scene`.
struct Probe {
    bool found = false;
    engine::Rect rect;
    engine::Color color;
};

Probe FindWidget(const std::string& name, const std::string& scene = scenes::kGamePlay) {
    auto dir = spawn::TempDir("probe");
    app::CommonOptions common;
    common.dataDir = dir;
    auto eng = app::MakeEngine(common, std::make_unique<engine::SystemClock>());
    eng->LoadScene(scene);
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
    auto ch = [](float v) { return static_cast<int>(v * 255); };
    return std::abs(c.r - ch(want.r)) < 40 && std::abs(c.g - ch(want.g)) < 40 &&
           std::abs(c.b - ch(want.b)) < 40;
}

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
    ASSERT_EQ(r.exitCode, 0) << r.output;
    window::PixelImage img = window::ReadPng(png);
    spawn::PixelRect all{0, 0, img.width, img.height};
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
    spawn::Result r = Play(dir, {"--start-scene", scenes::kGamePlay, "--screenshot", png, "--at", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    window::PixelImage img = window::ReadPng(png);
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    // The middle band of the screen shows both the sea (blue) and the island (green or sand).
    spawn::PixelRect middle{0, img.height / 4, img.width, img.height * 3 / 4};
    int sea = spawn::Count(img, middle, [](Rgb c) { return c.b > c.r + 40 && c.b > c.g; });
    int land =
        spawn::Count(img, middle, [](Rgb c) { return c.g > c.b + 30 || (c.r > c.b + 40 && c.g > c.b + 20); });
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
    spawn::Result r = Play(dir, {"--screenshot", png, "--at", "5.5"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    window::PixelImage img = window::ReadPng(png);
    spawn::PixelRect middle{0, img.height / 4, img.width, img.height * 3 / 4};
    int area = (middle.x1 - middle.x0) * (middle.y1 - middle.y0);
    EXPECT_GT(spawn::Count(img, middle, [](Rgb c) { return c.b > c.r + 40 && c.b > c.g; }), area / 50)
        << "the sea shows: the overlay is gone";
}

TEST(GameWindow, ClickOnAnAffordableUpgradeBuysIt) {
    Probe button = FindWidget("EmployeeEarningButton");
    ASSERT_TRUE(button.found);
    auto dir = spawn::TempDir("game-click");
    std::string png = (dir / "x.png").string();
    // A first session leaves a saved economy; then the player is made rich enough for the upgrade.
    spawn::Result first = Play(dir, {"--start-scene", scenes::kGamePlay, "--screenshot", png, "--at", "0.5"});
    ASSERT_EQ(first.exitCode, 0) << first.output;
    auto levels = [&dir] {
        std::map<std::string, std::string> out;
        for (auto& e : engine::PlayerPrefs::Open(dir)->Entries())
            if (e.key.rfind("MultiplyFactor", 0) == 0) out[e.key] = e.valueText;
        return out;
    };
    auto before = levels();
    {
        auto prefs = engine::PlayerPrefs::Open(dir);
        ASSERT_TRUE(prefs->HasKey("TotalMoney"));
        prefs->SetString("TotalMoney", Money(1e9).ToJson());
        ASSERT_TRUE(prefs->Save());
    }
    engine::Vec2 c = button.rect.Center();
    spawn::Result second =
        Play(dir, {"--start-scene", scenes::kGamePlay, "--click",
                   std::to_string(c.x) + "," + std::to_string(c.y) + "@1", "--screenshot", png, "--at", "2"});
    ASSERT_EQ(second.exitCode, 0) << second.output;

    // The saved game, as `brannock prefs get` reports it.
    spawn::Result money = spawn::Run("", {kBinary, "--data-dir", dir.string(), "prefs", "get", "TotalMoney"});
    ASSERT_EQ(money.exitCode, 0) << money.output;
    auto left = Money::FromJson(money.output.substr(0, money.output.find('\n')));
    ASSERT_TRUE(left.has_value()) << money.output;
    EXPECT_LT(left->ToDouble(), 1e9) << "the upgrade was paid for";
    // One click buys one level of one upgrade.
    int raisedBy = 0;
    for (auto& [key, value] : levels())
        raisedBy += std::atoi(value.c_str()) - std::atoi(before.count(key) ? before[key].c_str() : "1");
    EXPECT_EQ(raisedBy, 1);
}

TEST(GameWindow, NoDisplayGivesAClearErrorAndExitCodeOne) {
    auto dir = spawn::TempDir("game-nodisplay");
    spawn::Result r = spawn::Run("timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                 {kBinary, "--data-dir", dir.string(), "play"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("brannock sim"), std::string::npos) << r.output;
}

}  // namespace
