// Hostile stored values, one at a time in an otherwise sound save, each played for minutes of game time by
// the greedy player and then once more after a restart: the game starts and builds, money stays finite,
// gems never go negative, and a rejected value costs exactly one log line, after which the next save
// repairs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "app/Players.h"
#include "economy/DataManager.h"
#include "economy/GameManager.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "tests/common/TempDir.h"
#include "workers/WorkerManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
// Long enough for purchases of every kind, level-ups and a look at the settings.
constexpr double kFirstRun = 180;
constexpr double kSecondRun = 120;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr float kNaNf = std::numeric_limits<float>::quiet_NaN();
constexpr float kInff = std::numeric_limits<float>::infinity();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();

using Store = std::function<void(engine::PlayerPrefs&, const std::string&)>;

Store Int(int32_t v) {
    return [v](engine::PlayerPrefs& p, const std::string& key) { p.SetInt(key, v); };
}
Store Float(float v) {
    return [v](engine::PlayerPrefs& p, const std::string& key) { p.SetFloat(key, v); };
}
Store Text(std::string v) {
    return [v](engine::PlayerPrefs& p, const std::string& key) { p.SetString(key, v); };
}
// An amount exactly as given, as an edited save may hold it.
Store Amount(double value, int prefix) {
    Money m;
    m.value = value;
    m.moneyPrefix = static_cast<MoneyPrefix>(prefix);
    return Text(m.ToJson());
}
Store Absent() {
    return [](engine::PlayerPrefs& p, const std::string& key) { p.DeleteKey(key); };
}
// The store's wall clock at every start of this test.
const engine::DateTime kNow = engine::FakeClock().Now();

// One x2 booster of ten minutes, started a minute before the start, with `damage` done on top.
Store Booster(Store damage) {
    return [damage](engine::PlayerPrefs& p, const std::string& key) {
        p.SetInt("IsBoostEnable", 1);
        p.SetInt("TotalActivatedBooster", 1);
        p.SetString("ActivatedBoosterSpeed", "2");
        p.SetString("ActivatedBoosterCount", "1");
        p.SetString("TimedRewardsTimeBoosterTimer-2", kNow.Plus(-60).ToRoundTrip());
        p.SetFloat("MaxBoosterTimePrefBoosterTimer-2", 600.0f);
        damage(p, key);
    };
}
// The booster above listed twice.
Store BoosterTwice() {
    return Booster([](engine::PlayerPrefs& p, const std::string&) {
        p.SetInt("TotalActivatedBooster", 2);
        p.SetString("ActivatedBoosterSpeed", "2,2");
        p.SetString("ActivatedBoosterCount", "1,1");
    });
}

// An earning doubler with four of its five minutes left, with `damage` done on top.
Store Doubler(Store damage) {
    return [damage](engine::PlayerPrefs& p, const std::string& key) {
        p.SetInt("IsEarningBoostEnable", 1);
        p.SetInt("booster_permanent_state", 1);
        p.SetString("_boosterRewardTime", kNow.Plus(-60).ToRoundTrip());
        p.SetFloat("_maxEarningBoosterTime", 300.0f);
        damage(p, key);
    };
}
// The free gems claimed 20 seconds before the start, with `damage` done on top.
Store FreeGemsLocked(Store damage) {
    return [damage](engine::PlayerPrefs& p, const std::string& key) {
        p.SetInt("IsGemsCollect", 1);
        p.SetString("FreeGemsTimerFreeGemsRewardedTime", kNow.Plus(-20).ToRoundTrip());
        p.SetFloat("FreeGemsTimer", 60.0f);
        damage(p, key);
    };
}

// A kept island of world 1 in a save of world 3.
constexpr const char* kWorld1Island = R"({"version":1,"world":1,"layout":"0000000000000000","sites":[]})";
Store InWorld3(Store damage) {
    return [damage](engine::PlayerPrefs& p, const std::string& key) {
        p.SetInt("world_index", 2);
        damage(p, key);
    };
}

