// The interface's shortcuts leave the picture as it is: draws merged into few calls on the play screen, and
// an open shop's inside put back from a copy of its pixels, at rest, when a label inside changes, and when
// one outside it does.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "Spawn.h"
#include "WindowFixture.h"
#include "app/Game.h"
#include "app/window/GameWindow.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"

namespace fixture {

int DrawWithAndWithoutTheShortcuts() {
    app::CommonOptions common;
    common.dataDir = spawn::TempDir("ui-shortcuts-game");
    auto eng = app::MakeEngine(common, std::make_unique<engine::SystemClock>());
    eng->LoadScene(scenes::kGamePlay);
    window::GameWindow win;
    std::string error;
    if (!win.Open("interface shortcuts", 540, 960, false, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 3;
    }
    win.SetRenderScale(1);
    // One frame drawn with every shortcut and drawn plainly, command by command and whole.
    int failures = 0;
    window::PixelImage previous;
    auto frame = [&](const char* what, bool fromCopy, bool changed) {
        win.SetUiShortcuts({});
        win.Render(*eng);
        const window::PixelImage quick = win.ReadPixels();
        const window::UiRenderer::Stats stats = win.lastUiStats();
        win.SetUiShortcuts({.coverCopy = false, .mergeDraws = false});
        win.Render(*eng);
        const window::PixelImage plain = win.ReadPixels();
        win.Present();
        if (quick.rgba != plain.rgba) {
            std::fprintf(stderr, "%s: the picture differs from the one drawn plainly\n", what);
            ++failures;
        }
        if (stats.fromCopy != fromCopy) {
            std::fprintf(stderr, "%s: the copy is %s\n", what, stats.fromCopy ? "used" : "not used");
            ++failures;
        }
        if (changed && quick.rgba == previous.rgba) {
            std::fprintf(stderr, "%s: the change does not show\n", what);
            ++failures;
        }
        previous = quick;
    };
    for (int i = 0; i < 3; ++i) {
        eng->Frame(1.0f / 30.0f);
        frame("the play screen", false, false);
    }
    if (!engine::ui::Press(*eng, "StoreButton")) return 1;
    // Past the panel's opening.
    for (int i = 0; i < 60; ++i) eng->Frame(1.0f / 30.0f);
    auto text = [&](const char* name) {
        engine::SceneObject* o = eng->Find(name);
        return o ? o->GetComponent<engine::Text>() : nullptr;
    };
    engine::Text* title = text("ShopTitle");
    engine::Text* money = text("TotalMoneyText");
    if (!title || !money) return 1;

    // Each frame under the shop: what changes after the game's step, and whether the copy fills the cover
    // (a frame like the one before it refreshes the copy, the next one uses it).
    struct Step {
        const char* what;
        engine::Text* label;
        const char* text;
        bool fromCopy;
    };
    const Step steps[] = {
        {"the first frame under the shop", nullptr, nullptr, false},
        {"the second, as the first", nullptr, nullptr, false},
        {"the third, at rest", nullptr, nullptr, true},
        {"the title inside changed", title, "Shop of wonders", false},
        {"the frame after the change", nullptr, nullptr, false},
        {"at rest again", nullptr, nullptr, true},
        {"the money outside changed", money, "12,345", true},
        {"the title changed back", title, "Shop", false},
    };
    for (const Step& s : steps) {
        eng->Frame(1.0f / 30.0f);
        if (s.label) s.label->text = s.text;
        frame(s.what, s.fromCopy, s.label != nullptr);
    }
    return failures ? 1 : 0;
}

}  // namespace fixture

namespace {

TEST(UiShortcutsWindow, FramesWithTheShortcutsAreTheFramesDrawnPlainly) {
    spawn::Result r = spawn::UnderXvfb({spawn::Self(), "--ui-shortcuts"});
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
