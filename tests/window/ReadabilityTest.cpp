// Every label of the consent popup, the loading screen and the gameplay screen can be read in the smallest
// window the game is played in (540 x 960): drawn at least 16 px high with the window's own fonts and
// shrink-to-fit rule, and at least 4.5:1 (WCAG AA) against what lies beneath it by the rule of
// tests/common/Contrast.h. The layout files are judged on their own in tests/scenes/ContrastTest.cpp; here
// the labels are judged as the running game fills and colours them, in the states a player opens. Hidden
// panels are judged as they show when opened: a widget counts as beneath a label when it would be drawn with
// it.
#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "app/Game.h"
#include "app/window/GameWindow.h"
#include "app/window/Letterbox.h"
#include "app/window/UiPainter.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "engine/Clock.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "scenes/ConsentPopupData.h"
#include "scenes/GameScenes.h"
#include "tests/common/Contrast.h"
#include "tests/common/TempDir.h"

namespace {

constexpr float kMinPixels = 16.0f;
constexpr float kFrame = 1.0f / 30.0f;
const window::Letterbox kSmallWindow = window::Letterbox::Fit(540, 960);

// The window's fonts and shrink-to-fit rule, in an ImGui context of the test's own (no window needed).
class Fonts {
  public:
    Fonts() {
        ImGui::CreateContext();
        painter_.LoadFonts(window::GameWindow::kFontPath, 1.0f);
        unsigned char* pixels = nullptr;
        int w = 0, h = 0;
        ImGui::GetIO().Fonts->GetTexDataAsAlpha8(&pixels, &w, &h);
    }
    ~Fonts() { ImGui::DestroyContext(); }
    Fonts(const Fonts&) = delete;
    Fonts& operator=(const Fonts&) = delete;

    /// One line's height as drawn, in pixels of the small window.
    float LineHeight(const engine::Text& t) const { return painter_.DrawnTextSize(t, kSmallWindow); }
    /// The widest line as drawn, in reference units.
    float Width(const engine::Text& t) const {
        return painter_.DrawnTextWidth(t, kSmallWindow) / kSmallWindow.Scale();
    }

