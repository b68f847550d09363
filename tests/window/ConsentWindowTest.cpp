// The consent popup in the real game's window (`brannock play --region XX`) on a virtual display: drawn above
// everything in the panels' style, and accepted by clicks on its switches and its button.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Spawn.h"
#include "app/DesktopServices.h"
#include "app/Game.h"
#include "engine/PlayerPrefs.h"
#include "engine/Ui.h"
#include "scenes/ConsentPopupData.h"
#include "scenes/GameScenes.h"

namespace {

using spawn::Rgb;

// Path of the game's executable, given as a macro by the build.
const std::string kBinary = BRANNOCK_BINARY;

// Plain copies of a widget's place and colour, which stay usable after its scene and engine are
// gone. The colour keeps its default when the object has no image.
struct Widget {
    engine::Rect rect;
    engine::Color color;
};

// Where the popup's widgets stand, read headless from a start in a consent region.
struct Popup {
    Widget panel, confirm, consent, accept, loading;
};

// Runs the same start inside the test process, in a data folder of its own, so that the tests can
// aim clicks and compare colours by the layout itself. The region matches the one Play passes on
// the command line.
Popup ReadPopup() {
    auto dir = spawn::TempDir("consent-probe");
    app::CommonOptions common;
    common.dataDir = dir;
    auto eng = app::MakeEngine(common, std::make_unique<engine::SystemClock>());
    app::InstallRegion(*eng, "GB");
    eng->LoadScene(scenes::kConsent);
    for (int i = 0; i < 3; ++i) eng->Frame(1.0f / 30.0f);
    auto widget = [&eng](const char* name) {
        Widget w;
        engine::SceneObject* o = eng->Find(name);
        // EXPECT and not ASSERT, because gtest's ASSERT macros can only be used in functions that
        // return void. A missing object fails the test and yields a default Widget.
        EXPECT_NE(o, nullptr) << name;
        if (!o) return w;
        w.rect = o->GetComponent<engine::Widget>()->ScreenRect();
        if (auto* image = o->GetComponent<engine::Image>()) w.color = image->color;
        return w;
    };
    // The order must follow the members of Popup. The last one stays empty for now, since its
    // object is looked up in the scene loaded next.
    Popup p{widget(scenes::kConsentPanel),
            widget(scenes::kConfirmSlider),
            widget(scenes::kConsentSlider),
            widget(scenes::kValidateButton),
            {}};
    // The loading screen that comes after it, in the start-up scene.
    eng->LoadScene(scenes::kSingleton);
    eng->Frame(1.0f / 30.0f);
    p.loading = widget("pnLoading");
    return p;
}

// Scales the wanted channels from 0..1 to 0..255 and lets each differ by less than 30. A wanted
// 0.5 becomes 127, so 98 to 156 pass.
bool Near(Rgb c, engine::Color want) {
    auto ch = [](float v) { return static_cast<int>(v * 255); };
    return std::abs(c.r - ch(want.r)) < 30 && std::abs(c.g - ch(want.g)) < 30 &&
           std::abs(c.b - ch(want.b)) < 30;
}

std::string At(engine::Vec2 p, double seconds) {
    return std::to_string(p.x) + "," + std::to_string(p.y) + "@" + std::to_string(seconds);
}

// Runs the real program on a virtual display with `dir` as its data folder. The extra arguments go
// last, as options of the play command.
spawn::Result Play(const std::filesystem::path& dir, const std::vector<std::string>& playArgs) {
    std::vector<std::string> args{kBinary, "--data-dir", dir.string(), "play", "--region", "GB"};
    args.insert(args.end(), playArgs.begin(), playArgs.end());
    return spawn::UnderXvfb(args);
}

TEST(ConsentWindow, ThePopupShowsAboveEverythingWithAGreyAcceptButton) {
    const Popup popup = ReadPopup();
    auto dir = spawn::TempDir("consent-shot");
    const std::string png = (dir / "x.png").string();
    spawn::Result r = Play(dir, {"--screenshot", png, "--at", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    window::PixelImage img = window::ReadPng(png);
    const spawn::PixelRect panel = spawn::ToPixels(img, popup.panel.rect);
    // The area is in screenshot pixels, the same unit as the count it is compared with, so the
    // share holds at whatever size the picture has.
    const int panelArea = (panel.x1 - panel.x0) * (panel.y1 - panel.y0);
    // The panel in its colour, with room for the texts and controls on it.
    EXPECT_GT(spawn::Count(img, panel, [&](Rgb c) { return Near(c, popup.panel.color); }),
              panelArea * 6 / 10);
    // Around it the backdrop darkens the screen.
    const Rgb corner = spawn::At(img, 3, 3);
    // The three channels together stay under 270 of 765, an average below 90 each.
    EXPECT_LT(corner.r + corner.g + corner.b, 3 * 90);
    // The accept button is grey: no channel stands out.
    const spawn::PixelRect accept = spawn::ToPixels(img, popup.accept.rect);
    const Rgb centre = spawn::At(img, (accept.x0 + accept.x1) / 2, accept.y0 + 4);
    // Grey means nearly equal channels, so the two differences are added and kept small. White
    // would pass that too, which is why the next check also limits the brightness.
    EXPECT_LT(std::abs(centre.r - centre.g) + std::abs(centre.g - centre.b), 12);
    EXPECT_LT(centre.g, 180);
}

TEST(ConsentWindow, ClicksOnBothSwitchesAndAcceptStoreTheConsentAndGoOn) {
    const Popup popup = ReadPopup();
    auto dir = spawn::TempDir("consent-click");
    const std::string png = (dir / "x.png").string();
    // The clicks come half a second apart, with the accept button last, since it needs both
    // switches on. The picture is taken a second after it.
    spawn::Result r = Play(
        dir, {"--click", At(popup.confirm.rect.Center(), 1), "--click", At(popup.consent.rect.Center(), 1.5),
              "--click", At(popup.accept.rect.Center(), 2), "--screenshot", png, "--at", "3"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Read from disk once the game has exited, so this proves that the consent was saved and not
    // merely held in memory.
    auto prefs = engine::PlayerPrefs::Open(dir, engine::PlayerPrefs::Backup::Skip);
    EXPECT_EQ(prefs->GetInt("gdpr_agreement"), 1);
    EXPECT_EQ(prefs->GetInt("gdpr_accepted"), 1);
    // The loading screen has taken the popup's place.
    window::PixelImage img = window::ReadPng(png);
    const spawn::PixelRect all{0, 0, img.width, img.height};
    // Four fifths of the whole screen in the loading colour leaves no room for the popup to be
    // still showing.
    EXPECT_GT(spawn::Count(img, all, [&](Rgb c) { return Near(c, popup.loading.color); }),
              img.width * img.height * 8 / 10);
}

TEST(ConsentWindow, OneSwitchAloneLeavesThePlayerAtThePopup) {
    const Popup popup = ReadPopup();
    auto dir = spawn::TempDir("consent-one");
    const std::string png = (dir / "x.png").string();
    // Only the first switch is clicked before the accept button, and the game then runs on for
    // another second.
    spawn::Result r = Play(dir, {"--click", At(popup.confirm.rect.Center(), 1), "--click",
                                 At(popup.accept.rect.Center(), 1.5), "--screenshot", png, "--at", "2.5"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // The key must be absent altogether: a stored 0 would fail here too, as nothing may be written
    // before the consent is complete.
    EXPECT_FALSE(engine::PlayerPrefs::Open(dir, engine::PlayerPrefs::Backup::Skip)->HasKey("gdpr_agreement"));
    window::PixelImage img = window::ReadPng(png);
    const spawn::PixelRect panel = spawn::ToPixels(img, popup.panel.rect);
    // Half the panel is enough here, a looser share than the 6/10 asked of the untouched popup.
    EXPECT_GT(spawn::Count(img, panel, [&](Rgb c) { return Near(c, popup.panel.color); }),
              (panel.x1 - panel.x0) * (panel.y1 - panel.y0) / 2)
        << "the popup is still up";
}

}  // namespace
