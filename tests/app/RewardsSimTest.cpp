// The desktop rewarded-video service in the real gameplay scene (a video ready after its load time, played
// for five seconds, rewarded once, the next one loading; never ready; a press without a video), its window
// overlay, and `brannock sim` with the greedy player watching videos and claiming free gems.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "app/DesktopServices.h"
#include "boosters/PermanentEarningBonus.h"
#include "boosters/RewardButton.h"
#include "economy/GameManager.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "tests/common/Shell.h"
#include "tests/common/TempDir.h"

namespace {

// Steps a real engine frame by frame on a fake clock to check when a rewarded video becomes ready,
// plays and pays out, then checks the same feature from outside through the JSON report and log of
// the built binary. The fixture tests start the scene, run game time up to just before a deadline,
// assert, and run just past it. Both the service's state and the buttons' own flags are read, so
// the two must agree. Times count in whole frames of this length.
constexpr float kFrame = 1.0f / 30.0f;

using Ads_Integration::RewardButton;

class DesktopVideoTest : public testing::Test {
  protected:
    void TearDown() override { eng.reset(); }

    /// The gameplay scene with the desktop video service of `settings`, after its first frame.
    void Start(app::RewardedVideoSettings settings) {
        // Destroys the old engine before the new one is built. With the assignment alone, the new
        // engine would be constructed while the old one still existed, and the tests read game
        // state through the static `GameManager::Instance`.
        eng.reset();
        eng = std::make_unique<engine::Engine>(engine::PlayerPrefs::InMemory(),
                                               std::make_unique<engine::FakeClock>());
        // The service goes in before the scene loads, so it is already there when the scene's
        // buttons start and look for one.
        app::InstallRewardedVideo(*eng, settings);
        scenes::RegisterAll(*eng);
        eng->LoadScene(scenes::kGamePlay);
        eng->Frame(kFrame);
    }
    void Run(double seconds) {
        // Rounds to the nearest frame, since the float division may land just under a whole
        // number: 2.9 s is 87 frames and 0.2 s is 6. Truncating could lose a frame and shift the
        // checks made close to a deadline.
        for (long i = std::lround(seconds / kFrame); i > 0; --i) eng->Frame(kFrame);
    }
    // The cast to a reference throws if some other service is installed, so a test cannot go on
    // against the wrong one.
    app::DesktopRewardedVideo& sdk() {
        return dynamic_cast<app::DesktopRewardedVideo&>(*Platform::Of(*eng).rewardedVideo);
    }
    RewardButton& Video(const char* name) { return *eng->Find(name, true)->GetComponent<RewardButton>(); }
    /// Every served button says a video is ready, or every one says none is.
    bool AllReady(bool ready) {
        // Both flags of each button must match, so a mixed state fails for either argument:
        // `AllReady(false)` is stricter than `!AllReady(true)`.
        for (RewardedVideoPlacement* p : sdk().served()) {
            const auto* video = dynamic_cast<const RewardButton*>(p);
            if (!video || video->rvLoaded != ready || video->myButton->interactable != ready) return false;
        }
        // With no buttons served the loop proves nothing, so the answer is false whichever state
        // was asked for.
        return !sdk().served().empty();
    }
    int Watched() { return RewardButton::VideosWatched(*eng); }
    void OpenShop() {
        ASSERT_TRUE(engine::ui::Press(*eng, "StoreGemsButton"));
        Run(0.5);
    }

