// The economy manager: money, gems, the three upgrades with their prices and levels, and the factors
// boosters apply. Every other piece of the game reaches the economy through GameManager::Instance.
#pragma once
#include <cstdint>
#include <functional>

#include "economy/Money.h"
#include "engine/Engine.h"

namespace Managers {

/// Owns the player's money and gems, prices and applies the upgrades, and saves the economy.
class GameManager : public engine::Component {
  public:
    /// The live economy manager; the first one created in a scene keeps the slot.
    static engine::Ref<GameManager> Instance;

    /// The player's money.
    Money totalMoney;
    /// The player's gems: every gain and spend counts here in full at once, so purchases check it and a
    /// save at any moment stores it. The gem label shows ShownDiamonds(), which lets a gain count up.
    int totalDiamonds = 0;
    /// Paid per finished block before the earning factor; follows currentEarningAmount.
    Money updatedRewardAmount;
    /// The earning level's amount per finished block.
    Money currentEarningAmount{500.0};
    /// Added to currentEarningAmount by each earning upgrade.
    Money additionAmountOnUpgrade{20.0};
    /// Level of the earning upgrade.
    int earningIndex = 1;
    /// Price divisor of the earning upgrade.
    float timeToUpdateEarningFactor = 11.4f;
    /// Price of the next earning upgrade.
    Money currentEarningUpgradePrice{500.0};
    /// Level of the speed upgrade.
    int speedIndex = 1;
    /// Worker speed in effect: the bought speed times boostFactor; the workers read it.
    float currentSpeed = 2.0f;
    /// Speed added by each speed upgrade.
    float employeeSpeedUpgradeValue = 0.1f;
    /// Speed at which the speed upgrade ends.
    float employeeMaxSpeed = 6.0f;
    /// Price divisor of the speed upgrade.
    float timeToUpdateSpeedFactor = 11.4f;
    /// Price of the next speed upgrade.
    Money currentSpeedUpgradePrice{500.0};
    /// The speed upgrade is finished.
    bool isSpeedMax = false;
    /// Level of the worker-count upgrade.
    int countIndex = 1;
    /// Price divisor of the worker-count upgrade.
    float timeToUpdateCountFactor = 11.4f;
    /// Price of the next worker-count upgrade.
    Money currentEmployeeCountPrice{500.0};
    /// Most workers that can be unlocked.
    int maxEmployees = 8;
    /// The worker-count upgrade is finished.
    bool isEmployeeCountMax = false;
    /// Step by which a price divisor shrinks per purchase.
    float decreaseFactor = 0.1f;
    /// A price divisor only shrinks while it is above this.
    float minimumFactor = 2.0f;
    /// Speed multiplier of the active gem booster.
    float boostFactor = 1.0f;
    /// A speed booster is active.
    bool isBoostEnable = false;
    /// Earning multiplier; the permanent earning bonus switches it between 1 and 2.
    float permanentEarningFactor = 1.0f;
    /// The permanent earning bonus is active.
    bool isEarningBoostEnable = false;
    /// Set while the player's tap boost runs; the economy itself does not read it.
    bool isTap = false;
    /// The player's level, mirrored here by the level display.
    int currentLevel = 0;

    /// The bought base worker speed, without boosters.
    float EmployeeSpeed() const { return employeeSpeed; }
    /// How many workers are unlocked.
    int TotalEmployeesUnlocked() const { return totalEmployeesUnlocked; }
    /// Whether this start restored a saved economy (false for a first start, a new world's included).
    bool ResumedStart() const { return resumedStart_; }
    /// The gem count the player sees: totalDiamonds less the recent gains that have not been counted up on
    /// screen yet. A gain shows after 0.75 s and then counts up evenly over 1.5 s; a spend shows at once.
    int ShownDiamonds() const;

    /// Sets up a first start or restores the saved economy, then requests the workers' boats.
    void InitGameData();
    /// Reads the whole economy from the store.
    void GetData();
    /// Writes the whole economy to the store and flushes it.
    void SaveData();

    /// Buys one earning level. Callers check affordability first.
    void UpdateEmployeeEarning();
    /// Buys one speed level, or only marks the upgrade finished once the speed is at its maximum.
    void UpdateEmployeeSpeed();
    /// Unlocks one more worker, or only marks the upgrade finished once all are unlocked.
    void UpdateEmployeeCount();
    /// What one finished block pays now: the earning amount times the earning doubler's factor.
    Money BlockEarning() const { return updatedRewardAmount * permanentEarningFactor; }
    /// Pays one finished block.
    void UpdateMoney();
    /// Adds an amount to the money total.
    void UpdateMoney(const Money& money);
    /// Gains gems at once, with the flying-gem effect and a delayed count-up of the shown count.
    void UpdateDiamonds(int diamonds);
    /// Spends gems at once. Callers check the gem count first.
    void DetectDiamonds(int diamonds);
    /// A speed booster takes effect with this multiplier.
    void UpdateBooster(int newBooster);
    /// No speed booster remains.
    void HideBooster();
    /// Copies the earning amount into the amount paid per block.
    void CalculateUpdatedRewardAmount();

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;
    void OnPause(bool paused) override;
    void OnFocus(bool focused) override;
    void OnQuit() override;

    /// Asks the work-site owner for one more worker's boat; a seam for tests.
    virtual void SpawnBoat();

  private:
    /// The singleton slot belongs to this object (a later copy stays inert).
    bool IsInstance() const { return Instance.get() == this; }
    /// Shrinks a price divisor by one step while it is above the floor.
    void StepDivisor(float& divisor) const;
    /// The display's count-up of a gain already in totalDiamonds: waits `invokeDuration` seconds, then
    /// shows the gain evenly over 1.5 s.
    engine::Routine UpdateDiamonds(int addGems, float invokeDuration);

    float employeeSpeed = 2.0f;
    int totalEmployeesUnlocked = 1;
    bool resumedStart_ = false;
    // Gained gems not shown yet, and the part of them whose count-up has not begun.
    int64_t unshownDiamonds_ = 0;
    int64_t waitingDiamonds_ = 0;
};

}  // namespace Managers
