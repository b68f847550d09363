// The 3D view's render scale: the automatic choice from drawing times, the setting's values, and a window
// drawn at half scale with its UI still at full resolution.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>
#include <vector>

#include "Spawn.h"
#include "WindowFixture.h"
#include "app/window/RenderScale.h"
#include "scenes/GameScenes.h"

namespace {

using window::RenderScale;

constexpr double kFrame = 1.0 / 30;

// Feeds `frames` frames each taking `share` of the frame's time to draw; returns the scale after each
// judgement.
std::vector<float> Feed(RenderScale& s, double share, int judgements) {
    std::vector<float> out;
    for (int j = 0; j < judgements; ++j) {
        for (int f = 0; f < RenderScale::kJudgedFrames; ++f) s.Observe(share * kFrame, kFrame);
        out.push_back(s.value());
    }
    return out;
}

TEST(RenderScale, TheAutomaticChoiceStepsDownWhileDrawingIsOverBudgetAndBackWithRoom) {
    struct Case {
        const char* what;
        double share;  // of the frame's time
        std::vector<float> after;
    };
    const Case cases[] = {
        {"fast drawing stays at full scale", 0.05, {1, 1, 1}},
        {"just within budget stays", RenderScale::kDrawShare * 0.99, {1, 1, 1}},
        {"over budget steps down once per judgement, to the smallest step", 0.5, {0.75f, 0.5f, 0.5f, 0.5f}},
    };
    for (const Case& c : cases) {
        RenderScale s;
        EXPECT_TRUE(s.automatic());
        EXPECT_EQ(s.value(), 1.0f);
        EXPECT_EQ(Feed(s, c.share, static_cast<int>(c.after.size())), c.after) << c.what;
    }

    // Back up only after calm judgements in a row, and only when the larger scale would still fit.
    RenderScale s;
    Feed(s, 0.5, 1);
    ASSERT_EQ(s.value(), 0.75f);
    // At 0.75 the full scale would take (1/0.75)^2 times as long: 0.13 would become 0.23, too close.
    EXPECT_EQ(Feed(s, 0.13, 10).back(), 0.75f);
    std::vector<float> calm = Feed(s, 0.05, RenderScale::kFirstUpHold);
    EXPECT_EQ(calm[RenderScale::kFirstUpHold - 2], 0.75f);
    EXPECT_EQ(calm.back(), 1.0f);
    // That step up was wrong: coming straight back down doubles the wait before the next one.
    Feed(s, 0.5, 1);
    ASSERT_EQ(s.value(), 0.75f);
    EXPECT_EQ(Feed(s, 0.05, 2 * RenderScale::kFirstUpHold - 1).back(), 0.75f);
    EXPECT_EQ(Feed(s, 0.05, 1).back(), 1.0f);
}

TEST(RenderScale, OneStallDoesNotMoveTheScaleAndAFixedScaleNeverMoves) {
    RenderScale s;
    for (int f = 0; f < RenderScale::kJudgedFrames; ++f) s.Observe(f == 3 ? 0.2 : 0.001, kFrame);
    EXPECT_EQ(s.value(), 1.0f) << "the median of a judgement, not its worst frame";

    const struct {
        float asked, held;
    } fixed[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {0.1f, RenderScale::kMin}, {3.0f, RenderScale::kMax}};
    for (auto c : fixed) {
        RenderScale f(c.asked);
        EXPECT_FALSE(f.automatic());
        Feed(f, c.held < 1 ? 0.01 : 0.9, 10);
        EXPECT_EQ(f.value(), c.held) << c.asked;
    }
}

TEST(RenderScale, TheSettingReadsAutoOrANumberInRange) {
    const struct {
        const char* text;
        std::optional<float> want;
    } cases[] = {
        {"auto", 0.0f}, {"0.5", 0.5f}, {"1", 1.0f}, {"0.25", 0.25f}, {"0.2", {}},  {"1.01", {}}, {"0", {}},
        {"-0.5", {}},   {"nan", {}},   {"inf", {}}, {"", {}},        {"0.5x", {}}, {"Auto", {}}, {" 0.5", {}},
    };
    for (auto c : cases) EXPECT_EQ(window::ParseRenderScale(c.text), c.want) << '"' << c.text << '"';
}

window::PixelImage Shot(const std::string& name, const std::vector<std::string>& args) {
    auto dir = spawn::TempDir(name);
    std::string png = (dir / "shot.png").string();
    std::vector<std::string> all = args;
    all.insert(all.end(), {"--data-dir", dir.string(), "--screenshot", png, "--at", "0.5"});
    spawn::Result r = spawn::UnderXvfb(all);
    EXPECT_EQ(r.exitCode, 0) << r.output;
    return window::ReadPng(png);
}

// Share of the 2 x 2 pixel blocks inside `r` whose four pixels are all alike: at half scale, stretched
// without filtering, the 3D view is made of such blocks.
double EvenBlocks(const window::PixelImage& img, spawn::PixelRect r) {
    int even = 0, all = 0;
    for (int y = r.y0 & ~1; y + 1 < r.y1; y += 2)
        for (int x = r.x0 & ~1; x + 1 < r.x1; x += 2) {
            spawn::Rgb a = spawn::At(img, x, y);
            bool same = true;
            for (auto [dx, dy] : {std::pair{1, 0}, {0, 1}, {1, 1}}) {
                spawn::Rgb b = spawn::At(img, x + dx, y + dy);
                same &= a.r == b.r && a.g == b.g && a.b == b.b;
            }
            even += same;
            ++all;
        }
    return all ? static_cast<double>(even) / all : 0;
}

bool White(spawn::Rgb c) {
    return c.r > 220 && c.g > 220 && c.b > 220;
}

TEST(RenderScaleWindow, AtHalfScaleTheSceneFillsTheViewInBigPixelsAndTheUiStaysSharp) {
    const window::PixelImage full = Shot("scale-full", {spawn::Self(), "--fixture"});
    const window::PixelImage half = Shot("scale-half", {spawn::Self(), "--fixture", "--render-scale", "0.5"});
    ASSERT_EQ(half.width, 540);
    ASSERT_EQ(half.height, 960);
    ASSERT_EQ(full.width, 540);

    // A band of the island and its cubes with no widget over it.
    const spawn::PixelRect scene = spawn::ToPixels(half, {0, 400, 1080, 1000});
    EXPECT_GT(EvenBlocks(half, scene), 0.99);
    EXPECT_LT(EvenBlocks(full, scene), EvenBlocks(half, scene) - 0.01)
        << "the full-scale shot has finer edges";
    // The view is filled to every corner, not drawn into a part of it.
    for (auto [x, y] : {std::pair{5, 5}, {534, 5}, {5, 954}, {534, 954}}) {
        spawn::Rgb a = spawn::At(full, x, y), b = spawn::At(half, x, y);
        EXPECT_LT(std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b), 12) << x << "," << y;
    }
    // The label is drawn at full resolution, at the same size and place.
    const spawn::PixelRect label = spawn::ToPixels(half, fixture::kLabelRect);
    const int fullWhite = spawn::Count(full, label, White), halfWhite = spawn::Count(half, label, White);
    EXPECT_GT(fullWhite, 200);
    EXPECT_NEAR(halfWhite, fullWhite, fullWhite / 20);
    EXPECT_LT(EvenBlocks(half, label), 0.95) << "text edges finer than the scene's pixels";
}

TEST(RenderScaleWindow, TheGameReadsTheSetting) {
    const std::string game = BRANNOCK_BINARY;
    const window::PixelImage full = Shot("game-full", {game, "play", "--start-scene", scenes::kGamePlay});
    const window::PixelImage half =
        Shot("game-half", {game, "play", "--start-scene", scenes::kGamePlay, "--render-scale", "0.5"});
    ASSERT_EQ(half.width, 540);
    // The island in the middle of the screen, between the top bar and the buttons.
    const spawn::PixelRect island = spawn::ToPixels(half, {100, 700, 880, 500});
    EXPECT_GT(EvenBlocks(half, island), 0.98);
    EXPECT_LT(EvenBlocks(full, island), EvenBlocks(half, island) - 0.01);

    for (const char* bad : {"0", "2", "nan", "half"}) {
        auto dir = spawn::TempDir("game-bad-scale");
        spawn::Result r = spawn::Run("", {game, "--data-dir", dir.string(), "play", "--render-scale", bad});
        EXPECT_EQ(r.exitCode, 2) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("--render-scale"), std::string::npos) << r.output;
    }
}

}  // namespace