  private:
    window::UiPainter painter_;
};

// Every widget of every canvas in draw order, hidden ones too.
void Collect(engine::SceneObject& o, std::vector<engine::Widget*>& out, bool canvasRoot) {
    if (o.pendingDestroy() || (!canvasRoot && o.GetComponent<engine::Canvas>())) return;
    for (size_t i = 0; i < o.componentCount(); ++i)
        if (auto* w = dynamic_cast<engine::Widget*>(&o.component(i)); w && w->enabled()) out.push_back(w);
    for (size_t i = 0; i < o.childCount(); ++i) Collect(o.child(i), out, false);
}

std::vector<engine::Widget*> AllWidgets(engine::Engine& eng) {
    std::vector<engine::Canvas*> canvases = eng.FindObjectsOfType<engine::Canvas>(true);
    std::stable_sort(canvases.begin(), canvases.end(),
                     [](engine::Canvas* a, engine::Canvas* b) { return a->sortOrder < b->sortOrder; });
    std::vector<engine::Widget*> out;
    for (engine::Canvas* c : canvases) Collect(c->object(), out, true);
    return out;
}

// Whether `w` is drawn whenever `label` is: every object above it is active, or is the label's own object or
// one of its parents (which showing the label switches on).
bool ShownWith(const engine::Widget& w, const engine::Widget& label) {
    auto onLabelsPath = [&label](const engine::SceneObject* o) {
        for (const engine::SceneObject* p = &label.object(); p; p = p->parent())
            if (p == o) return true;
        return false;
    };
    for (const engine::SceneObject* o = &w.object(); o; o = o->parent())
        if (!o->activeSelf() && !onLabelsPath(o)) return false;
    return true;
}

// The pictures drawn beneath widget index `upTo` of `widgets` whenever it is drawn, bottom first.
std::vector<contrast::Layer> Beneath(const std::vector<engine::Widget*>& widgets, size_t upTo) {
    std::vector<contrast::Layer> layers;
    const engine::Widget& label = *widgets[upTo];
    for (size_t i = 0; i < upTo; ++i) {
        const engine::Widget& w = *widgets[i];
        if (!ShownWith(w, label)) continue;
        if (auto* image = dynamic_cast<const engine::Image*>(&w))
            layers.push_back({w.ScreenRect(), window::SpriteColor(image->sprite, image->color),
                              contrast::IsBar(image->sprite, image->fillAmount), w.object().name()});
        else if (dynamic_cast<const engine::Button*>(&w) && !w.object().GetComponent<engine::Image>())
            layers.push_back({w.ScreenRect(), window::kPlainButtonColor, false, w.object().name()});
    }
    return layers;
}

// What one label came to over every state it was seen in.
struct Verdict {
    std::string scene, text;
    float pixels = FLT_MAX;
    double ratio = 1e9;
    std::string worstBackdrop;
    bool judged = false;
};

class ReadabilityTest : public testing::Test {
  protected:
    /// Judges every label of what `eng` holds now.
    void Judge(engine::Engine& eng, const std::string& scene) {
        std::vector<engine::Widget*> widgets = AllWidgets(eng);
        for (size_t i = 0; i < widgets.size(); ++i) {
            auto* t = dynamic_cast<engine::Text*>(widgets[i]);
            if (!t) continue;
            Verdict& v = verdicts_[t->object().name()];
            v.scene = scene;
            // A label on a control that cannot be pressed now is drawn greyed, and inactive controls are
            // exempt from the contrast rule; such a label is judged in a state where its control can be
            // pressed.
            if (window::UnderDisabledControl(*t)) continue;
            v.judged = true;
            if (!t->text.empty()) v.text = t->text;
            // An empty label is judged at its font size; the states below fill every label that matters.
            float px = t->text.empty() ? t->fontSize * kSmallWindow.Scale() : fonts_.LineHeight(*t);
            v.pixels = std::min(v.pixels, px);

            // Where the glyphs stand, in reference units (the whole label while it has no text).
            engine::Rect r = t->ScreenRect();
            size_t lines = 1 + static_cast<size_t>(std::count(t->text.begin(), t->text.end(), '\n'));
            float w = t->text.empty() ? r.w : std::min(r.w, fonts_.Width(*t));
            float h = t->text.empty() ? r.h : px / kSmallWindow.Scale() * static_cast<float>(lines);
            float x0 = t->align == engine::TextAlign::Left    ? r.x
                       : t->align == engine::TextAlign::Right ? r.x + r.w - w
                                                              : r.x + (r.w - w) * 0.5f;
            float y0 = r.y + (r.h - h) * 0.5f;
            contrast::Verdict c =
                contrast::Judge(t->color, Beneath(widgets, i), contrast::Samples({x0, y0, w, h}));
            if (c.ratio < v.ratio) {
                v.ratio = c.ratio;
                v.worstBackdrop = c.backdrop;
            }
        }
    }

    /// Fails once per label that is too small or too faint, naming it with its size and contrast.
    void Report() {
        ASSERT_FALSE(verdicts_.empty());
        for (const auto& [name, v] : verdicts_) {
            if (!v.judged) {
                ADD_FAILURE()
                    << v.scene << " label \"" << name
                    << "\" was only seen on a control that cannot be pressed; open a state where it can";
                continue;
            }
            if (v.pixels < kMinPixels || v.ratio < contrast::kMinRatio) {
                char figures[128];
                std::snprintf(figures, sizeof figures,
                              "%.1f px high (at least %.0f), contrast %.2f:1 (at least %.1f)", v.pixels,
                              kMinPixels, v.ratio, contrast::kMinRatio);
                ADD_FAILURE() << v.scene << " label \"" << name << "\" (\"" << v.text << "\") is " << figures
                              << " at 540 x 960; worst backdrop: " << v.worstBackdrop;
            }
        }
    }