    std::unique_ptr<engine::Engine> eng;
};

TEST_F(DesktopVideoTest, AVideoIsReadyAfterItsLoadPlaysFiveSecondsAndIsRewardedOnce) {
    Start({3.0, app::VideoPlayback::GameTime});
    // The level-up, gem and doubler buttons of the list and the three offers.
    EXPECT_EQ(sdk().served().size(), 6u);
    EXPECT_TRUE(AllReady(false));
    // `Start` has already run one frame, so this stops at 88 frames, about 2.93 s, just short of
    // the 3 s load. The next 0.2 s reaches about 3.13 s.
    Run(2.9);
    EXPECT_TRUE(AllReady(false));
    Run(0.2);
    EXPECT_TRUE(AllReady(true));

    OpenShop();
    ASSERT_TRUE(engine::ui::Press(*eng, "VideoGemsButton"));
    EXPECT_TRUE(sdk().playing());
    // The same bracketing around the five seconds of play: no reward after 4.9 s, one after 5.1 s.
    // The next video's 3 s load is then covered by the 3.1 s run below.
    Run(4.9);
    EXPECT_EQ(Watched(), 0);
    EXPECT_EQ(Managers::GameManager::Instance->totalDiamonds, 0);
    Run(0.2);
    EXPECT_EQ(Watched(), 1);
    EXPECT_EQ(Managers::GameManager::Instance->totalDiamonds, 30);
    EXPECT_TRUE(AllReady(false)) << "the next video loads";
    EXPECT_FALSE(engine::ui::Press(*eng, "VideoGemsButton"));
    Run(3.1);
    EXPECT_TRUE(AllReady(true));
    // Twice the length of a video, so a second reward for the same one would have time to show.
    Run(10);
    EXPECT_EQ(Watched(), 1) << "rewarded once per video";

    EXPECT_TRUE(eng->Find("PermanentEarningButton")) << "the doubler's offer came once a video was ready";
}

TEST_F(DesktopVideoTest, WithVideosNeverReadyNothingIsPressableAndAPressGrantsNothing) {
    Start({std::nullopt, app::VideoPlayback::GameTime});
    Run(60);
    EXPECT_TRUE(AllReady(false));
    EXPECT_FALSE(eng->Find("PermanentEarningButton")) << "the doubler's offer never comes";
    // A press that reaches a button without a video, as a stale tap would.
    Video("VideoGemsButton").WatchRewardedVideo();
    // Longer than a whole video, so playback wrongly started by the press would have ended and
    // paid by now.
    Run(10);
    EXPECT_FALSE(sdk().playing());
    EXPECT_EQ(Watched(), 0);
    EXPECT_EQ(Managers::GameManager::Instance->totalDiamonds, 0);
}

TEST_F(DesktopVideoTest, TheWindowsOverlayCountsDownThenItsCloseButtonGrantsTheReward) {
    Start({0.5, app::VideoPlayback::Overlay});
    Run(1);
    OpenShop();
    ASSERT_TRUE(engine::ui::Press(*eng, "VideoGemsButton"));
    Run(0.1);
    ASSERT_TRUE(eng->Find("RewardedVideoOverlay"));
    // 0.1 s has been played, so about 4.9 s are left and the countdown still shows a whole 5.
    EXPECT_EQ(eng->Find("RewardedVideoCountdown")->GetComponent<engine::Text>()->text, "5");
    EXPECT_EQ(engine::ui::HitTest(*eng, {540, 1760}),
              eng->Find("RewardedVideoScreen")->GetComponent<engine::Image>())
        << "the game below takes no taps";
    EXPECT_FALSE(engine::ui::Press(*eng, "RewardedVideoCloseButton"));
    // Brings playback to 4.9 s, where the close button still refuses a press; 0.2 s more takes it
    // past five seconds.
    Run(4.8);
    EXPECT_FALSE(engine::ui::Press(*eng, "RewardedVideoCloseButton"));
    Run(0.2);
    EXPECT_EQ(Watched(), 0) << "the reward waits for the close button";
    ASSERT_TRUE(engine::ui::Press(*eng, "RewardedVideoCloseButton"));
    EXPECT_EQ(Watched(), 1);
    EXPECT_EQ(Managers::GameManager::Instance->totalDiamonds, 30);
    Run(0.1);
    EXPECT_FALSE(eng->Find("RewardedVideoOverlay"));

    // A scene load while a video plays takes the overlay and the reward with it; the next video loads.
    Run(1);
    // The next video took 0.5 s to load, so it was ready within the second just run.
    ASSERT_TRUE(engine::ui::Press(*eng, "VideoGemsButton"));
    Run(1);
    eng->LoadScene(scenes::kGamePlay);
    // Ten seconds would have finished the interrupted video, so an unchanged count shows that its
    // reward is gone and not merely late. It also leaves ample time for the 0.5 s load.
    Run(10);
    EXPECT_EQ(Watched(), 1);
    EXPECT_TRUE(sdk().ready());
}

// ---- brannock sim -----------------------------------------------------------------------------------------

nlohmann::json Sim(const testutil::TempDir& dir, const std::string& args, int expectCode = 0) {
    const std::string cmd =
        std::string(BRANNOCK_BINARY) + " --data-dir " + dir.path().string() +
        " sim --start-scene GamePlayVivara --start-time 2026-12-22T10:00:00Z --policy greedy "
        "--report " +
        args + " 2>/dev/null";
    const testutil::ShellResult run = testutil::RunShell(cmd);
    EXPECT_EQ(run.code, expectCode) << cmd;
    // Without exceptions, output that is not JSON parses to a discarded value, which the callers
    // catch with `ASSERT_TRUE(r.is_object())`. Dropping stderr above keeps log text out of the
    // report.
    return nlohmann::json::parse(run.out, nullptr, false);
}

TEST(RewardsSim, WithoutTheNewOptionsNoVideoIsWatchedAndTheDoublerStaysOff) {
    testutil::TempDir dir("rewards-sim");
    const nlohmann::json r = Sim(dir, "--seconds 300");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["videosWatched"], 0);
    // Offers come 45 s apart after the first; a sixth would fall at 315 s, beyond this run.
    EXPECT_EQ(r["offersShown"], 5) << "at 90, 135, 180, 225 and 270 s";
    EXPECT_EQ(r["booster_permanent_state"], 0);
    EXPECT_EQ(r["earningDoublerRemaining"], 0);
    EXPECT_EQ(r["freeGemsRemaining"], 0);
    EXPECT_EQ(r["permanentEarningFactor"], 1.0);
    EXPECT_EQ(r["totalDiamonds"], 0);
}

