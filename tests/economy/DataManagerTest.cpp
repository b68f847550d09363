/*
 * Checks how the economy goes from the key-value store into a GameManager and back. Tests write
 * entries straight into a PlayerPrefs, load a scene holding a DataManager and a GameManager, then
 * compare fields, stored text, log lines and the boats asked for. The IsFirstTimeStart entry picks
 * the path: 1 restores the save, while 0 or no entry starts a new economy. Tests that loop over
 * cases build an engine per case and reset the boat counter and the log by hand, since both
 * outlive an engine. The static DataManager calls work on the store of the engine created last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "EconomyFixture.h"
#include "scenes/GameScenes.h"
#include "tests/common/TempDir.h"

namespace economy_test {
namespace {

using Managers::GameManager;

// Entries that must exist after a first start, in memory and on disk. The last six names are a
// prefix joined to the argument of the accessor, so "TimeToUpgrade" plus "timeToUpdateSpeedFactor"
// gives the doubled wording. These spellings are the save format: changing one makes existing
// saves lose that entry.
const std::vector<std::string> kEconomyKeys = {
    "DefaultMoney__",
    "TotalMoney",
    "TotalDiamonds",
    "IsFirstTimeStart",
    "EmployeeEarningUpgradeAmount",
    "EmployeeSpeedUpgradeAmount",
    "EmployeeCountUpgradeAmount",
    "EmployeeCurrentEarningAmount",
    "TotalEmployeesUnlocked",
    "EmployeeCurrentSpeed",
    "IsEarningBoostEnable",
    "IsBoostEnable",
    "MultiplyFactorSpeedIndex",
    "MultiplyFactorCountIndex",
    "MultiplyFactorEarningIndex",
    "TimeToUpgradetimeToUpdateCountFactor",
    "TimeToUpgradetimeToUpdateEarningFactor",
    "TimeToUpgradetimeToUpdateSpeedFactor",
};

// Sets the two fields directly so that the pair is stored just as given. 0.5 with K stays 0.5 K in
// the text, which the normalising case depends on.
std::string Json(double value, MoneyPrefix prefix) {
    Money m;
    m.value = value;
    m.moneyPrefix = prefix;
    return m.ToJson();
}

// A complete saved economy that differs from every default.
void StoreCompleteSave(engine::PlayerPrefs& p) {
    // Makes the next start a resumed one. With 0 here the rest of the economy would be saved over.
    p.SetInt("IsFirstTimeStart", 1);
    // The five amounts all differ, so a field loaded from the wrong key shows up. K stands for a
    // factor of 1000: 12.5 K must load as 12500.
    p.SetString("TotalMoney", Json(12.5, MoneyPrefix::K));
    p.SetString("EmployeeCurrentEarningAmount", Json(560, MoneyPrefix::EMPTY));
    p.SetString("EmployeeEarningUpgradeAmount", Json(2.5, MoneyPrefix::K));
    p.SetString("EmployeeCountUpgradeAmount", Json(3.5, MoneyPrefix::K));
    p.SetString("EmployeeSpeedUpgradeAmount", Json(4.5, MoneyPrefix::K));
    // Agrees with the count level of 3 below, so this save alone cannot show which of the two
    // decides the number of workers. A case in ResumedStartCases sets them to 4 and 7 to tell them
    // apart.
    p.SetInt("TotalEmployeesUnlocked", 3);
    p.SetFloat("EmployeeCurrentSpeed", 2.5f);
    p.SetInt("MultiplyFactorSpeedIndex", 6);
    p.SetInt("MultiplyFactorCountIndex", 3);
    p.SetInt("MultiplyFactorEarningIndex", 4);
    // Three different values, none of them the default 11.4, so neither a swap nor a silent
    // fallback can pass.
    p.SetFloat("TimeToUpgradetimeToUpdateCountFactor", 11.2f);
    p.SetFloat("TimeToUpgradetimeToUpdateEarningFactor", 11.1f);
    p.SetFloat("TimeToUpgradetimeToUpdateSpeedFactor", 10.9f);
    p.SetInt("TotalDiamonds", 42);
    p.SetInt("IsEarningBoostEnable", 1);
    p.SetInt("IsBoostEnable", 0);
}

class DataManagerTest : public EconomyFixture {
  protected:
    // Fills the fixture's own store. Tests that create a separate engine must call
    // StoreCompleteSave on that engine's prefs instead.
    void StoreSavedEconomy() { StoreCompleteSave(prefs()); }
};

TEST_F(DataManagerTest, AbsentEntriesReadAsTheirDefaults) {
    // From here the static accessors read and write this engine's empty store and not the
    // fixture's. The last check of the test confirms it by finding the written level in
    // fresh.prefs().
    engine::Engine fresh(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    EXPECT_FALSE(DataManager::TotalMoney().has_value()) << "no fallback text yet";
    EXPECT_FALSE(DataManager::EmployeeEarningUpgradeAmount().has_value());
    EXPECT_EQ(DataManager::IsFirstTimeStart(), 0);
    EXPECT_EQ(DataManager::TotalEmployeesUnlocked(), 0);
    // An empty result, not a number, lets the caller keep the speed it already has.
    EXPECT_FALSE(DataManager::EmployeeCurrentSpeed(2.0f, 6.2f).has_value()) << "the starting speed stays";
    // Levels count from 1, so a missing level is 1 and not the 0 that a missing integer usually
    // gives.
    EXPECT_EQ(DataManager::MultiplyFactor("SpeedIndex"), 1);
    EXPECT_EQ(DataManager::TimeToUpgrade("timeToUpdateSpeedFactor"), 11.4f);
    // Has to come after the check for an empty total above and before the one below, because
    // writing this entry is what gives the total something to fall back to.
    DataManager::DefaultMoney(Money());
    ASSERT_TRUE(DataManager::TotalMoney().has_value()) << "the total falls back to the zero amount";
    EXPECT_EQ(DataManager::TotalMoney()->ToDouble(), 0.0);
    // The accessors are overloaded: with no amount they read, with an amount they store. A stored
    // total wins over the fallback.
    DataManager::TotalMoney(Money(7.0));
    EXPECT_EQ(DataManager::TotalMoney()->ToDouble(), 7.0);
    DataManager::MultiplyFactor("CountIndex", 5);
    EXPECT_EQ(fresh.prefs().GetInt("MultiplyFactorCountIndex"), 5);
}

TEST_F(DataManagerTest, FirstStartOnAnEmptyStoreSavesTheWholeEconomy) {
    GameManager& gm = Start();
    for (const auto& key : kEconomyKeys) EXPECT_TRUE(prefs().HasKey(key)) << key;
    EXPECT_EQ(prefs().GetInt("IsFirstTimeStart"), 1);
    // Compares the stored text and not the parsed amount, so a change in how Money is written
    // fails here too.
    for (const char* key : {"EmployeeEarningUpgradeAmount", "EmployeeSpeedUpgradeAmount",
                            "EmployeeCountUpgradeAmount", "EmployeeCurrentEarningAmount"})
        EXPECT_EQ(prefs().GetString(key), Json(500, MoneyPrefix::EMPTY)) << key;
    EXPECT_EQ(prefs().GetString("TotalMoney"), Money().ToJson());
    EXPECT_EQ(prefs().GetInt("TotalEmployeesUnlocked"), 1);
    EXPECT_EQ(prefs().GetFloat("EmployeeCurrentSpeed"), 2.0f);
    EXPECT_EQ(prefs().GetFloat("TimeToUpgradetimeToUpdateEarningFactor"), 11.4f);
    EXPECT_EQ(gm.totalMoney.ToString(), "0");
    EXPECT_EQ(gm.currentEarningUpgradePrice.ToString(), "500");
    EXPECT_EQ(gm.speedIndex, 1);
    EXPECT_EQ(gm.countIndex, 1);
    EXPECT_EQ(gm.earningIndex, 1);
    // One boat is requested for each unlocked worker, and a new economy has one.
    EXPECT_EQ(CountingGameManager::boatsRequested, 1);
    EXPECT_DOUBLE_EQ(gm.updatedRewardAmount.ToDouble(), 500.0);
}

TEST_F(DataManagerTest, NewWorldStartsFreshButKeepsTheGems) {
    StoreSavedEconomy();
    // The store is full of old entries, yet this flag alone makes the start a new one. Whether the
    // store is empty plays no part.
    prefs().SetInt("IsFirstTimeStart", 0);
    // Gems are the one part of the economy expected to outlive the change of world. 50 differs
    // from both the default 0 and the 42 of the complete save.
    prefs().SetInt("TotalDiamonds", 50);
    GameManager& gm = Start();
    EXPECT_EQ(gm.totalDiamonds, 50);
    EXPECT_EQ(gm.countIndex, 1);
    // The save holds 1 for this flag, so false proves it was reset and not loaded.
    EXPECT_FALSE(gm.isEarningBoostEnable);
    EXPECT_EQ(prefs().GetString("TotalMoney"), Money().ToJson()) << "the old world's money is saved over";
    EXPECT_EQ(prefs().GetInt("MultiplyFactorSpeedIndex"), 1);
    EXPECT_EQ(prefs().GetInt("IsFirstTimeStart"), 1);
}

TEST_F(DataManagerTest, ResumedStartRestoresEverySavedField) {
    StoreSavedEconomy();
    GameManager& gm = Start();
    EXPECT_DOUBLE_EQ(gm.totalMoney.ToDouble(), 12500.0);
    EXPECT_DOUBLE_EQ(gm.currentEarningAmount.ToDouble(), 560.0);
    // The reward follows the restored earning amount, and stays at 560 although the earning boost
    // is loaded as on.
    EXPECT_DOUBLE_EQ(gm.updatedRewardAmount.ToDouble(), 560.0);
    EXPECT_DOUBLE_EQ(gm.currentEarningUpgradePrice.ToDouble(), 2500.0);
    EXPECT_DOUBLE_EQ(gm.currentEmployeeCountPrice.ToDouble(), 3500.0);
    EXPECT_DOUBLE_EQ(gm.currentSpeedUpgradePrice.ToDouble(), 4500.0);
    // The speed is held in two places, and a load must set both.
    EXPECT_EQ(gm.EmployeeSpeed(), 2.5f);
    EXPECT_EQ(gm.currentSpeed, 2.5f);
    EXPECT_EQ(gm.speedIndex, 6);
    EXPECT_EQ(gm.countIndex, 3);
    EXPECT_EQ(gm.earningIndex, 4);
    EXPECT_EQ(gm.timeToUpdateCountFactor, 11.2f);
    EXPECT_EQ(gm.timeToUpdateEarningFactor, 11.1f);
    EXPECT_EQ(gm.timeToUpdateSpeedFactor, 10.9f);
    EXPECT_EQ(gm.totalDiamonds, 42);
    EXPECT_TRUE(gm.isEarningBoostEnable);
    EXPECT_FALSE(gm.isBoostEnable);
    EXPECT_EQ(gm.TotalEmployeesUnlocked(), 3);
    EXPECT_EQ(CountingGameManager::boatsRequested, 3);
    // A healthy save must load without any message from GetData, which is where a lost amount
    // would be reported.
    EXPECT_EQ(engine::GetLog().Count("GetData"), 0u);
}

// Each case changes a few entries of a complete save, loads the scene and checks the manager. What
// a case does not touch keeps its value from StoreCompleteSave.
TEST_F(DataManagerTest, ResumedStartCases) {
    const struct {
        const char* name;
        std::function<void(engine::PlayerPrefs&)> store;
        std::function<void(const GameManager&)> check;
    } cases[] = {
        {"the count level decides the unlocked workers",
         [](engine::PlayerPrefs& p) {
             // The two numbers disagree on purpose: 4 workers and 4 boats show that the level wins
             // over the stored 7.
             p.SetInt("MultiplyFactorCountIndex", 4);
             p.SetInt("TotalEmployeesUnlocked", 7);
         },
         [](const GameManager& gm) {
             EXPECT_EQ(gm.TotalEmployeesUnlocked(), 4);
             EXPECT_EQ(CountingGameManager::boatsRequested, 4);
             EXPECT_FALSE(gm.isEmployeeCountMax);
         }},
        {"count level 5 brings five boats",
         [](engine::PlayerPrefs& p) { p.SetInt("MultiplyFactorCountIndex", 5); },
         [](const GameManager& gm) {
             EXPECT_EQ(CountingGameManager::boatsRequested, 5);
             EXPECT_FALSE(gm.isEmployeeCountMax);
         }},
        {"count level 8 is the maximum",
         [](engine::PlayerPrefs& p) { p.SetInt("MultiplyFactorCountIndex", 8); },
         [](const GameManager& gm) { EXPECT_TRUE(gm.isEmployeeCountMax); }},
        {"no count level means one worker",
         [](engine::PlayerPrefs& p) { p.DeleteKey("MultiplyFactorCountIndex"); },
         [](const GameManager& gm) {
             // The save still says 3 unlocked workers, but a missing level reads as 1 and the
             // level decides.
             EXPECT_EQ(gm.TotalEmployeesUnlocked(), 1);
             EXPECT_EQ(CountingGameManager::boatsRequested, 1);
         }},
        {"a saved speed at the maximum",
         [](engine::PlayerPrefs& p) { p.SetFloat("EmployeeCurrentSpeed", 6.0f); },
         [](const GameManager& gm) { EXPECT_TRUE(gm.isSpeedMax); }},
        {"prices are normalised, the total is not",
         [](engine::PlayerPrefs& p) {
             p.SetString("EmployeeSpeedUpgradeAmount", Json(0.5, MoneyPrefix::K));
             p.SetString("TotalMoney", Json(0.5, MoneyPrefix::K));
         },
         [](const GameManager& gm) {
             // 0.5 K is turned into 500 with no prefix. The total below keeps 0.5 and K as
             // separate fields, so code that reads its value without the prefix would see half a
             // unit and not 500.
             EXPECT_EQ(gm.currentSpeedUpgradePrice.value, 500.0);
             EXPECT_EQ(gm.currentSpeedUpgradePrice.moneyPrefix, MoneyPrefix::EMPTY);
             EXPECT_EQ(gm.totalMoney.value, 0.5);
             EXPECT_EQ(gm.totalMoney.moneyPrefix, MoneyPrefix::K);
         }},
        {"flags are true only when exactly 1",
         [](engine::PlayerPrefs& p) {
             // 2 would count as true in a plain nonzero test, so this catches a loader that stops
             // comparing with 1.
             p.SetInt("IsEarningBoostEnable", 2);
             p.SetInt("IsBoostEnable", 1);
         },
         [](const GameManager& gm) {
             EXPECT_FALSE(gm.isEarningBoostEnable);
             EXPECT_TRUE(gm.isBoostEnable);
         }},
        {"the ends of play load as they are",
         [](engine::PlayerPrefs& p) {
             // Forty-one speed purchases, and a divisor after its 94 steps.
             float speed = 2.0f;
             // Adding step by step keeps the rounding that builds up in a float, which writing
             // 6.1f would not. The result is about 6.1, above the 6.0 that already counts as
             // maximum, and must load without being cut back.
             for (int i = 0; i < 41; ++i) speed += 0.1f;
             p.SetFloat("EmployeeCurrentSpeed", speed);
             // 94 steps of 0.1 take 11.4 to 2.0 on paper, but float rounding leaves the result
             // slightly under 2.0. A range check with 2.0 as its hard lower limit would throw away
             // a divisor reached by normal play.
             float divisor = 11.4f;
             while (divisor > 2.0f) divisor -= 0.1f;
             p.SetFloat("TimeToUpgradetimeToUpdateEarningFactor", divisor);
             p.SetInt("MultiplyFactorEarningIndex", DataManager::kMaxLevel);
             p.SetString("TotalMoney", Money::Largest().ToJson());
             p.SetString("EmployeeCountUpgradeAmount", Money::Largest().ToJson());
             p.SetInt("TotalDiamonds", std::numeric_limits<int32_t>::max());
         },
         [](const GameManager& gm) {
             EXPECT_GT(gm.EmployeeSpeed(), 6.0f);
             EXPECT_TRUE(gm.isSpeedMax);
             EXPECT_LT(gm.timeToUpdateEarningFactor, 2.0f);
             EXPECT_EQ(gm.earningIndex, DataManager::kMaxLevel);
             EXPECT_EQ(gm.totalMoney.ToDouble(), Money::kLargestAmount);
             EXPECT_EQ(gm.currentEmployeeCountPrice.ToDouble(), Money::kLargestAmount);
             EXPECT_EQ(gm.totalDiamonds, std::numeric_limits<int32_t>::max());
             // Values at the very edge of their ranges must load without a rejection. This guards
             // against limits that are too tight, while
             // ANumberOutsideItsRangeReadsAsTheDefaultWithOneLine covers limits that are too
             // loose.
             EXPECT_EQ(engine::GetLog().Count("rejected"), 0u);
         }},
        {"a missing total reads as the zero fallback",
         [](engine::PlayerPrefs& p) { p.DeleteKey("TotalMoney"); },
         [](const GameManager& gm) { EXPECT_EQ(gm.totalMoney.ToDouble(), 0.0); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Engine fresh(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
        // A static counter, so without this the boats of the previous case would be added to this
        // one.
        CountingGameManager::boatsRequested = 0;
        engine::GetLog().Clear();
        // The complete save goes in first and the case's changes second. The other way round would
        // overwrite them.
        StoreCompleteSave(fresh.prefs());
        c.store(fresh.prefs());
        fresh.RegisterScene(kSceneName, [](engine::Scene& s) {
            // Created before the GameManager so that the fallback amount is in place when the
            // total is read. The missing-total case needs this order.
            s.Create("DataManager").AddComponent<DataManager>();
            s.Create("GameManager").AddComponent<CountingGameManager>();
        });
        fresh.LoadScene(kSceneName);
        // Instance belongs to the scene of the engine made in this pass, so the check has to run
        // before that engine goes out of scope.
        c.check(*GameManager::Instance);
        EXPECT_EQ(engine::GetLog().Count("GetData"), 0u);
    }
}

// Crosses four kinds of damage with five amounts, less one skipped pair: 19 loads. Each must lose
// only the damaged amount, log one error that names its key, and leave the store alone until a
// save.
TEST_F(DataManagerTest, ALostAmountTakesItsDefaultAndTheRestOfTheSaveIsKept) {
    const struct {
        const char* key;
        // A pointer to member, so the same loop can read the damaged field here and later compare
        // it with the fields in the saved list.
        Money GameManager::*field;
        double fallback;
    } cases[] = {
        {"TotalMoney", &GameManager::totalMoney, 0.0},
        {"EmployeeCurrentEarningAmount", &GameManager::currentEarningAmount, 500.0},
        {"EmployeeEarningUpgradeAmount", &GameManager::currentEarningUpgradePrice, 500.0},
        {"EmployeeCountUpgradeAmount", &GameManager::currentEmployeeCountPrice, 500.0},
        {"EmployeeSpeedUpgradeAmount", &GameManager::currentSpeedUpgradePrice, 500.0},
    };
    // The kinds are no entry, JSON cut off after the key, a negative amount, and 5000 with the MAX
    // prefix, which parses but exceeds the limit.
    const struct {
        const char* name;
        std::function<void(engine::PlayerPrefs&, const char*)> damage;
    } damages[] = {
        {"absent", [](engine::PlayerPrefs& p, const char* key) { p.DeleteKey(key); }},
        {"unreadable", [](engine::PlayerPrefs& p, const char* key) { p.SetString(key, "{\"value\":"); }},
        {"negative", [](engine::PlayerPrefs& p, const char* key) { p.SetString(key, Money(-5.0).ToJson()); }},
        {"beyond the largest amount",
         [](engine::PlayerPrefs& p, const char* key) { p.SetString(key, Json(5000.0, MoneyPrefix::MAX)); }},
    };
    for (const auto& d : damages)
        for (const auto& c : cases) {
            // The total's absence is covered by the fallback text; only its unreadable form is a loss.
            if (std::string(c.key) == "TotalMoney" && std::string(d.name) == "absent") continue;
            SCOPED_TRACE(std::string(d.name) + " " + c.key);
            engine::Engine fresh(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
            engine::GetLog().Clear();
            CountingGameManager::boatsRequested = 0;
            struct Saved {
                const char* key;
                Money GameManager::*field;
                double value;
            } const saved[] = {
                {"TotalMoney", &GameManager::totalMoney, 12500.0},
                {"EmployeeCurrentEarningAmount", &GameManager::currentEarningAmount, 560.0},
                {"EmployeeEarningUpgradeAmount", &GameManager::currentEarningUpgradePrice, 2500.0},
                {"EmployeeCountUpgradeAmount", &GameManager::currentEmployeeCountPrice, 3500.0},
                {"EmployeeSpeedUpgradeAmount", &GameManager::currentSpeedUpgradePrice, 4500.0},
            };
            auto& p = fresh.prefs();
            p.SetInt("IsFirstTimeStart", 1);
            // All five amounts are written intact first, so the one damaged below is the only one
            // that can be reported.
            for (const auto& s : saved) p.SetString(s.key, Money(s.value).ToJson());
            // The speed, the divisors and the other levels are not stored at all. The single error
            // expected below therefore also shows that a missing number takes its default without
            // an error.
            p.SetInt("MultiplyFactorCountIndex", 3);
            p.SetInt("TotalDiamonds", 42);
            d.damage(p, c.key);
            // Taken after the damage, with a marker for a missing key, so that one comparison
            // after the load covers both a deleted and an altered entry.
            const std::string damagedText = p.GetString(c.key, "<absent>");
            fresh.RegisterScene(kSceneName, [](engine::Scene& s) {
                s.Create("DataManager").AddComponent<DataManager>();
                s.Create("GameManager").AddComponent<CountingGameManager>();
            });
            fresh.LoadScene(kSceneName);
            GameManager& gm = *GameManager::Instance;

            EXPECT_DOUBLE_EQ((gm.*c.field).ToDouble(), c.fallback);
            const auto& lines = engine::GetLog().Lines();
            int errors = 0;
            for (const auto& line : lines)
                if (line.level == engine::LogLevel::Error) {
                    ++errors;
                    // Runs for every error line, so an error about some other entry fails even if
                    // the total happens to be one.
                    EXPECT_NE(line.text.find(c.key), std::string::npos) << line.text;
                }
            EXPECT_EQ(errors, 1);
            for (const auto& s : saved)
                if (s.field != c.field) {
                    EXPECT_DOUBLE_EQ((gm.*s.field).ToDouble(), s.value) << s.key;
                }
            EXPECT_EQ(gm.countIndex, 3);
            EXPECT_EQ(gm.totalDiamonds, 42);
            EXPECT_EQ(CountingGameManager::boatsRequested, 3);
            EXPECT_EQ(p.GetString(c.key, "<absent>"), damagedText)
                << "nothing is rewritten before the next save";

            gm.SaveData();
            // A total that cannot be read becomes -1 here, which no valid total can equal, so the
            // check fails instead of dereferencing an empty result.
            EXPECT_DOUBLE_EQ(DataManager::TotalMoney().value_or(Money(-1.0)).ToDouble(), Full(gm.totalMoney));
            EXPECT_TRUE(Money::FromJson(p.GetString(c.key)).has_value()) << "the next save repairs the entry";
        }
}

// Each case puts one bad number into an otherwise complete save. The number takes its default, one
// line is logged, and nothing else is lost.
TEST_F(DataManagerTest, ANumberOutsideItsRangeReadsAsTheDefaultWithOneLine) {
    const struct {
        const char* key;
        std::function<void(engine::PlayerPrefs&, const char*)> store;
        std::function<void(const GameManager&)> check;
    } cases[] = {
        {"MultiplyFactorCountIndex", [](engine::PlayerPrefs& p, const char* k) { p.SetInt(k, 9); },
         [](const GameManager& gm) {
             // 9 is one past the highest count level of 8. It falls back to 1 and is not cut down
             // to 8, so the player gets one boat.
             EXPECT_EQ(gm.countIndex, 1);
             EXPECT_EQ(CountingGameManager::boatsRequested, 1);
         }},
        {"MultiplyFactorSpeedIndex",
         [](engine::PlayerPrefs& p, const char* k) { p.SetInt(k, std::numeric_limits<int32_t>::max()); },
         [](const GameManager& gm) { EXPECT_EQ(gm.speedIndex, 1); }},
        {"MultiplyFactorEarningIndex", [](engine::PlayerPrefs& p, const char* k) { p.SetInt(k, 0); },
         [](const GameManager& gm) { EXPECT_EQ(gm.earningIndex, 1); }},
        {"EmployeeCurrentSpeed", [](engine::PlayerPrefs& p, const char* k) { p.SetFloat(k, std::nanf("")); },
         [](const GameManager& gm) {
             // NaN makes every ordered comparison false, so a check written as "below the minimum
             // or above the maximum" would let it through.
             EXPECT_EQ(gm.EmployeeSpeed(), 2.0f);
             EXPECT_EQ(gm.currentSpeed, 2.0f);
         }},
        {"TimeToUpgradetimeToUpdateSpeedFactor",
         [](engine::PlayerPrefs& p, const char* k) {
             // The smallest positive float passes a test for being above zero, but dividing even 1
             // by it overflows a float. The divisor needs a real lower limit.
             p.SetFloat(k, std::numeric_limits<float>::denorm_min());
         },
         [](const GameManager& gm) { EXPECT_EQ(gm.timeToUpdateSpeedFactor, 11.4f); }},
        {"TotalDiamonds", [](engine::PlayerPrefs& p, const char* k) { p.SetInt(k, -5); },
         [](const GameManager& gm) { EXPECT_EQ(gm.totalDiamonds, 0); }},
        {"TotalEmployeesUnlocked", [](engine::PlayerPrefs& p, const char* k) { p.SetString(k, "3"); },
         [](const GameManager& gm) {
             // Here the fault is the type: text under a key that is read as an integer. It is
             // logged as rejected, and the 3 comes from the count level in the complete save.
             EXPECT_EQ(gm.TotalEmployeesUnlocked(), 3) << "the count level decides";
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        engine::Engine fresh(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
        CountingGameManager::boatsRequested = 0;
        engine::GetLog().Clear();
        StoreCompleteSave(fresh.prefs());
        c.store(fresh.prefs(), c.key);
        fresh.RegisterScene(kSceneName, [](engine::Scene& s) {
            s.Create("DataManager").AddComponent<DataManager>();
            s.Create("GameManager").AddComponent<CountingGameManager>();
        });
        fresh.LoadScene(kSceneName);
        c.check(*GameManager::Instance);
        // Together with the next line: one rejection in all, and one line that names this key, so
        // the message tells which entry was bad.
        EXPECT_EQ(engine::GetLog().Count("rejected"), 1u);
        EXPECT_EQ(engine::GetLog().Count(c.key), 1u);
        EXPECT_DOUBLE_EQ(GameManager::Instance->totalMoney.ToDouble(), 12500.0)
            << "the rest of the save loads";
    }
}

TEST_F(DataManagerTest, ASaveNeverWritesAnAmountThatIsNotANumber) {
    GameManager& gm = Start();
    gm.totalMoney = Money(1234.0);
    gm.SaveData();
    // The last good text, 1234, which the failed save further down must leave in place.
    const std::string saved = prefs().GetString("TotalMoney");
    engine::GetLog().Clear();
    // Arithmetic cannot give one any more, but the fields are open to every part of the game.
    gm.totalMoney.value = std::nan("");
    // An infinite price next to the NaN total, so both kinds of unusable number are covered. Its
    // stored entry is still the starting 500.
    gm.currentSpeedUpgradePrice = Money(std::numeric_limits<double>::infinity());
    gm.SaveData();
    EXPECT_EQ(prefs().GetString("TotalMoney"), saved);
    EXPECT_EQ(prefs().GetString("EmployeeSpeedUpgradeAmount"), Money(500.0).ToJson());
    // One line for each refused amount. The other three amounts are still valid and cause no
    // message.
    EXPECT_EQ(engine::GetLog().Count("not saving"), 2u);
}

TEST_F(DataManagerTest, LevelsStopAtTheHighestASaveMayHold) {
    GameManager& gm = Start();
    // Enough money for any price at this level, so lack of funds cannot be what stops the
    // purchase.
    gm.totalMoney = Money(1e30);
    gm.earningIndex = DataManager::kMaxLevel;
    gm.UpdateEmployeeEarning();
    EXPECT_EQ(gm.earningIndex, DataManager::kMaxLevel);
    gm.SaveData();
    // The limit for buying and the limit for loading have to agree. If buying went one level
    // further, the next load would reject the level and put the player back to 1.
    EXPECT_EQ(DataManager::MultiplyFactor("EarningIndex"), DataManager::kMaxLevel) << "and it loads again";
}

TEST_F(DataManagerTest, SaveFlushesEveryKeyButPurchasesAloneDoNot) {
    const auto dir = testutil::MakeTempDir("economy");
    // Only the unique name is wanted. The folder itself is removed so that opening the store also
    // has to work when it does not exist yet.
    std::filesystem::remove_all(dir);
    {
        engine::Engine game(engine::PlayerPrefs::Open(dir), std::make_unique<engine::FakeClock>());
        game.RegisterScene(kSceneName, [](engine::Scene& s) {
            s.Create("DataManager").AddComponent<DataManager>();
            s.Create("GameManager").AddComponent<CountingGameManager>();
        });
        game.LoadScene(kSceneName);
        {
            // A second store opened on the same folder sees only what has reached the disk, not
            // what the running game holds in memory.
            auto onDisk = engine::PlayerPrefs::Open(dir);
            for (const auto& key : kEconomyKeys) EXPECT_TRUE(onDisk->HasKey(key)) << key;
        }
        // Set after the first save, so the 9000 is in memory only. The speed upgrade costs 500 at
        // the first level, which leaves the 8500 checked after the pause.
        GameManager::Instance->totalMoney = Money(9000.0);
        GameManager::Instance->UpdateEmployeeSpeed();
        {
            auto onDisk = engine::PlayerPrefs::Open(dir);
            EXPECT_EQ(onDisk->GetInt("MultiplyFactorSpeedIndex"), 1) << "a purchase is not written through";
        }
        // Pausing is what saves here. The level and the reduced total must reach the disk
        // together, or a restart could give back the money or lose the upgrade.
        game.SendPause(true);
        {
            auto onDisk = engine::PlayerPrefs::Open(dir);
            EXPECT_EQ(onDisk->GetInt("MultiplyFactorSpeedIndex"), 2);
            EXPECT_EQ(Money::FromJson(onDisk->GetString("TotalMoney"))->ToDouble(), 8500.0);
        }
    }
    // Runs after the inner scope has closed, so the engine and its store are gone before their
    // folder is deleted.
    std::filesystem::remove_all(dir);
}

TEST_F(DataManagerTest, EconomyBuilderWritesTheFallbackBeforeTheTotalIsRead) {
    // A resumed save that lost its total and has never had a fallback written: only the builder's
    // creation order keeps this from being a lost amount.
    MarkResumed();
    prefs().SetInt("MultiplyFactorCountIndex", 2);
    // These four need valid entries, because a resumed start would otherwise report them as lost
    // and the last check could not single out the total.
    for (const char* key : {"EmployeeEarningUpgradeAmount", "EmployeeSpeedUpgradeAmount",
                            "EmployeeCountUpgradeAmount", "EmployeeCurrentEarningAmount"})
        prefs().SetString(key, Money(500.0).ToJson());
    // Uses the game's own builder and not the two hand-made objects of the other tests, since its
    // creation order is what is being tested.
    eng.RegisterScene(kSceneName, [](engine::Scene& s) { scenes::BuildEconomy(s); });
    eng.LoadScene(kSceneName);
    // Stops the test here if the builder made no manager, as the lines below dereference it.
    ASSERT_TRUE(GameManager::Instance);
    EXPECT_EQ(GameManager::Instance->totalMoney.ToDouble(), 0.0);
    EXPECT_EQ(GameManager::Instance->countIndex, 2);
    EXPECT_EQ(engine::GetLog().Count("GetData"), 0u);
}

TEST_F(DataManagerTest, SavedStateSurvivesSceneLoadsWithoutPilingUp) {
    eng.RegisterScene(kSceneName, [](engine::Scene& s) { scenes::BuildEconomy(s); });
    eng.LoadScene(kSceneName);
    eng.LoadScene(kSceneName);
    eng.LoadScene(kSceneName);
    // Three loads run the builder three times. One DataManager must remain, so the later copies
    // have to give way to the first.
    const auto all = eng.FindObjectsOfType<DataManager>(true);
    ASSERT_EQ(all.size(), 1u);
    // The survivor sits in a scene other than the one just loaded, which is why replacing that
    // scene does not destroy it.
    EXPECT_NE(all[0]->object().scene()->name(), kSceneName);
    EXPECT_TRUE(prefs().HasKey("DefaultMoney__"));
    EXPECT_EQ(eng.FindObjectsOfType<EventManagerScript>(true).size(), 1u);
}

}  // namespace
}  // namespace economy_test
