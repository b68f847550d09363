// Welcome back: a resumed start after time away offers the money the workers earned meanwhile on the panel
// stack, keeps it in the save until it is collected, and pays it once. The real gameplay scene on a file
// store, started again and again with the wall clock moved in between.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "boosters/OfflineEarnings.h"
#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "services/Preferences.h"
#include "tests/common/TempDir.h"
#include "workers/ParticleManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr double kHour = 3600.0;
constexpr const char* kPanel = "WelcomeBackPanel";
constexpr const char* kPending = "PendingOfflineEarnings";

class WelcomeBackTest : public testing::Test {
  protected:
    testutil::TempDir dir{"welcome-back"};
    std::unique_ptr<engine::Engine> eng;
    // The wall clock; it stands still while a start runs, so each save's moment is exactly this.
    engine::DateTime now = engine::FakeClock().Now();

    void TearDown() override { eng.reset(); }

    /// A start of the gameplay scene at `now`, through its first frame (where the panel opens).
    void Start() {
        eng.reset();
        eng = std::make_unique<engine::Engine>(engine::PlayerPrefs::Open(dir.path()),
                                               std::make_unique<engine::FakeClock>(now));
        scenes::RegisterAll(*eng);
        eng->LoadScene(scenes::kGamePlay);
        eng->Frame(kFrame);
    }
    /// Quits (which saves) and notes the money the save holds.
    void Quit() {
        saved = Total();
        eng->SendQuit();
    }
    void Play(double seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) eng->Frame(kFrame);
    }
    double Total() { return Managers::GameManager::Instance->totalMoney.ToDouble(); }
    std::vector<std::string> Panels() { return GamePlayGui::Instance->openPanelNames(); }
    std::string Label(const char* name) { return eng->Find(name, true)->GetComponent<engine::Text>()->text; }
    const OfflineEarnings& Offline() { return *OfflineEarnings::Instance; }

    double saved = 0;
};

TEST_F(WelcomeBackTest, AQuitWithThePanelOpenLosesNothingAndCollectPaysOnce) {
    Start();
    Play(60);  // a first start builds a little
    Quit();
    ASSERT_GT(saved, 0.0);

    now = now.Plus(2 * kHour);
    Start();
    EXPECT_EQ(Panels(), std::vector<std::string>{kPanel});
    EXPECT_EQ(Label("WelcomeBackAwayText"), "You were away for 2h 00m");
    EXPECT_EQ(Label("WelcomeBackLimitText"), "");
    EXPECT_EQ(Label("WelcomeBackAmountText"), "900.0K") << "1800 blocks at 500";
    EXPECT_DOUBLE_EQ(Total(), saved) << "nothing is paid before it is collected";
    Quit();

    // Half a minute later the same money still waits, and this short absence adds nothing to it.
    now = now.Plus(30);
    Start();
    EXPECT_EQ(Panels(), std::vector<std::string>{kPanel});
    EXPECT_EQ(Label("WelcomeBackAwayText"), "Still waiting from your last visit");
    EXPECT_EQ(Label("WelcomeBackAmountText"), "900.0K");
    EXPECT_DOUBLE_EQ(Offline().offered().ToDouble(), 900000.0);
    EXPECT_DOUBLE_EQ(Total(), saved);

    ASSERT_TRUE(engine::ui::Press(*eng, "WelcomeBackCollectButton"));
    EXPECT_DOUBLE_EQ(Total(), saved + 900000.0);
    EXPECT_TRUE(Panels().empty());
    EXPECT_TRUE(ParticleManager::Instance->coinsParticles.front()->activeSelf()) << "the coins fly";
    EXPECT_FALSE(engine::ui::Press(*eng, "WelcomeBackCollectButton")) << "the panel is gone";
    OfflineEarnings::Instance->Collect();
    EXPECT_DOUBLE_EQ(Total(), saved + 900000.0) << "collected once";
    EXPECT_DOUBLE_EQ(Offline().collected().ToDouble(), 900000.0);
    const double collected = Total();
    Quit();
    EXPECT_DOUBLE_EQ(saved, collected);
    EXPECT_FALSE(eng->prefs().HasKey(kPending));

    now = now.Plus(30);
    Start();
    EXPECT_TRUE(Panels().empty());
    EXPECT_DOUBLE_EQ(Total(), collected);
}

TEST_F(WelcomeBackTest, AClockSetBackCountsAsNoTimeAwayAndTheNextAbsenceCountsFromTheLatestSave) {
    Start();
    Quit();

    now = now.Plus(-kHour);
    Start();
    EXPECT_TRUE(Panels().empty());
    EXPECT_DOUBLE_EQ(Offline().offer().awaySeconds, 0.0);
    EXPECT_DOUBLE_EQ(Offline().offered().ToDouble(), 0.0);
    Quit();

    now = now.Plus(2 * kHour);
    Start();
    EXPECT_DOUBLE_EQ(Offline().offer().awaySeconds, 2 * kHour);
    EXPECT_EQ(Panels(), std::vector<std::string>{kPanel});
    ASSERT_TRUE(engine::ui::Press(*eng, "WelcomeBackCollectButton"));
    Quit();

    // Twelve hours away earn the ten-hour cap; with offline earning switched off, nothing.
    now = now.Plus(12 * kHour);
    Start();
    EXPECT_TRUE(Offline().offer().capped);
    EXPECT_EQ(Label("WelcomeBackLimitText"), "Your workers earn for up to 10 hours away");
    EXPECT_EQ(Label("WelcomeBackAmountText"), "4.5M");
    ASSERT_TRUE(engine::ui::Press(*eng, "WelcomeBackCollectButton"));
    Preferences::Instance().is_offline_earning_active = 0;
    Preferences::Instance().Save();
    Quit();

    now = now.Plus(12 * kHour);
    Start();
    EXPECT_TRUE(Panels().empty());
    EXPECT_DOUBLE_EQ(Offline().offered().ToDouble(), 0.0);
}

}  // namespace
