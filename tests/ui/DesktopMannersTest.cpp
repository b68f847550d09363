// A desktop player's ways with the panels: Back (Esc) and a click on the dim backdrop close the top panel as
// its own button does, the interface size setting grows the whole screen, the 3D detail setting reaches the
// window, and the vibration switch shows only where there is a motor.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "UiFixture.h"
#include "boosters/InterfaceSize.h"
#include "boosters/RenderDetail.h"
#include "engine/Log.h"
#include "services/Platform.h"
#include "services/SoundManager.h"

namespace uitest {
namespace {

using Names = std::vector<std::string>;

class DesktopMannersTest : public GamePlayFixture {
  protected:
    // One frame with the back key going down.
    void PressBack() {
        eng->input.SetKey(engine::Key::Back, true);
        eng->Frame(kFrame);
        eng->input.SetKey(engine::Key::Back, false);
        eng->Frame(kFrame);
    }
    // The mouse pressed at `at` in one frame and released there in the next, as the window reports a click.
    void Click(engine::Vec2 at) {
        eng->input.SetTouches({{0, at, {}, engine::TouchPhase::Began}});
        eng->Frame(kFrame);
        engine::ui::TapAt(*eng, at);
        eng->input.SetTouches({{0, at, {}, engine::TouchPhase::Ended}});
        eng->Frame(kFrame);
        eng->input.SetTouches({});
        eng->Frame(kFrame);
    }
    engine::Rect RectOf(const std::string& name) {
        return Obj(name).GetComponent<engine::Widget>()->ScreenRect();
    }
};

// A corner of the screen that no panel's window reaches: only the dim backdrop is there.
constexpr engine::Vec2 kBackdrop{20, 20};

enum class Way { Back, Backdrop };

TEST_F(DesktopMannersTest, BackAndTheBackdropCloseTheTopPanelOnceItsCloseButtonShows) {
    const struct {
        const char* panel;
        const char* openWith;
        double wait;  // seconds after opening
        bool closes;
    } cases[] = {
        {"LevelUpPanel", "LevelButton", 1.0, false},  // the close button appears after 1.3 s
        {"LevelUpPanel", "LevelButton", 1.5, true},
        {"ShopPanel", "StoreButton", 0.1, true},
        {"SettingPanel", "SettingsButton", 0.1, true},
    };
    for (Way way : {Way::Back, Way::Backdrop})
        for (const auto& c : cases) {
            SCOPED_TRACE(std::string(c.panel) + " after " + std::to_string(c.wait) + " s by " +
                         (way == Way::Back ? "Back" : "the backdrop"));
            Start(LevelReadyPrefs(0));
            const Money before = gm().totalMoney;
            ASSERT_TRUE(Press(c.openWith));
            Run(c.wait);
            ASSERT_EQ(gui().openPanelNames(), Names{c.panel});
            if (way == Way::Back)
                PressBack();
            else
                Click(kBackdrop);
            EXPECT_EQ(Shown(c.panel), !c.closes);
            EXPECT_EQ(gui().openPanelNames().empty(), c.closes) << "closed through the panel stack";
            // The level-up panel's own button pays the level bonus: so does every other way out.
            if (std::string(c.panel) == "LevelUpPanel") {
                EXPECT_EQ(gm().totalMoney.ToDouble() > before.ToDouble(), c.closes);
            }
            // What did not close waits for the button: the same way works once it shows.
            if (!c.closes) {
                Run(0.5);
                if (way == Way::Back)
                    PressBack();
                else
                    Click(kBackdrop);
                EXPECT_FALSE(Shown(c.panel));
            }
        }
}

TEST_F(DesktopMannersTest, OnePressClosesOnlyTheTopLayer) {
    Start(LevelReadyPrefs(0));
    ASSERT_TRUE(Press("LevelButton"));
    Run(1.5);
    // The notice opens over the level-up panel: Back closes the notice and leaves the panel.
    ASSERT_TRUE(Press("LevelUpGemsButton"));
    ASSERT_TRUE(Shown("NotEnoughPanel"));
    PressBack();
    EXPECT_FALSE(Shown("NotEnoughPanel"));
    EXPECT_TRUE(Shown("LevelUpPanel"));
    // Held, the key is one press.
    eng->input.SetKey(engine::Key::Back, true);
    Run(0.5);
    EXPECT_FALSE(Shown("LevelUpPanel"));
    EXPECT_TRUE(gui().openPanelNames().empty());
    eng->input.SetKey(engine::Key::Back, false);
    eng->Frame(kFrame);
}

TEST_F(DesktopMannersTest, ClicksOnTheWindowOrStartedElsewhereDoNotClose) {
    Start();
    ASSERT_TRUE(Press("SettingsButton"));
    eng->Frame(kFrame);
    Click(RectOf("SettingsWindow").Center());
    EXPECT_TRUE(Shown("SettingPanel")) << "a click on the panel's window is the panel's";
    // Pressed on the window and released on the backdrop: a drag, not a click on the backdrop.
    eng->input.SetTouches({{0, RectOf("SettingsWindow").Center(), {}, engine::TouchPhase::Began}});
    eng->Frame(kFrame);
    eng->input.SetTouches({{0, kBackdrop, {}, engine::TouchPhase::Ended}});
    eng->Frame(kFrame);
    EXPECT_TRUE(Shown("SettingPanel"));
}

TEST_F(DesktopMannersTest, BackWithNoPanelOpenDoesNothing) {
    Start();
    const Money before = gm().totalMoney;
    PressBack();
    Click(kBackdrop);
    EXPECT_FALSE(eng->app.quitRequested);
    EXPECT_TRUE(gui().openPanelNames().empty());
    for (const char* panel : {"LevelUpPanel", "SettingPanel", "ShopPanel", "NotEnoughPanel"})
        EXPECT_FALSE(Shown(panel)) << panel;
    EXPECT_EQ(gm().totalMoney.ToDouble(), before.ToDouble());
}

// ---- vibration -------------------------------------------------------------------------------------------

class Motor : public Vibration {
  public:
    explicit Motor(bool present) : present_(present) {}
    void Vibrate(int) override {}
    bool HasVibrator() const override { return present_; }