// A world a few minutes in, with every key the game reads.
void StoreResumedGame(engine::PlayerPrefs& p) {
    p.SetInt("IsFirstTimeStart", 1);
    p.SetString("TotalMoney", Money(12.5, MoneyPrefix::K).ToJson());
    p.SetString("DefaultMoney__", Money().ToJson());
    p.SetString("EmployeeCurrentEarningAmount", Money(560.0).ToJson());
    p.SetString("EmployeeEarningUpgradeAmount", Money(2.5, MoneyPrefix::K).ToJson());
    p.SetString("EmployeeCountUpgradeAmount", Money(3.5, MoneyPrefix::K).ToJson());
    p.SetString("EmployeeSpeedUpgradeAmount", Money(4.5, MoneyPrefix::K).ToJson());
    p.SetInt("TotalEmployeesUnlocked", 3);
    p.SetFloat("EmployeeCurrentSpeed", 2.5f);
    p.SetInt("MultiplyFactorSpeedIndex", 6);
    p.SetInt("MultiplyFactorCountIndex", 3);
    p.SetInt("MultiplyFactorEarningIndex", 4);
    p.SetFloat("TimeToUpgradetimeToUpdateCountFactor", 11.2f);
    p.SetFloat("TimeToUpgradetimeToUpdateEarningFactor", 11.1f);
    p.SetFloat("TimeToUpgradetimeToUpdateSpeedFactor", 10.9f);
    p.SetInt("TotalDiamonds", 42);
    p.SetInt("IsEarningBoostEnable", 0);
    p.SetInt("IsBoostEnable", 0);
    p.SetInt("CurrentLevel", 4);
    p.SetFloat("LevelFillBarProgress", 0.5f);
    p.SetInt("IsSoundOn", 1);
    p.SetInt("IsMusicOn", 1);
    p.SetInt("IsVibrationOn", 1);
    p.SetInt("UiScale", 125);
    p.SetInt("RenderScale", 75);
}

struct Hostile {
    const char* key;
    const char* what;
    Store store;
    // One log line, and the key's default in its place; otherwise the value is one the game reads as it is.
    bool rejected;
    // The game writes the key again within the run (the sound settings only change when the player
    // toggles them, so a rejected one is reported again at the next start).
    bool rewritten = true;
    // Read only on the way in (the consent scene and the start-up scene): the run starts where a player's
    // does.
    bool fromTheFirstScene = false;
};

