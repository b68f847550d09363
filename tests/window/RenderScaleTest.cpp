// The 3D view's render scale: the automatic choice from drawing times, the setting's values, and a window
// drawn at half scale with its UI still at full resolution.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "Spawn.h"
#include "WindowFixture.h"
#include "app/window/RenderScale.h"
#include "engine/PlayerPrefs.h"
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

// What a frame costs at the full, three-quarter and half scale (shares of the frame's time as if the budget
// were a quarter; scaled to the real share when fed), for a number of judgements.
struct Phase {
    double at100, at75, at50;
    int judgements;
};

// The scale in percent after each judgement on `ladder`, phases parted by "|".
std::string Path(const std::vector<float>& ladder, const std::vector<Phase>& phases) {
    RenderScale s(0, ladder);
    std::string out;
    for (const Phase& p : phases) {
        if (!out.empty()) out += "| ";
        for (int j = 0; j < p.judgements; ++j) {
            const double share = (s.value() == 1.0f    ? p.at100
                                  : s.value() == 0.75f ? p.at75
                                                       : p.at50) *
                                 (RenderScale::kDrawShare / 0.25);
            for (int f = 0; f < RenderScale::kJudgedFrames; ++f) s.Observe(share * kFrame, kFrame);
            out += std::to_string(static_cast<int>(std::lround(s.value() * 100))) + " ";
        }
    }
    return out;
}

TEST(RenderScale, TheAutomaticChoiceKeepsASmallerScaleOnlyWhereItIsCheaper) {
    // Costs like the measured ones: the stretch of a smaller picture costs what its fewer pixels save on
    // the fresh island, not under an opaque panel.
    const Phase fresh{0.30, 0.29, 0.30, 0}, shop{0.48, 0.40, 0.33, 0};
    auto in = [](Phase p, int judgements) {
        p.judgements = judgements;
        return p;
    };
    // Three scales show how the steps chain; the game's own ladder has two.
    const std::vector<float> three = {1.0f, 0.75f, 0.5f},
                             game(std::begin(RenderScale::kSteps), std::end(RenderScale::kSteps));
    const struct {
        const char* what;
        std::vector<float> ladder;
        std::vector<Phase> phases;
        std::string path;
    } cases[] = {
        {"the game's: nothing cheaper on the fresh island",
         game,
         {in(fresh, 8)},
         "50 100 100 100 100 100 50 100 "},
        {"the game's: half scale kept under the panel",
         game,
         {in(shop, 10)},
         "50 50 50 50 100 50 50 50 50 50 "},
        {"within budget: stays at full scale", three, {{0.2, 0.1, 0.1, 4}}, "100 100 100 100 "},
        {"over budget, nothing cheaper: each try goes back, and the next comes twice as late",
         three,
         {in(fresh, 18)},
         "75 100 100 100 100 100 75 100 100 100 100 100 100 100 100 100 75 100 "},
        {"a smaller scale that costs more goes straight back", three, {{0.3, 0.33, 0.36, 3}}, "75 100 100 "},
        {"each step pays: down to the smallest, the larger looked at less and less often",
         three,
         {in(shop, 16)},
         "75 75 75 75 50 50 50 50 75 50 50 50 50 50 75 50 "},
        {"only the first step pays: it stays there, and both neighbours are looked at in turn",
         three,
         {{0.48, 0.40, 0.39, 13}},
         "75 75 75 75 50 75 75 75 75 75 100 75 75 "},
        {"within budget below full scale, and up at once when the larger is expected to fit",
         three,
         {{0.40, 0.20, 0.20, 6}, {0.20, 0.10, 0.10, 4}},
         "75 75 75 75 100 75 | 100 100 100 100 "},
        {"a panel opened and closed is found again",
         three,
         {in(fresh, 8), in(shop, 18), in(fresh, 14)},
         "75 100 100 100 100 100 75 100 | 100 100 100 100 100 100 100 100 75 75 75 75 50 50 50 50 75 50 | "
         "50 50 50 50 75 75 75 75 100 100 100 100 75 100 "},
    };
    for (const auto& c : cases) EXPECT_EQ(Path(c.ladder, c.phases), c.path) << c.what;

    // Waits stop growing, so that a change is found within the longest wait however long the game ran.
    RenderScale s;
    Feed(s, 0.3, 200);
    EXPECT_EQ(s.value(), 1.0f);
    const std::vector<float> tries = Feed(s, 0.3, RenderScale::kLongestWait + 2);
    EXPECT_NE(std::find(tries.begin(), tries.end(), RenderScale::kSteps[1]), tries.end());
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

// A screenshot of a run with `args` on the store in `dir` (a new one when empty).
window::PixelImage Shot(const std::string& name, const std::vector<std::string>& args,
                        std::filesystem::path dir = {}) {
    if (dir.empty()) dir = spawn::TempDir(name);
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

    // The 3D detail kept in the settings is followed, unless the command line names a scale for the run.
    const auto stored = spawn::TempDir("game-stored-scale");
    {
        auto prefs = engine::PlayerPrefs::Open(stored);
        prefs->SetInt("RenderScale", 50);
        ASSERT_TRUE(prefs->Save());
    }
    const window::PixelImage kept = Shot("", {game, "play", "--start-scene", scenes::kGamePlay}, stored);
    EXPECT_GT(EvenBlocks(kept, island), 0.98);
    const window::PixelImage overridden =
        Shot("", {game, "play", "--start-scene", scenes::kGamePlay, "--render-scale", "1"}, stored);
    EXPECT_LT(EvenBlocks(overridden, island), EvenBlocks(kept, island) - 0.01);

    for (const char* bad : {"0", "2", "nan", "half"}) {
        auto dir = spawn::TempDir("game-bad-scale");
        spawn::Result r = spawn::Run("", {game, "--data-dir", dir.string(), "play", "--render-scale", bad});
        EXPECT_EQ(r.exitCode, 2) << bad << ": " << r.output;
        EXPECT_NE(r.output.find("--render-scale"), std::string::npos) << r.output;
    }
}

}  // namespace