    /// A game with every scene registered, on a data folder of its own.
    std::unique_ptr<engine::Engine> MakeGame() {
        app::CommonOptions common;
        common.dataDir = dir_.path() / std::to_string(games_++);
        return app::MakeEngine(common, std::make_unique<engine::FakeClock>());
    }

    static void Run(engine::Engine& eng, double seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) eng.Frame(kFrame);
    }

    /// Presses a button a player can see, lets its panel open, and judges the screen.
    void PressAndJudge(engine::Engine& eng, const char* button) {
        ASSERT_TRUE(engine::ui::Press(eng, button)) << button;
        Run(eng, 1.5);  // panels pop in, and the level-up panel's close button shows after 1.3 s
        Judge(eng, "gameplay");
    }

    Fonts fonts_;
    testutil::TempDir dir_{"readability"};
    int games_ = 0;
    std::map<std::string, Verdict> verdicts_;
};

TEST_F(ReadabilityTest, EveryLabelIsBigAndClearEnoughInTheSmallWindow) {
    {
        // The consent popup, before and after both switches are on (the accept button wakes), then the
        // loading screen.
        auto eng = MakeGame();
        app::InstallRegion(*eng, "GB");
        eng->LoadScene(scenes::kConsent);
        Run(*eng, 0.5);
        Judge(*eng, "consent");
        for (const char* name : {scenes::kConfirmSlider, scenes::kConsentSlider}) {
            ASSERT_TRUE(engine::ui::PressSlider(*eng, name)) << name;
            Run(*eng, 0.5);
        }
        Judge(*eng, "consent");
        eng->LoadScene(scenes::kSingleton);
        Run(*eng, 0.5);
        Judge(*eng, "loading");
    }
    {
        // The main screen with money and gems to spend and the level bar full, and every panel its buttons
        // open.
        auto eng = MakeGame();
        eng->prefs().SetFloat("LevelFillBarProgress", 1.0f);
        eng->prefs().SetInt("TotalDiamonds", 5000);
        eng->LoadScene(scenes::kGamePlay);
        Run(*eng, 1);
        Judge(*eng, "gameplay");
        Managers::GameManager::Instance->totalMoney = Money(1e9);
        EventManagerScript::MoneyUpdateCalled();
        Run(*eng, 0.5);
        Judge(*eng, "gameplay");

        PressAndJudge(*eng, "LevelButton");
        PressAndJudge(*eng, "LevelUpCloseButton");
        PressAndJudge(*eng, "SettingsButton");
        PressAndJudge(*eng, "SettingsCloseButton");
        PressAndJudge(*eng, "StoreButton");
        PressAndJudge(*eng, "FreeGemsButton");  // its countdown replaces "FREE"
        PressAndJudge(*eng, "TimeWarp30Button");
        PressAndJudge(*eng, "TimeWarpCollectButton");
        PressAndJudge(*eng, "VideoGemsButton");  // the desktop's stand-in video plays over the game
        Run(*eng, app::kRewardedVideoSeconds);
        Judge(*eng, "gameplay");  // "Reward earned!" and the close button
        PressAndJudge(*eng, "RewardedVideoCloseButton");
        PressAndJudge(*eng, "ShopCloseButton");
        PressAndJudge(*eng, "BoostersButton");
        PressAndJudge(*eng, "BoosterOption2Button");
        PressAndJudge(*eng, "BoosterPanelCloseButton");  // the countdown strip above the upgrades
        PressAndJudge(*eng, "BoostersButton");           // the shop's own countdown
        PressAndJudge(*eng, "BoosterShopCloseButton");
    }
    {
        // Too few gems for the level-up bonus: the notice.
        auto eng = MakeGame();
        eng->prefs().SetFloat("LevelFillBarProgress", 1.0f);
        eng->LoadScene(scenes::kGamePlay);
        Run(*eng, 1);
        PressAndJudge(*eng, "LevelButton");
        PressAndJudge(*eng, "LevelUpGemsButton");
    }
    Report();
}

}  // namespace
