// The window on a virtual display, driven through the fixture scene (see WindowFixture.h).
#include <gtest/gtest.h>

#include "Spawn.h"
#include "WindowFixture.h"
#include "app/window/Mat4.h"
#include "engine/PlayerPrefs.h"

namespace {

using spawn::Rgb;

// Where a world point of the fixture lands in a screenshot (the fixture's camera and default lens).
std::pair<int, int> Project(const window::PixelImage& img, engine::Vec3 p) {
    // The position and pitch repeat those the fixture's Build gives its camera, so change both
    // together or every projected sample misses its target.
    window::Mat4 vp = window::Mat4::Perspective(60, 1080.0f / 1920.0f, 0.3f, 1000) *
                      window::Mat4::View({0, 9, -9}, engine::Quat::Euler({45, 0, 0}));
    float clip[4];
    for (int r = 0; r < 4; ++r)
        clip[r] = vp.m[r] * p.x + vp.m[4 + r] * p.y + vp.m[8 + r] * p.z + vp.m[12 + r];
    // Dividing by w gives -1..1 on both axes. Height is flipped because reference y runs down: 0.5
    // above the middle becomes (0.5 - 0.25) * 1920 = 480, a quarter of the way down.
    engine::Vec2 ref{(clip[0] / clip[3] * 0.5f + 0.5f) * 1080, (0.5f - clip[1] / clip[3] * 0.5f) * 1920};
    spawn::PixelRect px = spawn::ToPixels(img, {ref.x, ref.y, 0, 0});
    return {px.x0, px.y0};
}

bool Red(Rgb c) {
    return c.r > 150 && c.g < 60 && c.b < 60;
}
bool Blue(Rgb c) {
    return c.b > 150 && c.r < 60 && c.g < 60;
}
bool White(Rgb c) {
    return c.r > 220 && c.g > 220 && c.b > 220;
}

// Starts the fixture in a fresh directory, so the PNG read back can only come from this run.
// Entries in `extra` follow the defaults. The exit code is checked with EXPECT because ASSERT
// macros need a function returning void.
window::PixelImage Shot(const std::string& name, const std::vector<std::string>& extra = {}) {
    auto dir = spawn::TempDir(name);
    std::string png = (dir / "shot.png").string();
    std::vector<std::string> args{spawn::Self(),  "--fixture", "--data-dir", dir.string(),
                                  "--screenshot", png,         "--at",       "0.5"};
    args.insert(args.end(), extra.begin(), extra.end());
    spawn::Result r = spawn::UnderXvfb(args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return window::ReadPng(png);
}

TEST(WindowDisplay, ScreenshotShowsTheSceneRevealAndWidgets) {
    window::PixelImage img = Shot("scene");
    ASSERT_EQ(img.width, 540);
    ASSERT_EQ(img.height, 960);

    // The red cube is cut by its reveal plane at x = -2: its left half shows, its right half does not.
    auto [lx, ly] = Project(img, {-2.6f, 1.5f, -1});
    // Both samples sit on the front face, z = -1, of a cube spanning x = -3 to -1, 0.6 to either
    // side of the plane. Without the reveal both would be red.
    auto [rx, ry] = Project(img, {-1.4f, 1.5f, -1});
    EXPECT_TRUE(Red(spawn::At(img, lx, ly)));
    EXPECT_FALSE(Red(spawn::At(img, rx, ry)));
    auto [bx, by] = Project(img, {2, 1.5f, -1});
    EXPECT_TRUE(Blue(spawn::At(img, bx, by))) << "a plain cube at its world place";
    // The inactive yellow cube never shows.
    int yellow = spawn::Count(img, {0, 0, img.width, img.height},
                              [](Rgb c) { return c.r > 220 && c.g > 220 && c.b < 60; });
    EXPECT_EQ(yellow, 0);
    // Sea in the corner, sand in the middle.
    Rgb sea = spawn::At(img, 5, 5);
    // Comparing channels with a margin of 40 tests the hue without fixing an exact shade.
    EXPECT_GT(sea.b, sea.r + 40);
    // The ground's top is at 0.25 + 0.5 / 2 = 0.5. This point also lies under the inactive cube,
    // which would cover the sand if it were drawn.
    auto [gx, gy] = Project(img, {0, 0.5f, 2});
    Rgb sand = spawn::At(img, gx, gy);
    EXPECT_GT(sand.r, sand.b + 40);

    // The label's text is drawn in its colour inside its rectangle.
    EXPECT_GT(spawn::Count(img, spawn::ToPixels(img, fixture::kLabelRect), White), 200);
    // A button that cannot be pressed looks dimmed.
    auto centre = [&](engine::Rect r) {
        spawn::PixelRect p = spawn::ToPixels(img, r);
        return spawn::At(img, (p.x0 + p.x1) / 2, (p.y0 + p.y1) / 2);
    };
    // Both buttons are given the same green, so the difference tested here comes from
    // `interactable` alone. If the enabled one reads 204, the disabled one must stay below 142.8.
    Rgb on = centre(fixture::kPressRect), off = centre(fixture::kDisabledRect);
    EXPECT_GT(on.g, 150);
    EXPECT_LT(off.g, on.g * 0.7);
}

TEST(WindowDisplay, WideWindowLetterboxesSceneAndUi) {
    // Fitting 1080x1920 into 900x800 scales by 800 / 1920, giving a view 450 pixels wide with 225
    // left on each side, so x = 20 falls in a bar. The label shrinks too, hence the lower pixel
    // count expected below.
    window::PixelImage img = Shot("wide", {"--window", "900x800"});
    ASSERT_EQ(img.width, 900);
    Rgb bar = spawn::At(img, 20, 400);
    EXPECT_LT(bar.r + bar.g + bar.b, 80) << "dark bars beside the portrait view";
    EXPECT_GT(spawn::Count(img, spawn::ToPixels(img, fixture::kLabelRect), White), 100);
    auto [bx, by] = Project(img, {2, 1.5f, -1});
    EXPECT_TRUE(Blue(spawn::At(img, bx, by)));
}

TEST(WindowDisplay, ClicksPressButtonsAndWhatTheUiTakesSkipsTheIsland) {
    auto dir = spawn::TempDir("click");
    auto at = [](engine::Rect r, double t) {
        return std::to_string(r.x + r.w / 2) + "," + std::to_string(r.y + r.h / 2) + "@" + std::to_string(t);
    };
    // The clicks are half a second apart and all come before the quit at 2. The button centres are
    // 540,1600 and 540,1810; the third click, at 540,1000, misses the label and both buttons.
    spawn::Result r = spawn::UnderXvfb(
        {spawn::Self(), "--fixture", "--data-dir", dir.string(), "--click", at(fixture::kPressRect, 0.5),
         "--click", at(fixture::kDisabledRect, 1.0), "--click", "540,1000@1.5", "--quit-at", "2"});
    ASSERT_EQ(r.exitCode, 0) << r.output;
    // Opened only after the child has ended, so these are the counts it saved to disk.
    auto prefs = engine::PlayerPrefs::Open(dir);
    EXPECT_EQ(prefs->GetInt("pressed"), 1);
    EXPECT_EQ(prefs->GetInt("disabledPressed"), 0);
    EXPECT_EQ(prefs->GetInt("uiDowns"), 2) << "both button clicks were over the UI";
    EXPECT_EQ(prefs->GetInt("islandDowns"), 1) << "the click on the island reached the game";
    EXPECT_EQ(prefs->GetInt("quit"), 1) << "closing the window sends quit";
}

TEST(WindowDisplay, NoDisplayIsAClearErrorWithExitCodeOne) {
    auto dir = spawn::TempDir("nodisplay");
    // Calls Run directly, without xvfb-run, and unsets the variables that could lead to a real
    // display. If a window opened all the same, --quit-at would end the run and the exit code
    // check would catch it.
    spawn::Result r = spawn::Run("timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER",
                                 {spawn::Self(), "--fixture", "--data-dir", dir.string(), "--quit-at", "1"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.output.find("brannock sim"), std::string::npos) << r.output;
    EXPECT_NE(r.output.find("display"), std::string::npos) << r.output;
}

TEST(WindowDisplay, SceneShadersAlsoBuildAsOpenGlEs3) {
    spawn::Result r = spawn::UnderXvfb({spawn::Self(), "--es-shaders"});
    // Code 3 means no context could be made, which says nothing about the shaders, so the test is
    // skipped and not failed.
    if (r.exitCode == 3) GTEST_SKIP() << "no OpenGL ES 3.0 context here: " << r.output;
    EXPECT_EQ(r.exitCode, 0) << r.output;
}

}  // namespace
