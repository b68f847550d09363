// An open panel over the island: what its opaque window hides is left undrawn, and the picture stays the
// one a player expects (the dimmed island around the window, the window itself over it).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Spawn.h"
#include "app/Game.h"
#include "app/window/Letterbox.h"
#include "app/window/UiPainter.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"

namespace {

const std::string kBinary = BRANNOCK_BINARY;

std::unique_ptr<engine::Engine> FreshGame(const std::filesystem::path& dir) {
    app::CommonOptions common;
    common.dataDir = dir;
    auto eng = app::MakeEngine(common, std::make_unique<engine::SystemClock>());
    eng->LoadScene(scenes::kGamePlay);
    for (int i = 0; i < 3; ++i) eng->Frame(1.0f / 30.0f);
    return eng;
}

engine::Rect RectOf(engine::Engine& eng, const char* name) {
    engine::SceneObject* o = eng.Find(name);
    auto* w = o ? o->GetComponent<engine::Widget>() : nullptr;
    return w ? w->ScreenRect() : engine::Rect{};
}

engine::Color ImageColor(engine::Engine& eng, const char* name) {
    engine::SceneObject* o = eng.Find(name);
    auto* i = o ? o->GetComponent<engine::Image>() : nullptr;
    return i ? window::SpriteColor(i->sprite, i->color) : engine::Color{};
}

TEST(PanelCover, AnOpaqueWindowCoversMostOfItselfAndATranslucentOneNothing) {
    auto dir = spawn::TempDir("panel-cover");
    auto eng = FreshGame(dir);
    const window::Letterbox box = window::Letterbox::Fit(540, 960);
    const window::UiPainter painter;
    // The play screen alone: its bars and buttons are small, and nothing covers the island whole.
    const window::PixelRect bare = painter.Plan(*eng, box, {1, 1}).cover;
    EXPECT_LT(bare.area(), 540 * 960 / 10);

    ASSERT_TRUE(engine::ui::Press(*eng, "StoreButton"));
    for (int i = 0; i < 60; ++i) eng->Frame(1.0f / 30.0f);
    const engine::Rect win = RectOf(*eng, "ShopWindow");
    ASSERT_GT(win.w, 0);
    struct Case {
        const char* what;
        engine::Vec2 pixelScale;
    };
    for (const Case& c : {Case{"one pixel per unit", {1, 1}}, Case{"a high-density display", {2, 2}}}) {
        const window::PixelRect cover = painter.Plan(*eng, box, c.pixelScale).cover;
        const float px = box.Scale() * c.pixelScale.x, py = box.Scale() * c.pixelScale.y;
        // Inside the window, short of its rounded corners, and nearly all of it.
        EXPECT_GE(cover.x0, win.x * px) << c.what;
        EXPECT_GE(cover.y0, win.y * py) << c.what;
        EXPECT_LE(cover.x1, (win.x + win.w) * px) << c.what;
        EXPECT_LE(cover.y1, (win.y + win.h) * py) << c.what;
        EXPECT_GT(static_cast<double>(cover.area()), 0.95 * win.w * px * win.h * py) << c.what;
    }

    // The same window let through a little: nothing is hidden under it any more.
    eng->Find("ShopWindow")->GetComponent<engine::Image>()->color.a = 0.97f;
    EXPECT_LT(painter.Plan(*eng, box, {1, 1}).cover.area(), 540 * 960 / 10);
}

window::PixelImage Shot(const std::string& name, const std::vector<std::string>& playArgs) {
    auto dir = spawn::TempDir(name);
    const std::string png = (dir / "shot.png").string();
    std::vector<std::string> args{
        kBinary,          "--data-dir", dir.string(),   "play", "--start-scene", scenes::kGamePlay,
        "--render-scale", "1",          "--screenshot", png,    "--at",          "4"};
    args.insert(args.end(), playArgs.begin(), playArgs.end());
    spawn::Result r = spawn::UnderXvfb(args);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return window::ReadPng(png);
}

TEST(PanelCoverWindow, AroundTheShopTheIslandIsDimmedAndUnderItIsTheShop) {
    auto dir = spawn::TempDir("panel-probe");
    auto eng = FreshGame(dir);
    const engine::Rect store = RectOf(*eng, "StoreButton");
    ASSERT_GT(store.w, 0);
    ASSERT_TRUE(engine::ui::Press(*eng, "StoreButton"));
    for (int i = 0; i < 60; ++i) eng->Frame(1.0f / 30.0f);
    const engine::Rect win = RectOf(*eng, "ShopWindow");
    const engine::Color dim = ImageColor(*eng, "ShopPanel");
    const engine::Color panel = ImageColor(*eng, "ShopWindow");
    ASSERT_GT(win.w, 0);
    ASSERT_EQ(panel.a, 1.0f);

    const window::PixelImage island = Shot("panel-island", {});
    const window::PixelImage shop =
        Shot("panel-shop", {"--click", std::to_string(store.x + store.w / 2) + "," +
                                           std::to_string(store.y + store.h / 2) + "@1"});
    ASSERT_EQ(island.width, shop.width);
    ASSERT_EQ(island.height, shop.height);

    // The island beside the window, between the top bar and the buttons at the bottom: each pixel the
    // island's own, dimmed.
    const spawn::PixelRect beside = spawn::ToPixels(shop, {4, 300, win.x - 6, 1100});
    ASSERT_GT(beside.x1 - beside.x0, 4);
    auto ch = [](float v) { return static_cast<int>(std::lround(v * 255)); };
    int matching = 0, total = 0, lit = 0;
    for (int y = beside.y0; y < beside.y1; ++y)
        for (int x = beside.x0; x < beside.x1; ++x) {
            spawn::Rgb a = spawn::At(island, x, y), b = spawn::At(shop, x, y);
            auto dimmed = [&](int v, float d) { return std::lround(v * (1 - dim.a) + ch(d) * dim.a); };
            ++total;
            lit += a.r + a.g + a.b > 120;
            matching += std::abs(b.r - dimmed(a.r, dim.r)) <= 6 && std::abs(b.g - dimmed(a.g, dim.g)) <= 6 &&
                        std::abs(b.b - dimmed(a.b, dim.b)) <= 6;
        }
    EXPECT_GT(lit, total / 2) << "the island shows beside the window";
    EXPECT_GT(matching, total * 95 / 100) << "the island beside the window is dimmed";

    // An empty stretch of the window, between its last row and its Close button: the window's colour in
    // every pixel, nothing of the island or of the interface under it coming through.
    const spawn::PixelRect under = spawn::ToPixels(shop, {win.x + 60, win.y + win.h - 280, win.w - 120, 60});
    const int want[3] = {ch(panel.r), ch(panel.g), ch(panel.b)};
    const int area = (under.x1 - under.x0) * (under.y1 - under.y0);
    ASSERT_GT(area, 1000);
    EXPECT_EQ(spawn::Count(shop, under,
                           [&](spawn::Rgb c) {
                               return std::abs(c.r - want[0]) <= 1 && std::abs(c.g - want[1]) <= 1 &&
                                      std::abs(c.b - want[2]) <= 1;
                           }),
              area);
    // The same place on the play screen is the island or its interface, not the window's colour.
    EXPECT_LT(spawn::Count(island, under,
                           [&](spawn::Rgb c) {
                               return std::abs(c.r - want[0]) <= 1 && std::abs(c.g - want[1]) <= 1 &&
                                      std::abs(c.b - want[2]) <= 1;
                           }),
              area / 2);
}

}  // namespace