const std::vector<Hostile>& Table() {
    static const std::vector<Hostile> table = [] {
        std::vector<Hostile> t;
        // Amounts. A price or an earning must be above zero; a total may be zero; none may pass the largest
        // amount, 999.9 at MAX.
        for (const char* key : {"EmployeeEarningUpgradeAmount", "EmployeeSpeedUpgradeAmount",
                                "EmployeeCountUpgradeAmount", "EmployeeCurrentEarningAmount"}) {
            t.push_back({key, "negative", Amount(-500, 0), true});
            t.push_back({key, "zero", Amount(0, 0), true});
            t.push_back({key, "zero at K", Amount(0, 1), true});
            t.push_back({key, "near the double's end", Amount(1e308, 0), true});
            t.push_back({key, "past the last prefix", Amount(5, 59), true});
            t.push_back({key, "null", Text(R"({"value":null,"moneyPrefix":0})"), true});
            t.push_back({key, "absent", Absent(), true});
            t.push_back({key, "at the last prefix", Amount(500, 58), false});
            t.push_back({key, "a denormal", Amount(5e-324, 0), false});
        }
        t.push_back({"TotalMoney", "negative", Amount(-1e6, 0), true});
        t.push_back({"TotalMoney", "NaN", Text(R"({"value":NaN,"moneyPrefix":0})"), true});
        t.push_back({"TotalMoney", "infinite", Amount(kInf, 0), true});
        t.push_back({"TotalMoney", "near the double's end", Amount(1.7e308, 0), true});
        t.push_back({"TotalMoney", "beyond MAX", Amount(1e6, 58), true});
        t.push_back({"TotalMoney", "an int", Int(5), true});
        t.push_back({"TotalMoney", "empty", Text(""), true});
        t.push_back({"TotalMoney", "not JSON", Text("lots"), true});
        t.push_back({"TotalMoney", "the largest amount", Text(Money::Largest().ToJson()), false});
        t.push_back({"TotalMoney", "absent: the zero fallback", Absent(), false});
        t.push_back({"DefaultMoney__", "NaN, rewritten before it is read", Amount(kNaN, 0), false});

        // Counters and levels.
        t.push_back({"TotalDiamonds", "negative", Int(-5), true});
        t.push_back({"TotalDiamonds", "the lowest int", Int(kIntMin), true});
        t.push_back({"TotalDiamonds", "a float", Float(3.5f), true});
        t.push_back({"TotalDiamonds", "the highest int", Int(kIntMax), false});
        t.push_back({"IsFirstTimeStart", "text: a fresh economy", Text("yes"), true});
        t.push_back({"IsFirstTimeStart", "any other int is a resumed start", Int(kIntMin), false});
        t.push_back({"TotalEmployeesUnlocked", "negative", Int(-1), true});
        t.push_back({"TotalEmployeesUnlocked", "the highest int", Int(kIntMax), true});
        t.push_back({"TotalEmployeesUnlocked", "a record the count level replaces", Int(7), false});
        for (const char* key : {"IsEarningBoostEnable", "IsBoostEnable"}) {
            t.push_back({key, "2 is off", Int(2), false});
            t.push_back({key, "text", Text("on"), true});
        }
        for (const char* key : {"MultiplyFactorSpeedIndex", "MultiplyFactorEarningIndex"}) {
            t.push_back({key, "the highest int", Int(kIntMax), true});
            t.push_back({key, "zero", Int(0), true});
            t.push_back({key, "the lowest int", Int(kIntMin), true});
            t.push_back({key, "the highest level", Int(DataManager::kMaxLevel), false});
        }
        t.push_back({"MultiplyFactorCountIndex", "the highest int", Int(kIntMax), true});
        t.push_back({"MultiplyFactorCountIndex", "one worker too many", Int(9), true});
        t.push_back({"MultiplyFactorCountIndex", "zero", Int(0), true});
        t.push_back({"MultiplyFactorCountIndex", "every worker", Int(8), false});
        t.push_back({"CurrentLevel", "the highest int", Int(kIntMax), true});
        t.push_back({"CurrentLevel", "negative", Int(-2147483629), true});
        t.push_back({"CurrentLevel", "the highest level", Int(DataManager::kMaxLevel), false});

        // Floats.
        t.push_back({"EmployeeCurrentSpeed", "NaN", Float(kNaNf), true});
        t.push_back({"EmployeeCurrentSpeed", "minus infinity", Float(-kInff), true});
        t.push_back({"EmployeeCurrentSpeed", "negative", Float(-1.0f), true});
        t.push_back({"EmployeeCurrentSpeed", "zero", Float(0.0f), true});
        t.push_back({"EmployeeCurrentSpeed", "huge", Float(1e30f), true});
        t.push_back({"EmployeeCurrentSpeed", "absent", Absent(), false});
        t.push_back({"EmployeeCurrentSpeed", "past the top by a step", Float(6.1f), false});
        for (const char* key :
             {"TimeToUpgradetimeToUpdateCountFactor", "TimeToUpgradetimeToUpdateEarningFactor",
              "TimeToUpgradetimeToUpdateSpeedFactor"}) {
            t.push_back({key, "NaN", Float(kNaNf), true});
            t.push_back({key, "zero", Float(0.0f), true});
            t.push_back({key, "a denormal", Float(std::numeric_limits<float>::denorm_min()), true});
            t.push_back({key, "infinite", Float(kInff), true});
            t.push_back({key, "negative", Float(-11.4f), true});
            t.push_back({key, "an int", Int(11), true});
            t.push_back({key, "at its floor", Float(1.9999927f), false});
        }
        t.push_back({"LevelFillBarProgress", "NaN", Float(kNaNf), true});
        t.push_back({"LevelFillBarProgress", "huge", Float(1e30f), true});
        t.push_back({"LevelFillBarProgress", "infinite", Float(kInff), true});
        t.push_back({"LevelFillBarProgress", "negative", Float(-0.5f), true});
        t.push_back({"LevelFillBarProgress", "full", Float(1.0f), false});

        // Speed boosters: the lists and each countdown's start and duration. A rejected entry leaves the
        // rest; a countdown without a sound start or duration ends at once.
        t.push_back({"TotalActivatedBooster", "negative", Booster(Int(-1)), true});
        t.push_back({"TotalActivatedBooster", "more than there are multipliers", Booster(Int(100)), true});
        t.push_back({"TotalActivatedBooster", "text", Booster(Text("1")), true});
        t.push_back({"TotalActivatedBooster", "more than the lists hold", Booster(Int(3)), true});
        t.push_back({"TotalActivatedBooster", "one running booster", Booster(Int(1)), false});
        t.push_back({"ActivatedBoosterSpeed", "a multiplier of 0", Booster(Text("0")), true});
        t.push_back({"ActivatedBoosterSpeed", "a multiplier of 1", Booster(Text("1")), true});
        t.push_back({"ActivatedBoosterSpeed", "not a number", Booster(Text("fast")), true});
        t.push_back({"ActivatedBoosterSpeed", "an int", Booster(Int(2)), true});
        t.push_back({"ActivatedBoosterSpeed", "one multiplier listed twice", BoosterTwice(), true});
        t.push_back({"ActivatedBoosterCount", "a count of 0", Booster(Text("0")), true});
        t.push_back({"ActivatedBoosterCount", "negative", Booster(Text("-3")), true});
        t.push_back({"ActivatedBoosterCount", "past the highest stack", Booster(Text("1001")), true});
        t.push_back({"TimedRewardsTimeBoosterTimer-2", "not a moment", Booster(Text("soon")), true});
        t.push_back({"TimedRewardsTimeBoosterTimer-2", "an int", Booster(Int(5)), true});
        t.push_back({"TimedRewardsTimeBoosterTimer-2", "an hour ahead: no more than the duration",
                     Booster(Text(kNow.Plus(3600).ToRoundTrip())), false});
        t.push_back({"TimedRewardsTimeBoosterTimer-2", "without an offset: local time",
                     Booster(Text("2027-01-01T00:00:00.0000000")), false});
        t.push_back({"MaxBoosterTimePrefBoosterTimer-2", "NaN", Booster(Float(kNaNf)), true});
        t.push_back({"MaxBoosterTimePrefBoosterTimer-2", "negative", Booster(Float(-600.0f)), true});
        t.push_back({"MaxBoosterTimePrefBoosterTimer-2", "past the longest", Booster(Float(1e30f)), true});
        t.push_back({"MaxBoosterTimePrefBoosterTimer-2", "an int", Booster(Int(600)), true});
        t.push_back({"MaxBoosterTimePrefBoosterTimer-2", "absent: ends at once", Booster(Absent()), false});
        // A time warp paid for and not collected.
        t.push_back({"PendingTimeWarp", "negative", Amount(-5, 1), true});
        t.push_back({"PendingTimeWarp", "NaN", Text(R"({"value":NaN,"moneyPrefix":1})"), true});
        t.push_back({"PendingTimeWarp", "not JSON", Text("lots"), true});
        t.push_back({"PendingTimeWarp", "an int", Int(5), true});
        t.push_back({"PendingTimeWarp", "78.5K waiting", Amount(78.5, 1), false});
        // The island's progress, the moment of the last save and the welcome-back money waiting. A state that
        // is not this island's is set aside, and the island starts unbuilt.
        t.push_back({"IslandProgress", "not JSON", Text("{\"version\":1,"), true});
        t.push_back({"IslandProgress", "an int", Int(5), true});
        t.push_back({"IslandProgress", "a newer version", Text(R"({"version":2,"world":1})"), true});
        t.push_back({"IslandProgress", "another island",
                     Text(R"({"version":1,"world":1,"layout":"0000000000000000","sites":[]})"), true});
        t.push_back({"IslandProgress", "painted past its blocks",
                     Text(R"({"version":1,"world":1,"layout":"0000000000000000",)"
                          R"("sites":[{"blocks":2,"painted":3,"finished":false}]})"),
                     true});
        t.push_back(
            {"IslandProgress", "kept in world 1, met in world 3", InWorld3(Text(kWorld1Island)), true});

        // The world number picks the island.
        t.push_back({"world_index", "negative", Int(-1), true});
        t.push_back({"world_index", "the highest int", Int(kIntMax), true});
        t.push_back({"world_index", "text", Text("2"), true});
        t.push_back({"world_index", "a float", Float(2.0f), true});
        t.push_back({"world_index", "world 3", Int(2), false});
        t.push_back({"LastSaveMoment", "not a moment", Text("yesterday"), true});
        t.push_back({"LastSaveMoment", "an int", Int(5), true});
        t.push_back(
            {"LastSaveMoment", "a day ahead: no time away", Text(kNow.Plus(86400).ToRoundTrip()), false});
        t.push_back({"LastSaveMoment", "a day ago: the ten hours of the cap",
                     Text(kNow.Plus(-86400).ToRoundTrip()), false});
        t.push_back({"PendingOfflineEarnings", "negative", Amount(-5, 1), true});
        t.push_back({"PendingOfflineEarnings", "NaN", Text(R"({"value":NaN,"moneyPrefix":1})"), true});
        t.push_back({"PendingOfflineEarnings", "not JSON", Text("lots"), true});
        t.push_back({"PendingOfflineEarnings", "an int", Int(5), true});
        t.push_back({"PendingOfflineEarnings", "1.5M waiting", Amount(1.5, 2), false});

        // The earning doubler: its countdown's start and duration, and the offer's step. A countdown without
        // a sound start ends at once; the step is put back to 0 at start when no doubler runs.
        t.push_back({"_boosterRewardTime", "not a moment", Doubler(Text("soon")), true});
        t.push_back({"_boosterRewardTime", "an int", Doubler(Int(5)), true});
        t.push_back({"_boosterRewardTime", "an hour ahead: no more than the duration",
                     Doubler(Text(kNow.Plus(3600).ToRoundTrip())), false});
        t.push_back({"_maxEarningBoosterTime", "NaN", Doubler(Float(kNaNf)), true});
        t.push_back({"_maxEarningBoosterTime", "negative", Doubler(Float(-300.0f)), true});
        t.push_back({"_maxEarningBoosterTime", "past the longest", Doubler(Float(1e30f)), true});
        t.push_back({"_maxEarningBoosterTime", "an int", Doubler(Int(300)), true});
        t.push_back({"_maxEarningBoosterTime", "absent: five minutes", Doubler(Absent()), false});
        // While a doubler runs the step is written only when it changes: at the next video, or the end.
        t.push_back(
            {"booster_permanent_state", "negative, a doubler running", Doubler(Int(-1)), true, false});
        t.push_back({"booster_permanent_state", "text", Text("one"), true});
        t.push_back({"booster_permanent_state", "a step past two", Doubler(Int(5)), false});
        t.push_back({"bonus_permanent_double", "text", Text("on"), true});
        t.push_back({"bonus_permanent_double", "any int", Int(7), false});
        // Read for the offers' log line only.
        t.push_back({"bonus_timed_delay", "negative", Int(-5), true});
        t.push_back({"bonus_timed_delay", "a minute", Int(60), false});
        // The free gems, read when the shop opens.
        t.push_back(
            {"FreeGemsTimerFreeGemsRewardedTime", "not a moment", FreeGemsLocked(Text("soon")), true});
        t.push_back({"FreeGemsTimerFreeGemsRewardedTime", "an int", FreeGemsLocked(Int(5)), true});
        t.push_back({"FreeGemsTimerFreeGemsRewardedTime", "an hour ahead: no more than the cooldown",
                     FreeGemsLocked(Text(kNow.Plus(3600).ToRoundTrip())), false});
        t.push_back({"FreeGemsTimer", "NaN", FreeGemsLocked(Float(kNaNf)), true});
        t.push_back({"FreeGemsTimer", "negative", FreeGemsLocked(Float(-60.0f)), true});
        t.push_back({"FreeGemsTimer", "past a week", FreeGemsLocked(Float(1e30f)), true});
        t.push_back({"FreeGemsTimer", "an int, as the remote minutes are", FreeGemsLocked(Int(5)), true});
        // Claimable, it is written again when the cooldown under way ends.
        t.push_back({"IsGemsCollect", "text", FreeGemsLocked(Text("yes")), true, false});
        t.push_back({"IsGemsCollect", "2 is claimable", FreeGemsLocked(Int(2)), false});

        // Sound settings: every int is a setting (1 is on), anything else is rejected.
        for (const char* key : {"IsSoundOn", "IsMusicOn", "IsVibrationOn"}) {
            t.push_back({key, "text", Text("on"), true, false});
            t.push_back({key, "a float", Float(1.0f), true, false});
            t.push_back({key, "5 is off", Int(5), false});
        }

        // The interface size, in percent from 100 to 150, written only when the player changes it.
        t.push_back({"UiScale", "below the authored size", Int(50), true, false});
        t.push_back({"UiScale", "the highest int", Int(kIntMax), true, false});
        t.push_back({"UiScale", "negative", Int(-125), true, false});
        t.push_back({"UiScale", "a float", Float(1.25f), true, false});
        t.push_back({"UiScale", "text", Text("150 %"), true, false});
        t.push_back({"UiScale", "150: the largest", Int(150), false});
        t.push_back({"UiScale", "between two steps", Int(110), false});

        // The 3D detail, in percent: 0 lets the window choose, 25 to 100 is fixed; written only when the
        // player changes it.
        t.push_back({"RenderScale", "between automatic and the smallest", Int(10), true, false});
        t.push_back({"RenderScale", "negative", Int(-50), true, false});
        t.push_back({"RenderScale", "above full scale", Int(101), true, false});
        t.push_back({"RenderScale", "a float", Float(0.5f), true, false});
        t.push_back({"RenderScale", "text", Text("Auto"), true, false});
        t.push_back({"RenderScale", "between two steps", Int(60), false});

        // Consent: the bundle's agreement is written only when the player accepts; the preference with every
        // preference at each start.
        t.push_back({"gdpr_agreement", "2", Int(2), true, false, true});
        t.push_back({"gdpr_agreement", "text", Text("yes"), true, false, true});
        t.push_back({"gdpr_agreement", "a float", Float(1.0f), true, false, true});
        t.push_back({"gdpr_agreement", "1: agreed", Int(1), false, true, true});
        t.push_back({"gdpr_accepted", "5", Int(5), true, true, true});
        t.push_back({"gdpr_accepted", "negative", Int(-1), true, true, true});
        t.push_back({"gdpr_accepted", "text", Text("yes"), true, true, true});
        t.push_back({"gdpr_accepted", "1: accepted", Int(1), false, true, true});

        // Start-up counters: the reminder day slots count 1 to 7, the session count stops short of
        // overflowing; all are written again at each start.
        for (const char* key : {"dayPassed", "dayPassedAndroid"}) {
            t.push_back({key, "0", Int(0), true, true, true});
            t.push_back({key, "8", Int(8), true, true, true});
            t.push_back({key, "text", Text("3"), true, true, true});
            t.push_back({key, "7: the last slot", Int(7), false, true, true});
        }
        t.push_back({"session_count", "negative", Int(-3), true, true, true});
        t.push_back(
            {"session_count", "the highest int", Int(std::numeric_limits<int32_t>::max()), true, true, true});
        t.push_back({"session_count", "a float", Float(2.0f), true, true, true});
        t.push_back({"launch_date", "an int", Int(20261224), true, true, true});
        return t;
    }();
    return table;
}

