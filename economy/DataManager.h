// The saved economy: the one place that knows the economy's keys in the preference store. Every value is
// read from and written to the store on each access; nothing is cached, and no setter flushes.
//
// Every read checks the stored value against the range the game itself can write. A value outside it, of
// the wrong type, or (for an amount) unreadable, is rejected: it reads as the key's default, or as no
// amount, with one log line naming the key (once until the key is written again). The next save repairs
// the entry. Amounts, the speed and the levels are what a damaged or edited save can turn into an economy
// that pays the player for buying, never builds, or stalls at start.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "economy/Money.h"
#include "engine/Engine.h"
#include "workers/IslandProgress.h"

/// The economy's store entries, and the component that keeps the zero fallback amount in place.
class DataManager : public engine::Component {
  public:
    /// The highest upgrade level or player level a save may hold: one purchase a second for three years
    /// stays below it, and one more step from it is still far from the int's end.
    static constexpr int32_t kMaxLevel = 100'000'000;
    /// The price divisors a save may hold. The game writes values from 11.4 down to just below 2.0; the
    /// range around them keeps every price multiplier (30 or 60 over the divisor) between 0.3 and 60.
    static constexpr float kMinTimeToUpgrade = 1.0f;
    static constexpr float kMaxTimeToUpgrade = 100.0f;

    /// The zero amount that a missing total falls back to; absent when the text is empty or rejected
    /// (accepted: 0 up to the largest amount).
    static std::optional<Money> DefaultMoney();
    static void DefaultMoney(const Money& money);
    /// The player's money, 0 up to the largest amount; a missing entry falls back to the "DefaultMoney__"
    /// text.
    static std::optional<Money> TotalMoney();
    static void TotalMoney(const Money& money);
    /// Price of the next earning upgrade, above 0 up to the largest amount.
    static std::optional<Money> EmployeeEarningUpgradeAmount();
    static void EmployeeEarningUpgradeAmount(const Money& money);
    /// Price of the next speed upgrade, above 0 up to the largest amount.
    static std::optional<Money> EmployeeSpeedUpgradeAmount();
    static void EmployeeSpeedUpgradeAmount(const Money& money);
    /// Price of the next worker-count upgrade, above 0 up to the largest amount.
    static std::optional<Money> EmployeeCountUpgradeAmount();
    static void EmployeeCountUpgradeAmount(const Money& money);
    /// The earning per finished block, above 0 up to the largest amount.
    static std::optional<Money> EmployeeCurrentEarningAmount();
    static void EmployeeCurrentEarningAmount(const Money& money);

    /// The player's gems, never negative; 0 when absent.
    static int32_t TotalDiamonds();
    static void TotalDiamonds(int32_t value);
    /// 0 (or absent) means the next gameplay start sets up a fresh economy; any other int is a resumed one.
    static int32_t IsFirstTimeStart();
    static void IsFirstTimeStart(int32_t value);
    /// A record of the unlocked workers, 0 up to kMaxLevel; loading takes the count level instead.
    static int32_t TotalEmployeesUnlocked();
    static void TotalEmployeesUnlocked(int32_t value);
    /// 1 while the permanent earning bonus is active (any other int is off).
    static int32_t IsEarningBoostEnable();
    static void IsEarningBoostEnable(int32_t value);
    /// 1 while a speed booster is active (any other int is off).
    static int32_t IsBoostEnable();
    static void IsBoostEnable(int32_t value);

    /// The bought base worker speed when one in [minSpeed, maxSpeed] is stored; empty otherwise, so the
    /// economy keeps its starting speed (a speed of 0, which an absent entry would give, builds nothing).
    static std::optional<float> EmployeeCurrentSpeed(float minSpeed, float maxSpeed);
    static void EmployeeCurrentSpeed(float value);
    /// An upgrade level, under "MultiplyFactor" + type: 1 when absent or outside 1 to kMaxLevel.
    static int32_t MultiplyFactor(std::string_view type);
    /// An upgrade level with a highest value of its own (the worker count ends at the most workers): 1
    /// when absent or outside 1 to maxLevel.
    static int32_t MultiplyFactorUpTo(std::string_view type, int32_t maxLevel);
    static void MultiplyFactor(std::string_view type, int32_t value);
    /// An upgrade's price divisor, under "TimeToUpgrade" + type: 11.4 when absent or outside
    /// kMinTimeToUpgrade to kMaxTimeToUpgrade.
    static float TimeToUpgrade(std::string_view type);
    static void TimeToUpgrade(std::string_view type, float value);

    // Written with every economy save, beside the keys above.
    /// The island's building progress under "IslandProgress", when a state of this version is stored; a text
    /// that is not one is rejected and reads as none.
    static std::optional<IslandProgress> IslandProgressState();
    static void IslandProgressState(const IslandProgress& state);
    /// Rejects the stored island progress, which does not belong to this island (one log line, as for any
    /// rejected value, naming `why`); the next save replaces it.
    static void SetAsideIslandProgress(std::string_view why);
    /// The wall-clock moment of the last economy save, under "LastSaveMoment" in the round-trip "O" pattern;
    /// empty when absent or not such a moment (rejected).
    static std::optional<engine::DateTime> LastSaveMoment();
    static void LastSaveMoment(const engine::DateTime& moment);
    /// The welcome-back money offered and not yet collected, under "PendingOfflineEarnings": 0 up to the
    /// largest amount, 0 when absent or rejected. Setting zero removes the key.
    static Money PendingOfflineEarnings();
    static void PendingOfflineEarnings(const Money& money);

  protected:
    void OnCreate() override;

  private:
    static engine::PlayerPrefs& Store();
};
