#include "economy/GameManager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "boosters/OfflineEarnings.h"
#include "economy/DataManager.h"
#include "economy/EventManagerScript.h"
#include "economy/GamePlayGui.h"
#include "services/LoadingAnimation.h"
#include "workers/ParticleManager.h"
#include "workers/WorkerManager.h"

namespace Managers {

engine::Ref<GameManager> GameManager::Instance;

namespace {

// Upgrade type texts: the suffixes of the level and divisor keys.
constexpr std::string_view kSpeedIndex = "SpeedIndex";
constexpr std::string_view kCountIndex = "CountIndex";
constexpr std::string_view kEarningIndex = "EarningIndex";
constexpr std::string_view kCountFactor = "timeToUpdateCountFactor";
constexpr std::string_view kEarningFactor = "timeToUpdateEarningFactor";
constexpr std::string_view kSpeedFactor = "timeToUpdateSpeedFactor";

constexpr float kGemDelay = 0.75f;
constexpr float kGemCountUpDuration = 1.5f;

// Takes a stored amount, or keeps the field's default. A resumed save should hold every amount; when one is
// lost the rest of the save is still worth more than a fresh start. A rejected entry has been reported as it
// was read, so only a missing one is told here.
void Restore(Money& field, const std::optional<Money>& stored, std::string_view key) {
    if (stored) {
        field = *stored;
        return;
    }
    if (!engine::Engine::Current().prefs().HasKey(key))
        engine::GetLog().Error("GetData: no amount under \"" + std::string(key) + "\"; keeping " +
                               field.ToString());
}

// An upgrade level one step up, held at the highest level a save may hold so that it never overflows and
// always loads again.
int NextLevel(int level) {
    return level < DataManager::kMaxLevel ? level + 1 : level;
}

// A gem count after adding `change`, held within the int's range.
int GemsPlus(int gems, int64_t change) {
    return static_cast<int>(
        std::clamp<int64_t>(gems + change, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

}  // namespace

void GameManager::OnCreate() {
    if (Instance) {
        // A second economy manager would request the workers' boats again and save over the first one's
        // economy, so it does nothing but remove itself.
        engine().Destroy(object());
        return;
    }
    Instance = this;
    InitGameData();
    updatedRewardAmount = currentEarningAmount;
}

void GameManager::OnStart() {
    // The loading overlay of the start-up scene has covered the screen until now.
    if (!IsInstance()) return;
    if (LoadingAnimation* loading = LoadingAnimation::Instance.get()) loading->DisableMe();
}

void GameManager::InitGameData() {
    if (DataManager::IsFirstTimeStart() != 0) {
        GetData();
        resumedStart_ = true;
        // The island as the last save left it, before the first worker lands.
        if (auto* island = WorkerManager::Instance.get())
            island->RestoreProgress(DataManager::IslandProgressState());
        for (int i = 0; i < totalEmployeesUnlocked; ++i) SpawnBoat();
    } else {
        currentEarningUpgradePrice = Money(500.0, MoneyPrefix::EMPTY);
        currentSpeedUpgradePrice = Money(500.0, MoneyPrefix::EMPTY);
        currentEmployeeCountPrice = Money(500.0, MoneyPrefix::EMPTY);
        totalEmployeesUnlocked = 1;
        totalMoney = Money();
        // Gems carry over into a new world.
        totalDiamonds = DataManager::TotalDiamonds();
        DataManager::IsFirstTimeStart(1);
        // A new world: welcome-back money of the last world goes with the rest of its economy.
        DataManager::PendingOfflineEarnings(Money());
        SpawnBoat();
        SaveData();
    }
    isSpeedMax = employeeSpeed >= employeeMaxSpeed;
    isEmployeeCountMax = totalEmployeesUnlocked >= maxEmployees;
}

void GameManager::GetData() {
    Restore(totalMoney, DataManager::TotalMoney(), "TotalMoney");
    Restore(currentEarningAmount, DataManager::EmployeeCurrentEarningAmount(),
            "EmployeeCurrentEarningAmount");
    Restore(currentEarningUpgradePrice, DataManager::EmployeeEarningUpgradeAmount(),
            "EmployeeEarningUpgradeAmount");
    Restore(currentEmployeeCountPrice, DataManager::EmployeeCountUpgradeAmount(),
            "EmployeeCountUpgradeAmount");
    Restore(currentSpeedUpgradePrice, DataManager::EmployeeSpeedUpgradeAmount(),
            "EmployeeSpeedUpgradeAmount");
    totalEmployeesUnlocked = DataManager::TotalEmployeesUnlocked();
    // The game never sells a speed below the starting one, and the purchase that reaches the top may pass
    // it by one step (two absorb the float rounding of the steps before it).
    if (auto speed = DataManager::EmployeeCurrentSpeed(employeeSpeed,
                                                       employeeMaxSpeed + 2.0f * employeeSpeedUpgradeValue))
        employeeSpeed = *speed;
    speedIndex = DataManager::MultiplyFactor(kSpeedIndex);
    // Each count level is one worker, and one boat to bring it.
    countIndex = DataManager::MultiplyFactorUpTo(kCountIndex, maxEmployees);
    earningIndex = DataManager::MultiplyFactor(kEarningIndex);
    timeToUpdateCountFactor = DataManager::TimeToUpgrade(kCountFactor);
    timeToUpdateEarningFactor = DataManager::TimeToUpgrade(kEarningFactor);
    timeToUpdateSpeedFactor = DataManager::TimeToUpgrade(kSpeedFactor);
    totalDiamonds = DataManager::TotalDiamonds();
    isEarningBoostEnable = DataManager::IsEarningBoostEnable() == 1;
    isBoostEnable = DataManager::IsBoostEnable() == 1;
    // Older saves may hold prices outside normal form; the total and the earning amount are used as read.
    currentEarningUpgradePrice = Money::Multiply(currentEarningUpgradePrice, 1.0);
    currentEmployeeCountPrice = Money::Multiply(currentEmployeeCountPrice, 1.0);
    currentSpeedUpgradePrice = Money::Multiply(currentSpeedUpgradePrice, 1.0);
    // The count level is the authority on unlocked workers; the stored count is only a record.
    totalEmployeesUnlocked = countIndex;
    currentSpeed = employeeSpeed;
}

void GameManager::SaveData() {
    DataManager::TotalMoney(totalMoney);
    DataManager::EmployeeCurrentEarningAmount(currentEarningAmount);
    DataManager::EmployeeEarningUpgradeAmount(currentEarningUpgradePrice);
    DataManager::EmployeeCountUpgradeAmount(currentEmployeeCountPrice);
    DataManager::EmployeeSpeedUpgradeAmount(currentSpeedUpgradePrice);
    DataManager::TotalEmployeesUnlocked(totalEmployeesUnlocked);
    DataManager::EmployeeCurrentSpeed(employeeSpeed);
    DataManager::MultiplyFactor(kSpeedIndex, speedIndex);
    DataManager::MultiplyFactor(kCountIndex, countIndex);
    DataManager::MultiplyFactor(kEarningIndex, earningIndex);
    DataManager::TimeToUpgrade(kCountFactor, timeToUpdateCountFactor);
    DataManager::TimeToUpgrade(kEarningFactor, timeToUpdateEarningFactor);
    DataManager::TimeToUpgrade(kSpeedFactor, timeToUpdateSpeedFactor);
    DataManager::TotalDiamonds(totalDiamonds);
    DataManager::IsEarningBoostEnable(isEarningBoostEnable ? 1 : 0);
    DataManager::IsBoostEnable(isBoostEnable ? 1 : 0);
    // In the same flush: the island as it stands, the welcome-back money still waiting and the moment of
    // this save, so that a start after it restores a matching island and counts the time away once.
    if (const auto* island = WorkerManager::Instance.get())
        DataManager::IslandProgressState(island->Progress());
    if (const auto* offline = OfflineEarnings::Instance.get()) offline->SaveData();
    DataManager::LastSaveMoment(engine().clock().Now());
    engine().prefs().Save();
}

void GameManager::StepDivisor(float& divisor) const {
    if (divisor > minimumFactor) divisor -= decreaseFactor;
}

void GameManager::UpdateEmployeeEarning() {
    // Unlike the other two upgrades, the earning price is computed with the divisor already reduced.
    StepDivisor(timeToUpdateEarningFactor);
    totalMoney = totalMoney - currentEarningUpgradePrice;
    const float multiplier = 30.0f / timeToUpdateEarningFactor;
    currentEarningUpgradePrice =
        Money::Multiply(Money::Multiply(currentEarningAmount, static_cast<double>(earningIndex)),
                        static_cast<double>(multiplier));
    currentEarningAmount = currentEarningAmount + additionAmountOnUpgrade;
    updatedRewardAmount = currentEarningAmount;
    earningIndex = NextLevel(earningIndex);
    EventManagerScript::MoneyUpdateCalled();
}

void GameManager::UpdateEmployeeSpeed() {
    if (employeeSpeed >= employeeMaxSpeed) {
        isSpeedMax = true;
        return;
    }
    totalMoney = totalMoney - currentSpeedUpgradePrice;
    employeeSpeed += employeeSpeedUpgradeValue;
    currentSpeed = employeeSpeed * boostFactor;
    const float multiplier = 30.0f / timeToUpdateSpeedFactor;
    currentSpeedUpgradePrice =
        Money::Multiply(Money::Multiply(currentEarningAmount, static_cast<double>(speedIndex)),
                        static_cast<double>(multiplier));
    speedIndex = NextLevel(speedIndex);
    StepDivisor(timeToUpdateSpeedFactor);
    EventManagerScript::MoneyUpdateCalled();
}

void GameManager::UpdateEmployeeCount() {
    if (totalEmployeesUnlocked >= maxEmployees) {
        isEmployeeCountMax = true;
        return;
    }
    totalMoney = totalMoney - currentEmployeeCountPrice;
    const float multiplier = 60.0f / timeToUpdateCountFactor;
    currentEmployeeCountPrice =
        Money::Multiply(Money::Multiply(currentEarningAmount, static_cast<double>(countIndex)),
                        static_cast<double>(multiplier));
    countIndex += 1;
    StepDivisor(timeToUpdateCountFactor);
    totalEmployeesUnlocked += 1;
    if (totalEmployeesUnlocked >= maxEmployees) isEmployeeCountMax = true;
    SpawnBoat();
    EventManagerScript::MoneyUpdateCalled();
}

void GameManager::UpdateMoney() {
    totalMoney = Money::Add(totalMoney, BlockEarning());
    EventManagerScript::MoneyUpdateCalled();
}

void GameManager::UpdateMoney(const Money& money) {
    totalMoney = Money::Add(totalMoney, money);
    EventManagerScript::MoneyUpdateCalled();
}

// Gems are counted in full the moment they are gained or spent, and only the count on screen waits and
// counts up. A count-up that took its start and end from totalDiamonds itself, and wrote into it as it went,
// lost or made gems whenever a second gain or a spend fell inside it, and a save during it stored a count
// short of the gain.
void GameManager::UpdateDiamonds(int diamonds) {
    if (auto* effects = ParticleManager::Instance.get()) effects->ShowMoveAbleGems();
    const int before = totalDiamonds;
    totalDiamonds = GemsPlus(totalDiamonds, diamonds);
    const int gained = totalDiamonds - before;
    if (gained <= 0) return;
    unshownDiamonds_ += gained;
    waitingDiamonds_ += gained;
    engine().scheduler.Start(this, UpdateDiamonds(gained, kGemDelay));
}

engine::Routine GameManager::UpdateDiamonds(int addGems, float invokeDuration) {
    co_await engine::WaitSeconds{invokeDuration};
    waitingDiamonds_ -= addGems;
    // The count-up outlives a disable but not the economy manager itself.
    engine::Ref<GameManager> self(this);
    engine()
        .tweens
        .ValueInt(&object(), addGems, 0, kGemCountUpDuration,
                  [self, left = addGems](int unshown) mutable {
                      if (auto* gm = self.get()) gm->unshownDiamonds_ -= left - unshown;
                      left = unshown;
                  })
        .SetEase(engine::Ease::Linear);
}

int GameManager::ShownDiamonds() const {
    // A spend shows at once; one larger than the count on screen holds it at zero until the count-up has
    // caught up.
    const int64_t unshown = std::clamp<int64_t>(unshownDiamonds_, 0, std::max(totalDiamonds, 0));
    return static_cast<int>(totalDiamonds - unshown);
}

void GameManager::DetectDiamonds(int diamonds) {
    totalDiamonds = GemsPlus(totalDiamonds, -static_cast<int64_t>(diamonds));
    if (auto* gui = GamePlayGui::Instance.get()) gui->UpdateDiamonds();
}

void GameManager::UpdateBooster(int newBooster) {
    boostFactor = static_cast<float>(newBooster);
    currentSpeed = employeeSpeed * static_cast<float>(newBooster);
    isBoostEnable = true;
}

void GameManager::HideBooster() {
    boostFactor = 1.0f;
    isBoostEnable = false;
    currentSpeed = employeeSpeed;
}

void GameManager::CalculateUpdatedRewardAmount() {
    updatedRewardAmount = currentEarningAmount;
}

void GameManager::SpawnBoat() {
    if (auto* workers = WorkerManager::Instance.get()) workers->SpawnBoat();
}

void GameManager::OnPause(bool paused) {
    if (!paused || !IsInstance()) return;
    engine().log().Debug("Save Data On Pause");
    SaveData();
}

void GameManager::OnFocus(bool focused) {
    if (focused || !IsInstance()) return;
    engine().log().Debug("Save Data On Focus Lost");
    SaveData();
}

void GameManager::OnQuit() {
    if (IsInstance()) SaveData();
}

void GameManager::OnDisable() {
    if (!IsInstance()) return;
    engine().log().Debug("Save Data On Disable");
    SaveData();
    // The engine stops this manager's routines now, so gains still waiting for their count-up would never
    // show; they are in the total already, and show at once.
    unshownDiamonds_ -= waitingDiamonds_;
    waitingDiamonds_ = 0;
}

}  // namespace Managers
