/*
 * Runs the economy manager in a headless engine and checks the prices, limits, gems and saves it
 * produces. Single-case tests start it through the fixture, while table-driven ones build a new
 * engine for each row, with an in-memory store of its own. The running manager is reached through
 * the static Instance. The boat counter, the log and the money event's subscribers are shared
 * across engines too, so rows that look at them reset them by hand. Frames are stepped by a fixed
 * time, which makes the delayed gem count-up repeatable.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "EconomyFixture.h"
#include "services/LoadingAnimation.h"
#include "workers/ParticleManager.h"

namespace economy_test {
namespace {

using Managers::GameManager;

class GameManagerTest : public EconomyFixture {};

// With an earning amount of 500 and level 1 at the start, the expected prices fit 500 * 1 * 30 /
// 11.3 for earning, 500 * 1 * 30 / 11.4 for speed and 500 * 1 * 60 / 11.4 for count. Earning
// therefore uses a divisor already reduced by 0.1, speed and count the one from before the
// purchase. The amount in the earning price is the old 500, not the new 520.
TEST_F(GameManagerTest, FirstPurchasesPriceTheNextLevelFromTheOldLevel) {
    const struct {
        const char* name;
        std::function<void(GameManager&)> buy;
        Money GameManager::*price;
        double nextPrice;
        // The price exactly as a 32-bit float multiplier gives it; computed in double it would be
        // 1327.4337179426154, 1315.7895177134972 and 2631.5790354269943.
        double exactPrice;
        const char* shown;
        std::function<void(GameManager&)> check;
    } cases[] = {
        {"earning", [](GameManager& gm) { gm.UpdateEmployeeEarning(); },
         &GameManager::currentEarningUpgradePrice, 1327.43, 1327.433705329895, "1.3K",
         [](GameManager& gm) {
             EXPECT_DOUBLE_EQ(Full(gm.currentEarningAmount), 520.0);
             EXPECT_DOUBLE_EQ(Full(gm.updatedRewardAmount), 520.0);
             EXPECT_EQ(gm.earningIndex, 2);
         }},
        {"speed", [](GameManager& gm) { gm.UpdateEmployeeSpeed(); }, &GameManager::currentSpeedUpgradePrice,
         1315.79, 1315.7894611358643, "1.3K",
         [](GameManager& gm) {
             EXPECT_FLOAT_EQ(gm.EmployeeSpeed(), 2.1f);
             EXPECT_FLOAT_EQ(gm.currentSpeed, 2.1f);
             EXPECT_EQ(gm.speedIndex, 2);
             EXPECT_FLOAT_EQ(gm.timeToUpdateSpeedFactor, 11.3f);
         }},
        {"count", [](GameManager& gm) { gm.UpdateEmployeeCount(); }, &GameManager::currentEmployeeCountPrice,
         2631.58, 2631.5789222717285, "2.6K",
         [](GameManager& gm) {
             EXPECT_EQ(gm.TotalEmployeesUnlocked(), 2);
             EXPECT_EQ(gm.countIndex, 2);
             EXPECT_EQ(CountingGameManager::boatsRequested,
                       2);  // the first start's boat and the new worker's
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine fresh(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
        // SetUp resets this counter once per test, not per row, so without this line the count row
        // would also see the boats of the rows before it.
        CountingGameManager::boatsRequested = 0;
        StartEconomy(fresh);
        GameManager& gm = *GameManager::Instance;
        gm.totalMoney = Money(10000.0);
        c.buy(gm);
        EXPECT_DOUBLE_EQ(Full(gm.totalMoney), 9500.0);
        // The rounded price tests the formula. The exact one below also fails if the multiplier is
        // computed in double, a difference of about 0.0001 or less that this check lets through.
        EXPECT_NEAR(Full(gm.*c.price), c.nextPrice, 0.005);
        EXPECT_DOUBLE_EQ(Full(gm.*c.price), c.exactPrice);
        EXPECT_EQ((gm.*c.price).ToString(), c.shown);
        c.check(gm);
    }
}

// The second price is 520 * 2 * 30 / 11.2 = 2785.71: amount and level as the first purchase left
// them, and the divisor reduced once more. The second purchase itself costs the 1327.43 that the
// first one set, so 8172.57 remains.
TEST_F(GameManagerTest, SecondEarningPurchaseUsesTheReducedDivisorAndRaisedLevel) {
    GameManager& gm = Start();
    gm.totalMoney = Money(10000.0);
    gm.UpdateEmployeeEarning();
    gm.UpdateEmployeeEarning();
    EXPECT_NEAR(Full(gm.totalMoney), 10000.0 - 500.0 - 1327.43, 0.005);
    EXPECT_NEAR(Full(gm.currentEarningUpgradePrice), 2785.71, 0.005);
    EXPECT_EQ(gm.currentEarningUpgradePrice.ToString(), "2.8K");
    EXPECT_DOUBLE_EQ(Full(gm.currentEarningAmount), 540.0);
    EXPECT_EQ(gm.earningIndex, 3);
}

// Speed starts at 2.0 and gains a tenth per purchase. Forty steps make 6.0 on paper, but the float
// sum stays just below it, so the limit lets one more through. Computing the speed in double, or
// from the level, could change the number of purchases sold.
TEST_F(GameManagerTest, SpeedUpgradeTakesFortyOnePurchasesInFloatSteps) {
    GameManager& gm = Start();
    gm.totalMoney = Money(1e30);
    for (int i = 1; i <= 40; ++i) gm.UpdateEmployeeSpeed();
    ASSERT_LT(gm.EmployeeSpeed(), 6.0f);
    ASSERT_FALSE(gm.isSpeedMax);

    gm.UpdateEmployeeSpeed();  // the 41st is still sold
    EXPECT_EQ(gm.speedIndex, 42);
    EXPECT_NEAR(gm.EmployeeSpeed(), 6.1f, 1e-4f);
    EXPECT_FALSE(gm.isSpeedMax) << "the purchase that passes the maximum does not set the flag";

    // The refused attempt is what raises the flag. It must take no money and leave the price and
    // the level alone.
    const Money before = gm.totalMoney;
    const Money priceBefore = gm.currentSpeedUpgradePrice;
    gm.UpdateEmployeeSpeed();
    EXPECT_TRUE(gm.isSpeedMax);
    EXPECT_EQ(gm.speedIndex, 42);
    EXPECT_DOUBLE_EQ(Full(gm.totalMoney), Full(before));
    EXPECT_DOUBLE_EQ(Full(gm.currentSpeedUpgradePrice), Full(priceBefore));
}

// One worker exists from the start, so seven purchases reach eight. The start and each purchase
// request one boat: 1 + 7 = 8.
TEST_F(GameManagerTest, WorkerCountStopsAtEightWorkers) {
    GameManager& gm = Start();
    gm.totalMoney = Money(1e30);
    for (int i = 1; i <= 6; ++i) gm.UpdateEmployeeCount();
    EXPECT_FALSE(gm.isEmployeeCountMax);
    gm.UpdateEmployeeCount();
    EXPECT_EQ(gm.TotalEmployeesUnlocked(), 8);
    EXPECT_TRUE(gm.isEmployeeCountMax) << "the purchase that unlocks the eighth worker sets the flag";
    EXPECT_EQ(CountingGameManager::boatsRequested, 8);

    const Money before = gm.totalMoney;
    // Clearing the flag shows that the limit rests on the worker count: the refused purchase sets
    // the flag again and charges nothing.
    gm.isEmployeeCountMax = false;
    gm.UpdateEmployeeCount();
    EXPECT_TRUE(gm.isEmployeeCountMax);
    EXPECT_EQ(gm.TotalEmployeesUnlocked(), 8);
    EXPECT_EQ(gm.countIndex, 8);
    EXPECT_EQ(CountingGameManager::boatsRequested, 8);
    EXPECT_DOUBLE_EQ(Full(gm.totalMoney), Full(before));
}

// The divisor falls from 11.4 by a tenth per purchase, so 94 steps reach 2.0; float rounding
// leaves it slightly under, hence the bounds 1.9999 and 2.0. Later purchases leave it alone. At
// that floor the multiplier is 30 / 2 = 15 for earning and speed, and 60 / 2 = 30 for count.
TEST_F(GameManagerTest, EachDivisorShrinksNinetyFourTimesThenHolds) {
    const struct {
        const char* name;
        std::function<void(GameManager&)> buy;
        float GameManager::*divisor;
        Money GameManager::*price;
        int GameManager::*level;
        double topMultiplier;
    } cases[] = {
        {"earning", [](GameManager& gm) { gm.UpdateEmployeeEarning(); },
         &GameManager::timeToUpdateEarningFactor, &GameManager::currentEarningUpgradePrice,
         &GameManager::earningIndex, 15.0},
        {"speed", [](GameManager& gm) { gm.UpdateEmployeeSpeed(); }, &GameManager::timeToUpdateSpeedFactor,
         &GameManager::currentSpeedUpgradePrice, &GameManager::speedIndex, 15.0},
        {"count", [](GameManager& gm) { gm.UpdateEmployeeCount(); }, &GameManager::timeToUpdateCountFactor,
         &GameManager::currentEmployeeCountPrice, &GameManager::countIndex, 30.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine fresh(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
        // Lift the caps so that only the divisor floor limits the run.
        StartEconomy(fresh, [](GameManager& gm) {
            gm.employeeMaxSpeed = 1e9f;
            gm.maxEmployees = 1000000;
        });
        GameManager& gm = *GameManager::Instance;
        int shrinks = 0;
        for (int i = 0; i < 150; ++i) {
            const float before = gm.*c.divisor;
            c.buy(gm);
            if (gm.*c.divisor < before) ++shrinks;
        }
        EXPECT_EQ(shrinks, 94);
        EXPECT_LT(gm.*c.divisor, 2.0f);
        EXPECT_GT(gm.*c.divisor, 1.9999f);

        // Both must be read before the purchase: the new price is built from the old amount and
        // level, while the purchase raises the level and, for earning, the amount as well.
        const double amount = Full(gm.currentEarningAmount);
        const int level = gm.*c.level;
        c.buy(gm);
        EXPECT_NEAR(Full(gm.*c.price) / (amount * level), c.topMultiplier, 1e-3);
    }
}

// Refused purchases and gem changes leave the money total as it was, so those rows expect no event
// at all.
TEST_F(GameManagerTest, MoneyEventFollowsEveryChangeOfTheTotalOnly) {
    const struct {
        const char* name;
        std::function<void(GameManager&)> configure;
        std::function<void(GameManager&)> act;
        int raised;
    } cases[] = {
        {"earning purchase", {}, [](GameManager& gm) { gm.UpdateEmployeeEarning(); }, 1},
        {"speed purchase", {}, [](GameManager& gm) { gm.UpdateEmployeeSpeed(); }, 1},
        {"count purchase", {}, [](GameManager& gm) { gm.UpdateEmployeeCount(); }, 1},
        {"block earning", {}, [](GameManager& gm) { gm.UpdateMoney(); }, 1},
        {"payout", {}, [](GameManager& gm) { gm.UpdateMoney(Money(5.0)); }, 1},
        {"speed at its maximum", [](GameManager& gm) { gm.employeeMaxSpeed = 2.0f; },
         [](GameManager& gm) { gm.UpdateEmployeeSpeed(); }, 0},
        {"count at its maximum", [](GameManager& gm) { gm.maxEmployees = 1; },
         [](GameManager& gm) { gm.UpdateEmployeeCount(); }, 0},
        {"gem gain", {}, [](GameManager& gm) { gm.UpdateDiamonds(10); }, 0},
        {"gem spend", {}, [](GameManager& gm) { gm.DetectDiamonds(5); }, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine fresh(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
        fresh.RegisterScene(kSceneName, [&c](engine::Scene& s) {
            s.Create("DataManager").AddComponent<DataManager>();
            auto& gm = s.Create("GameManager").AddComponent<CountingGameManager>();
            if (c.configure) c.configure(gm);
        });
        fresh.LoadScene(kSceneName);
        int raised = 0;
        // Subscribing after the load leaves out anything raised while the scene starts. The
        // callback refers to a local of this loop pass, so the list has to be cleared before the
        // pass ends.
        EventManagerScript::OnMoneyUpdated.Add(this, [&raised] { ++raised; });
        c.act(*GameManager::Instance);
        // 90 frames are 3 s, longer than the 0.75 s wait and 1.5 s count-up of a gem gain, so an
        // event raised late is still counted.
        for (int i = 0; i < 90; ++i) fresh.Frame(kFrame);
        EXPECT_EQ(raised, c.raised);
        EventManagerScript::OnMoneyUpdated.Clear();
    }
}

// The permanent factor applies to block earnings only: 520 * 1 first, then 520 * 2 = 1040. The
// payout of 1.5M is added as given, although the factor is still 2.
TEST_F(GameManagerTest, BlockEarningIsTheRewardTimesThePermanentFactor) {
    GameManager& gm = Start();
    gm.totalMoney = Money(500.0);
    gm.UpdateEmployeeEarning();  // earning amount 520, total back to zero
    ASSERT_DOUBLE_EQ(Full(gm.totalMoney), 0.0);
    gm.UpdateMoney();
    EXPECT_DOUBLE_EQ(Full(gm.totalMoney), 520.0);
    gm.permanentEarningFactor = 2.0f;
    gm.UpdateMoney();
    EXPECT_DOUBLE_EQ(Full(gm.totalMoney), 520.0 + 1040.0);
    gm.UpdateMoney(Money(1.5, MoneyPrefix::M));
    EXPECT_DOUBLE_EQ(Full(gm.totalMoney), 1560.0 + 1.5e6);
}

TEST_F(GameManagerTest, BoosterScalesTheBoughtSpeedUntilHidden) {
    GameManager& gm = Start();
    gm.totalMoney = Money(1e6);
    gm.UpdateBooster(3);
    EXPECT_TRUE(gm.isBoostEnable);
    EXPECT_FLOAT_EQ(gm.boostFactor, 3.0f);
    EXPECT_FLOAT_EQ(gm.currentSpeed, 6.0f);
    gm.UpdateEmployeeSpeed();
    EXPECT_FLOAT_EQ(gm.currentSpeed, 2.1f * 3.0f) << "a purchase during a boost keeps the boost";
    gm.HideBooster();
    EXPECT_FALSE(gm.isBoostEnable);
    EXPECT_FLOAT_EQ(gm.boostFactor, 1.0f);
    EXPECT_FLOAT_EQ(gm.currentSpeed, 2.1f);
    EXPECT_FLOAT_EQ(gm.EmployeeSpeed(), 2.1f);
}

// The true total changes at once; only ShownDiamonds() lags, with 0.75 s at the old count and then
// 1.5 s of counting. At 1.5 s, for example, the ideal count is 100 + 30 * 0.75 / 1.5 = 115.
TEST_F(GameManagerTest, GemGainCountsAtOnceWhileTheShownCountWaitsThenCountsUpEvenly) {
    GameManager& gm = Start();
    engine::SceneObject& flyIn = eng.CreateObject("GemFlyIn");
    // Starts hidden, so that finding it active later shows the gain switched it on.
    flyIn.SetActive(false);
    eng.CreateObject("ParticleManager").AddComponent<ParticleManager>().moveAbleGems = {&flyIn};
    gm.totalDiamonds = 100;
    gm.UpdateDiamonds(30);
    EXPECT_TRUE(flyIn.activeSelf()) << "the flying gems show at once";
    EXPECT_EQ(gm.totalDiamonds, 130);

    const double start = eng.time.time;
    int last = 100;
    while (eng.time.time - start < 3.0) {
        eng.Frame(kFrame);
        const double t = eng.time.time - start;
        const int shown = gm.ShownDiamonds();
        EXPECT_EQ(gm.totalDiamonds, 130) << "at " << t;
        // The tiny margins absorb rounding in the summed frame times. The later bound also grants
        // one whole frame, because the count moves only when a frame runs.
        if (t < 0.75 - 1e-6) {
            EXPECT_EQ(shown, 100) << "at " << t;
        } else if (t > 0.75 + 1.5 + kFrame + 1e-6) {
            EXPECT_EQ(shown, 130) << "at " << t;
        } else {
            // Linear count-up, allowing one frame of phase and the rounding to whole gems.
            const double ideal = 100.0 + 30.0 * (t - 0.75) / 1.5;
            // The rate is 20 gems per second, so one frame is worth 0.67 and rounding adds up to
            // 0.5: 1.17 together, just inside 1.2.
            EXPECT_NEAR(shown, ideal, 1.2) << "at " << t;
            EXPECT_GE(shown, last) << "at " << t;
        }
        last = shown;
    }
    EXPECT_EQ(gm.ShownDiamonds(), 130);
}

// From 100 gems, a gain of 30 at time 0, then something at `at` seconds: inside the 0.75 s wait, or inside
// the 1.5 s count-up that follows it.
TEST_F(GameManagerTest, NoGemIsLostOrMadeWhateverHappensDuringACountUp) {
    // How a row goes on after its action: the scene plays on, the application quits, or the
    // manager is disabled. The last two must have saved by the time the action returns.
    enum class Then { Plays, Quits, Disabled };
    const struct {
        const char* name;
        double at;
        std::function<void(engine::Engine&, GameManager&)> act;
        Then then;
        int total;
    } cases[] = {
        {"a second gain", 1.0, [](engine::Engine&, GameManager& gm) { gm.UpdateDiamonds(10); }, Then::Plays,
         140},
        {"a spend", 1.2, [](engine::Engine&, GameManager& gm) { gm.DetectDiamonds(10); }, Then::Plays, 120},
        {"a spend while waiting", 0.3, [](engine::Engine&, GameManager& gm) { gm.DetectDiamonds(10); },
         Then::Plays, 120},
        {"a quit while waiting", 0.5, [](engine::Engine& e, GameManager&) { e.SendQuit(); }, Then::Quits,
         130},
        {"a quit while counting", 1.2, [](engine::Engine& e, GameManager&) { e.SendQuit(); }, Then::Quits,
         130},
        {"a disable while waiting", 0.5, [](engine::Engine&, GameManager& gm) { gm.SetEnabled(false); },
         Then::Disabled, 130},
        {"a disable while counting", 1.2, [](engine::Engine&, GameManager& gm) { gm.SetEnabled(false); },
         Then::Disabled, 130},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine fresh(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
        StartEconomy(fresh);
        GameManager& gm = *GameManager::Instance;
        gm.totalDiamonds = 100;
        gm.UpdateDiamonds(30);
        // Rounded, not truncated: 1.2 s divided by the float frame time comes out slightly under
        // 36, and truncation would run only 35 frames.
        for (long i = std::lround(c.at / kFrame); i > 0; --i) fresh.Frame(kFrame);
        c.act(fresh, gm);
        // A quit at 1.2 s comes while about 109 gems are shown, yet the store must hold 130.
        if (c.then != Then::Plays) {
            EXPECT_EQ(fresh.prefs().GetInt("TotalDiamonds"), c.total) << "the save holds the whole gain";
        }
        if (c.then == Then::Quits) continue;  // the scene is gone
        // Four seconds outlast a full wait and count-up begun by the action. A disabled manager's
        // shown count has to arrive at the total as well.
        for (int i = 0; i < 120; ++i) fresh.Frame(kFrame);
        EXPECT_EQ(gm.totalDiamonds, c.total);
        EXPECT_EQ(gm.ShownDiamonds(), c.total) << "the shown count ends at the true one";
    }
}

// Callers have to check the balance themselves: the second spend takes 5 down to -10 without a
// clamp.
TEST_F(GameManagerTest, GemSpendIsImmediateAndUnchecked) {
    GameManager& gm = Start();
    gm.totalDiamonds = 20;
    gm.DetectDiamonds(15);
    EXPECT_EQ(gm.totalDiamonds, 5);
    gm.DetectDiamonds(15);
    EXPECT_EQ(gm.totalDiamonds, -10);
}

TEST_F(GameManagerTest, FirstFrameHidesTheLoadingOverlay) {
    // The overlay is made before the scene loads and has to survive the load, because its panel is
    // looked at afterwards.
    engine::SceneObject& overlay = eng.CreateObject("LoadingAnimation");
    engine::SceneObject& panel = eng.CreateObject("pnLoading", &overlay);
    overlay.AddComponent<LoadingAnimation>().pnLoading = &panel;
    ASSERT_EQ(LoadingAnimation::Instance.get(), overlay.GetComponent<LoadingAnimation>());
    Start();
    EXPECT_TRUE(panel.activeSelf()) << "the overlay covers the scene until the economy manager's first frame";
    RunFor(0.5f);
    EXPECT_FALSE(panel.activeSelf());
}

TEST_F(GameManagerTest, ApplicationMessagesSaveOnlyWhenLeaving) {
    const struct {
        const char* name;
        std::function<void(engine::Engine&)> send;
        bool saves;
        const char* line;
    } cases[] = {
        {"pause", [](engine::Engine& e) { e.SendPause(true); }, true, "Save Data On Pause"},
        {"resume", [](engine::Engine& e) { e.SendPause(false); }, false, nullptr},
        {"focus lost", [](engine::Engine& e) { e.SendFocus(false); }, true, "Save Data On Focus Lost"},
        {"focus regained", [](engine::Engine& e) { e.SendFocus(true); }, false, nullptr},
        {"quit", [](engine::Engine& e) { e.SendQuit(); }, true, nullptr},
        {"disable", [](engine::Engine&) { GameManager::Instance->SetEnabled(false); }, true,
         "Save Data On Disable"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine fresh(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
        StartEconomy(fresh);
        // Set in memory only, after the start, so 77 in the store proves that the message caused a
        // save and 0 that it did not.
        GameManager::Instance->totalDiamonds = 77;
        // Drops whatever the start logged, so that the counts below belong to the sent message
        // alone.
        engine::GetLog().Clear();
        c.send(fresh);
        EXPECT_EQ(fresh.prefs().GetInt("TotalDiamonds"), c.saves ? 77 : 0);
        if (c.line) {
            EXPECT_EQ(engine::GetLog().Count(c.line), 1u);
        }
        if (!c.saves) {
            EXPECT_EQ(engine::GetLog().Count("Save Data"), 0u);
        }
    }
}

// A manager's start requests a boat and its disabling saves. The copy must pass through the load
// without either, or its own fresh state would replace the real economy in the store.
TEST_F(GameManagerTest, ASecondManagerInTheSceneStaysInertAndGoes) {
    eng.RegisterScene(kSceneName, [](engine::Scene& s) {
        s.Create("DataManager").AddComponent<DataManager>();
        s.Create("GameManager").AddComponent<CountingGameManager>();
        s.Create("GameManager copy").AddComponent<CountingGameManager>();
    });
    eng.LoadScene(kSceneName);
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_EQ(GameManager::Instance->object().name(), "GameManager");
    EXPECT_EQ(eng.FindObjectsOfType<GameManager>(true).size(), 1u);
    EXPECT_EQ(CountingGameManager::boatsRequested, 1) << "the copy must not bring workers of its own";
    EXPECT_EQ(engine::GetLog().Count("Save Data On Disable"), 0u)
        << "the copy must not save over the economy";
}

// The order within the reload matters: the old manager has to save before the new one reads the
// store, and to give up Instance, or the new one would count as a copy. `first` must not be used
// after the second load, since its manager is destroyed; `old` is a handle that can still be asked
// about that.
TEST_F(GameManagerTest, ReloadingTheSceneHandsTheSlotToTheNewManagerWithTheSavedEconomy) {
    GameManager& first = Start();
    engine::Ref<GameManager> old = GameManager::Instance;
    first.totalMoney = Money(4321.0);
    first.totalDiamonds = 12;
    eng.LoadScene(kSceneName);  // the old manager saves on its way out
    EXPECT_TRUE(old.destroyed());
    ASSERT_TRUE(GameManager::Instance);
    GameManager& second = *GameManager::Instance;
    EXPECT_DOUBLE_EQ(Full(second.totalMoney), 4321.0);
    EXPECT_EQ(second.totalDiamonds, 12);
    // One boat for each of the two starts.
    EXPECT_EQ(CountingGameManager::boatsRequested, 2);
}

}  // namespace
}  // namespace economy_test