std::unique_ptr<engine::Engine> Boot(const testutil::TempDir& dir, bool fromTheFirstScene = false) {
    auto eng = std::make_unique<engine::Engine>(engine::PlayerPrefs::Open(dir.path()),
                                                std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(*eng);
    eng->LoadScene(fromTheFirstScene ? scenes::kConsent : scenes::kGamePlay);
    // Through the consent and loading scenes, which take a few seconds.
    for (int i = 0; i < 600 && !Managers::GameManager::Instance; ++i) eng->Frame(kFrame);
    return eng;
}

size_t ErrorLines() {
    size_t n = 0;
    for (const auto& line : engine::GetLog().Lines())
        if (line.level == engine::LogLevel::Error) ++n;
    return n;
}

std::string ErrorText() {
    std::string text;
    for (const auto& line : engine::GetLog().Lines())
        if (line.level == engine::LogLevel::Error) text += "\n  " + line.text;
    return text;
}

// Plays `seconds` with the greedy player, who also opens the settings once (which reads the sound
// settings) and the shop once (which reads the free gems); returns the first broken rule, or empty.
std::string Play(engine::Engine& eng, double seconds) {
    auto player = app::MakePlayer("greedy", 1);
    const long frames = std::lround(seconds / kFrame);
    int64_t built = 0;
    for (long i = 0; i < frames; ++i) {
        if (i == 150) engine::ui::Press(eng, "SettingsButton");
        if (i == 180) engine::ui::Press(eng, "SettingsCloseButton");
        if (i == 210) engine::ui::Press(eng, "StoreGemsButton");
        if (i == 240) engine::ui::Press(eng, "ShopCloseButton");
        player->Act(eng);
        eng.Frame(kFrame);
        if (const auto* workers = WorkerManager::Instance.get())
            built = std::max(built, workers->blocksPainted());
        const auto* gm = Managers::GameManager::Instance.get();
        if (!gm) continue;  // between two worlds
        for (const Money* m :
             {&gm->totalMoney, &gm->updatedRewardAmount, &gm->currentEarningAmount,
              &gm->currentEarningUpgradePrice, &gm->currentSpeedUpgradePrice, &gm->currentEmployeeCountPrice})
            if (!std::isfinite(m->ToDouble())) return "an amount became " + m->ToString();
        if (gm->totalDiamonds < 0 || gm->ShownDiamonds() < 0)
            return "gems went below zero: " + std::to_string(gm->totalDiamonds);
        if (!(gm->currentSpeed > 0.0f) || !std::isfinite(gm->currentSpeed))
            return "the worker speed became " + std::to_string(gm->currentSpeed);
    }
    if (!Managers::GameManager::Instance) return "no economy at the end";
    if (built == 0) return "no block was built";
    return {};
}

class HostileValueTest : public testing::TestWithParam<size_t> {};

TEST_P(HostileValueTest, GameStartsStaysFiniteAndReportsTheValueOnce) {
    const Hostile& c = Table()[GetParam()];
    SCOPED_TRACE(std::string(c.key) + ": " + c.what);
    const testutil::TempDir dir("hostile");
    {
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        StoreResumedGame(*prefs);
        c.store(*prefs, c.key);
        ASSERT_TRUE(prefs->Save());
    }
    const size_t lines = c.rejected ? 1 : 0;

    engine::GetLog().Clear();
    auto eng = Boot(dir, c.fromTheFirstScene);
    ASSERT_TRUE(Managers::GameManager::Instance) << "the game did not start";
    EXPECT_EQ(Play(*eng, kFirstRun), "");
    EXPECT_EQ(ErrorLines(), lines) << ErrorText();
    if (c.rejected) {
        EXPECT_TRUE(engine::GetLog().Contains(c.key)) << "the line names the key:" << ErrorText();
    }
    eng->SendQuit();
    eng.reset();

    // What the first run saved starts the second one.
    engine::GetLog().Clear();
    eng = Boot(dir, c.fromTheFirstScene);
    ASSERT_TRUE(Managers::GameManager::Instance) << "the game did not start again";
    EXPECT_EQ(Play(*eng, kSecondRun), "");
    EXPECT_EQ(ErrorLines(), c.rewritten ? 0 : lines) << "the save repairs the entry:" << ErrorText();
    eng->SendQuit();
}

INSTANTIATE_TEST_SUITE_P(Table, HostileValueTest, testing::Range<size_t>(0, Table().size()),
                         [](const testing::TestParamInfo<size_t>& info) {
                             std::string name = Table()[info.param].key;
                             std::string what = Table()[info.param].what;
                             for (std::string* text : {&name, &what})
                                 for (char& ch : *text)
                                     if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return name + "_" + std::to_string(info.param) + "_" + what;
                         });

}  // namespace