  private:
    bool present_;
};

TEST_F(DesktopMannersTest, TheVibrationSwitchShowsOnlyWithAMotor) {
    float marginWithMotor = 0;
    for (bool motor : {true, false}) {
        SCOPED_TRACE(motor ? "with a motor" : "without one");
        // The platform is the front end's, in place before the game's scene loads.
        eng.reset();
        eng = std::make_unique<engine::Engine>(engine::PlayerPrefs::InMemory(),
                                               std::make_unique<engine::FakeClock>());
        Platform::Of(*eng).vibration = std::make_unique<Motor>(motor);
        scenes::RegisterAll(*eng);
        eng->LoadScene(scenes::kGamePlay);
        eng->Frame(kFrame);
        ASSERT_TRUE(Press("SettingsButton"));
        eng->Frame(kFrame);
        EXPECT_EQ(Shown("VibrationToggle"), motor);
        EXPECT_EQ(Shown("VibrationLabel"), motor);
        for (const char* name :
             {"SoundToggle", "MusicToggle", "UiScaleButton", "RenderDetailButton", "SettingsCloseButton"})
            EXPECT_TRUE(Shown(name)) << name;
        // Without the row the close button moves up into its place and the window's foot follows: the gap
        // below the last row and the margin under the button stay as they were.
        const engine::Rect window = RectOf("SettingsWindow"), close = RectOf("SettingsCloseButton");
        const float margin = window.y + window.h - (close.y + close.h);
        EXPECT_GT(margin, 0) << "the close button sits inside the window";
        if (motor) {
            marginWithMotor = margin;
            continue;
        }
        const engine::Rect vibrationRow = RectOf("VibrationToggle");  // hidden, still placed
        EXPECT_FLOAT_EQ(close.Center().y, vibrationRow.Center().y);
        EXPECT_FLOAT_EQ(margin, marginWithMotor);
        // A click on the moved button still closes the panel.
        ASSERT_TRUE(engine::ui::TapAt(*eng, close.Center()));
        EXPECT_FALSE(Shown("SettingPanel"));
    }
    EXPECT_FALSE(DesktopVibration(engine::GetLog()).HasVibrator()) << "a computer has no motor";
}

// ---- interface size -------------------------------------------------------------------------------------

TEST_F(DesktopMannersTest, TheInterfaceSizeGrowsTheScreenAtOnceAndAfterARestart) {
    const char* widgets[] = {"SettingsButton", "StoreButton", "EmployeeEarningButton", "EmployeeSpeedButton",
                             "EmployeeCountButton"};
    Start();
    std::vector<engine::Rect> authored;
    for (const char* w : widgets) authored.push_back(RectOf(w));
    ASSERT_TRUE(Press("SettingsButton"));
    const engine::Rect authoredClose = RectOf("SettingsCloseButton");
    const engine::Rect authoredShop = RectOf("ShopWindow");  // hidden, still placed
    auto shopContent = [this] {
        return Obj("ShopScrollView").GetComponent<engine::ScrollView>()->contentHeight;
    };
    const float authoredContent = shopContent();
    EXPECT_EQ(Label("UiScaleValueText"), "100 %");

    ASSERT_TRUE(Press("UiScaleButton"));
    EXPECT_EQ(eng->prefs().GetInt("UiScale"), 125);
    EXPECT_EQ(Label("UiScaleValueText"), "125 %");
    ASSERT_TRUE(Press("UiScaleButton"));
    EXPECT_EQ(eng->prefs().GetInt("UiScale"), 150);
    // Applied at once: the panel's own window and buttons have grown, each way, as the screen leaves room.
    EXPECT_GT(RectOf("SettingsCloseButton").w, authoredClose.w * 1.3f);
    EXPECT_NEAR(RectOf("SettingsCloseButton").h, authoredClose.h * 1.5f, 0.01f);
    EXPECT_FLOAT_EQ(Obj("SettingsTitle").GetComponent<engine::Text>()->fontSize, 72 * 1.5f);
    // The shop's scrolled content grows with its window, so that it scrolls as far as it reaches.
    EXPECT_GT(RectOf("ShopWindow").h, authoredShop.h * 1.1f);
    EXPECT_NEAR(shopContent() / authoredContent, RectOf("ShopWindow").h / authoredShop.h, 1e-4f);
    ASSERT_TRUE(Press("SettingsCloseButton"));
    eng->prefs().Save();
    Run(0.5);  // the booster strip slides away after the start

    auto check = [&](const char* when) {
        SCOPED_TRACE(when);
        const auto draw = engine::ui::DrawList(*eng);
        for (size_t i = 0; i < std::size(widgets); ++i) {
            SCOPED_TRACE(widgets[i]);
            const engine::Rect r = RectOf(widgets[i]);
            // The top bar and the upgrade row already span the screen: they grow taller, not wider.
            EXPECT_GE(r.w, authored[i].w);
            EXPECT_NEAR(r.h, authored[i].h * 1.5f, 0.01f);
            // Still on screen, and a click at its centre lands on it.
            EXPECT_GE(r.x, -0.5f);
            EXPECT_LE(r.x + r.w, engine::kReferenceWidth + 0.5f);
            EXPECT_GE(r.y, -0.5f);
            EXPECT_LE(r.y + r.h, engine::kReferenceHeight + 0.5f);
            const engine::Widget* hit = engine::ui::HitTest(draw, r.Center());
            EXPECT_EQ(hit ? &hit->object() : nullptr, &Obj(widgets[i]))
                << "hit " << (hit ? hit->object().name() : "nothing");
        }
        // What the game slides about in the layout's units lands where it should: the booster strip, slid
        // away while no booster runs, stays below the screen.
        EXPECT_GE(RectOf("BoosterTimerPanel").y, engine::kReferenceHeight);
        // The grown buttons do not cover one another.
        for (size_t i = 0; i < std::size(widgets); ++i)
            for (size_t j = i + 1; j < std::size(widgets); ++j) {
                const engine::Rect a = RectOf(widgets[i]), b = RectOf(widgets[j]);
                const bool overlap = a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
                EXPECT_FALSE(overlap) << widgets[i] << " and " << widgets[j];
            }
    };
    check("at once");

    // A restart on the same store: the size is read back and applied before the first picture.
    auto store = engine::PlayerPrefs::InMemory();
    store->SetInt("UiScale", eng->prefs().GetInt("UiScale"));
    Start(std::move(store));
    Run(0.5);
    check("after a restart");
    const engine::Rect coin = RectOf("CoinIcon");
    EXPECT_FLOAT_EQ(coin.w, coin.h) << "an icon keeps its shape";
    // A press on a grown button does what it did before.
    ASSERT_TRUE(engine::ui::TapAt(*eng, RectOf("SettingsButton").Center()));
    EXPECT_EQ(gui().openPanelNames(), Names{"SettingPanel"});
    EXPECT_EQ(Label("UiScaleValueText"), "150 %");
    // From the largest the button goes back to the layout as authored.
    ASSERT_TRUE(Press("UiScaleButton"));
    EXPECT_EQ(eng->prefs().GetInt("UiScale"), 100);
    ASSERT_TRUE(Press("SettingsCloseButton"));
    for (size_t i = 0; i < std::size(widgets); ++i) {
        const engine::Rect r = RectOf(widgets[i]);
        EXPECT_NEAR(r.x, authored[i].x, 0.01f) << widgets[i];
        EXPECT_NEAR(r.y, authored[i].y, 0.01f) << widgets[i];
        EXPECT_NEAR(r.w, authored[i].w, 0.01f) << widgets[i];
        EXPECT_NEAR(r.h, authored[i].h, 0.01f) << widgets[i];
    }
    EXPECT_NEAR(RectOf("ShopWindow").h, authoredShop.h, 0.01f);
    EXPECT_NEAR(RectOf("CoinIcon").w, 80, 0.01f);
}

TEST_F(DesktopMannersTest, AStoredInterfaceSizeOutsideTheStepsReadsAsTheAuthoredSize) {
    const struct {
        const char* what;
        std::function<void(engine::PlayerPrefs&)> store;
        int32_t percent;
        bool logged;
    } cases[] = {
        {"absent", [](engine::PlayerPrefs&) {}, 100, false},
        {"125", [](engine::PlayerPrefs& p) { p.SetInt("UiScale", 125); }, 125, false},
        {"too small", [](engine::PlayerPrefs& p) { p.SetInt("UiScale", 50); }, 100, true},
        {"too large", [](engine::PlayerPrefs& p) { p.SetInt("UiScale", 400); }, 100, true},
        {"a float", [](engine::PlayerPrefs& p) { p.SetFloat("UiScale", 1.25f); }, 100, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto prefs = engine::PlayerPrefs::InMemory();
        c.store(*prefs);
        engine::GetLog().Clear();
        Start(std::move(prefs));
        Run(0.5);
        EXPECT_EQ(UI::InterfaceSize::Instance->Percent(), c.percent);
        EXPECT_EQ(engine::GetLog().Contains("UiScale"), c.logged);
    }
}

// ---- 3D detail ------------------------------------------------------------------------------------------

TEST_F(DesktopMannersTest, The3dDetailButtonStepsThroughTheScalesAndARestartKeepsIt) {
    Start();
    ASSERT_TRUE(Press("SettingsButton"));
    EXPECT_EQ(Label("RenderDetailValueText"), "Auto");
    EXPECT_EQ(eng->app.renderScale, 0.0f);
    EXPECT_FALSE(eng->prefs().HasKey("RenderScale")) << "the default is not written";
    const struct {
        const char* label;
        int32_t stored;
        float scale;
    } steps[] = {{"100 %", 100, 1.0f}, {"75 %", 75, 0.75f}, {"50 %", 50, 0.5f}, {"Auto", 0, 0.0f}};
    for (const auto& s : steps) {
        ASSERT_TRUE(Press("RenderDetailButton"));
        EXPECT_EQ(Label("RenderDetailValueText"), s.label);
        EXPECT_EQ(eng->prefs().GetInt("RenderScale", -1), s.stored) << s.label;
        EXPECT_EQ(eng->app.renderScale, s.scale) << s.label;
    }
    ASSERT_TRUE(Press("RenderDetailButton"));
    ASSERT_TRUE(Press("RenderDetailButton"));
    ASSERT_EQ(Label("RenderDetailValueText"), "75 %");

    // A restart on the same store hands the kept scale to the window before the first picture.
    auto store = engine::PlayerPrefs::InMemory();
    store->SetInt("RenderScale", eng->prefs().GetInt("RenderScale"));
    Start(std::move(store));
    EXPECT_EQ(eng->app.renderScale, 0.75f);
    ASSERT_TRUE(Press("SettingsButton"));
    EXPECT_EQ(Label("RenderDetailValueText"), "75 %");
}

TEST_F(DesktopMannersTest, AStored3dDetailOutsideItsRangeReadsAsAutomatic) {
    const struct {
        const char* what;
        std::function<void(engine::PlayerPrefs&)> store;
        const char* label;
        float scale;
        bool logged;
        const char* next;  // after one press
    } cases[] = {
        {"absent", [](engine::PlayerPrefs&) {}, "Auto", 0, false, "100 %"},
        {"the smallest fixed scale", [](engine::PlayerPrefs& p) { p.SetInt("RenderScale", 25); }, "25 %",
         0.25f, false, "Auto"},
        {"between two steps", [](engine::PlayerPrefs& p) { p.SetInt("RenderScale", 90); }, "90 %", 0.9f,
         false, "75 %"},
        {"below the smallest", [](engine::PlayerPrefs& p) { p.SetInt("RenderScale", 24); }, "Auto", 0, true,
         "100 %"},
        {"above full scale", [](engine::PlayerPrefs& p) { p.SetInt("RenderScale", 150); }, "Auto", 0, true,
         "100 %"},
        {"a float", [](engine::PlayerPrefs& p) { p.SetFloat("RenderScale", 0.5f); }, "Auto", 0, true,
         "100 %"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto prefs = engine::PlayerPrefs::InMemory();
        c.store(*prefs);
        engine::GetLog().Clear();
        Start(std::move(prefs));
        EXPECT_EQ(eng->app.renderScale, c.scale);
        EXPECT_EQ(engine::GetLog().Contains("RenderScale"), c.logged);
        ASSERT_TRUE(Press("SettingsButton"));
        EXPECT_EQ(Label("RenderDetailValueText"), c.label);
        ASSERT_TRUE(Press("RenderDetailButton"));
        EXPECT_EQ(Label("RenderDetailValueText"), c.next);
    }
}

}  // namespace
}  // namespace uitest
