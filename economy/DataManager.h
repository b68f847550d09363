// The saved economy: the one place that knows the economy's keys in the preference store. Every value is
// read from and written to the store on each access; nothing is cached, and no setter flushes.
#pragma once
#include <cstdint>
#include <optional>
#include <string_view>

#include "economy/Money.h"
#include "engine/Engine.h"

/// The economy's store entries, and the component that keeps the zero fallback amount in place.
class DataManager : public engine::Component {
  public:
    /// The zero amount that a missing total falls back to; absent when the text is empty or unreadable.
    static std::optional<Money> DefaultMoney();
    static void DefaultMoney(const Money& money);
    /// The player's money; a missing entry falls back to the "DefaultMoney__" text.
    static std::optional<Money> TotalMoney();
    static void TotalMoney(const Money& money);
    /// Price of the next earning upgrade.
    static std::optional<Money> EmployeeEarningUpgradeAmount();
    static void EmployeeEarningUpgradeAmount(const Money& money);
    /// Price of the next speed upgrade.
    static std::optional<Money> EmployeeSpeedUpgradeAmount();
    static void EmployeeSpeedUpgradeAmount(const Money& money);
    /// Price of the next worker-count upgrade.
    static std::optional<Money> EmployeeCountUpgradeAmount();
    static void EmployeeCountUpgradeAmount(const Money& money);
    /// The earning per finished block.
    static std::optional<Money> EmployeeCurrentEarningAmount();
    static void EmployeeCurrentEarningAmount(const Money& money);

    /// The player's gems.
    static int32_t TotalDiamonds();
    static void TotalDiamonds(int32_t value);
    /// 0 (or absent) means the next gameplay start sets up a fresh economy.
    static int32_t IsFirstTimeStart();
    static void IsFirstTimeStart(int32_t value);
    /// A record of the unlocked workers; loading takes the count level instead.
    static int32_t TotalEmployeesUnlocked();
    static void TotalEmployeesUnlocked(int32_t value);
    /// 1 while the permanent earning bonus is active.
    static int32_t IsEarningBoostEnable();
    static void IsEarningBoostEnable(int32_t value);
    /// 1 while a speed booster is active.
    static int32_t IsBoostEnable();
    static void IsBoostEnable(int32_t value);

    /// The bought base worker speed.
    static float EmployeeCurrentSpeed();
    static void EmployeeCurrentSpeed(float value);
    /// An upgrade level, under "MultiplyFactor" + type; 1 when absent.
    static int32_t MultiplyFactor(std::string_view type);
    static void MultiplyFactor(std::string_view type, int32_t value);
    /// An upgrade's price divisor, under "TimeToUpgrade" + type; 11.4 when absent.
    static float TimeToUpgrade(std::string_view type);
    static void TimeToUpgrade(std::string_view type, float value);

  protected:
    void OnCreate() override;

  private:
    static engine::PlayerPrefs& Store();
    static std::optional<Money> ReadMoney(std::string_view key);
    static void WriteMoney(std::string_view key, const Money& money);
};