TEST(RewardsSim, TheGreedyPlayerWatchesVideosClaimsGemsAndSpendsThem) {
    testutil::TempDir dir("rewards-sim");
    const nlohmann::json r = Sim(dir, "--seconds 400 --watch-videos --claim-gems --buy-boosters");
    ASSERT_TRUE(r.is_object());
    EXPECT_GT(r["videosWatched"].get<int>(), 10);
    EXPECT_GE(r["booster_permanent_state"].get<int>(), 1) << "the doubler was watched";
    std::ifstream log(dir / "brannock.log");
    std::stringstream text;
    text << log.rdbuf();
    EXPECT_NE(text.str().find("Current Booster Time"), std::string::npos) << "the gems bought a booster";
    EXPECT_NE(text.str().find("rewarded video: watched for LevelUpVideoButton"), std::string::npos);
    EXPECT_NE(text.str().find("rewarded video: watched for PermanentEarningButton"), std::string::npos);
    // Names are matched by their start: "Gem" directly after "watched for " cannot be the shop's
    // `VideoGemsButton`, so this line has to come from another button.
    EXPECT_NE(text.str().find("rewarded video: watched for Gem"), std::string::npos) << "and an offer's";
}

TEST(RewardsSim, VideosNeverReadyLeaveOnlyTheFreeGemsAndCountsAddUpOverRestarts) {
    testutil::TempDir dir("rewards-sim");
    nlohmann::json r = Sim(dir, "--seconds 130 --watch-videos --claim-gems --rv-ready never");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["videosWatched"], 0);
    EXPECT_EQ(r["booster_permanent_state"], 0);
    EXPECT_EQ(r["totalDiamonds"].get<int>() % 10, 0);
    EXPECT_GE(r["totalDiamonds"].get<int>(), 20) << "a claim at once and one a minute later";

    testutil::TempDir again("rewards-sim");
    r = Sim(again, "--seconds 300 --restart-every 100 --watch-videos");
    ASSERT_TRUE(r.is_object());
    // Two restarts split 300 s into three sessions of 100 s. Each reaches the offer at 90 s but
    // not the one at 135 s, and the report adds them up to 3.
    EXPECT_EQ(r["offersShown"], 3) << "every start is a new run, with its first offer at 90 s";
    EXPECT_GT(r["videosWatched"].get<int>(), 6);
    EXPECT_EQ(r["restarts"], 2);
}

TEST(RewardsSim, ABadVideoLoadTimeIsRefusedWithOneLine) {
    // A word, a negative number and a number that parses but is too large are each refused with
    // exit code 2 and a message naming the option.
    for (const char* bad : {"soon", "-1", "1e9", ""}) {
        SCOPED_TRACE(bad);
        const std::string cmd = std::string(BRANNOCK_BINARY) + " sim --rv-ready '" + bad + "' 2>&1";
        const testutil::ShellResult run = testutil::RunShell(cmd);
        EXPECT_EQ(run.code, 2) << run.out;
        EXPECT_NE(run.out.find("--rv-ready"), std::string::npos) << run.out;
    }
}

}  // namespace
