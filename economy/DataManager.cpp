#include "economy/DataManager.h"

#include <string>

namespace {

constexpr std::string_view kDefaultMoney = "DefaultMoney__";
constexpr std::string_view kTotalMoney = "TotalMoney";
constexpr std::string_view kTotalDiamonds = "TotalDiamonds";
constexpr std::string_view kIsFirstTimeStart = "IsFirstTimeStart";
constexpr std::string_view kEarningUpgradeAmount = "EmployeeEarningUpgradeAmount";
constexpr std::string_view kSpeedUpgradeAmount = "EmployeeSpeedUpgradeAmount";
constexpr std::string_view kCountUpgradeAmount = "EmployeeCountUpgradeAmount";
constexpr std::string_view kCurrentEarningAmount = "EmployeeCurrentEarningAmount";
constexpr std::string_view kTotalEmployeesUnlocked = "TotalEmployeesUnlocked";
constexpr std::string_view kEmployeeCurrentSpeed = "EmployeeCurrentSpeed";
constexpr std::string_view kIsEarningBoostEnable = "IsEarningBoostEnable";
constexpr std::string_view kIsBoostEnable = "IsBoostEnable";
constexpr std::string_view kMultiplyFactor = "MultiplyFactor";
constexpr std::string_view kTimeToUpgrade = "TimeToUpgrade";

// The nearest 32-bit float to 11.4, the starting price divisor of every upgrade.
constexpr float kDefaultTimeToUpgrade = 11.4f;

std::string Joined(std::string_view a, std::string_view b) {
    std::string key;
    key.reserve(a.size() + b.size());
    key.append(a).append(b);
    return key;
}

}  // namespace

engine::PlayerPrefs& DataManager::Store() {
    return engine::Engine::Current().prefs();
}

std::optional<Money> DataManager::ReadMoney(std::string_view key) {
    return Money::FromJson(Store().GetString(key));
}

void DataManager::WriteMoney(std::string_view key, const Money& money) {
    Store().SetString(key, money.ToJson());
}

std::optional<Money> DataManager::DefaultMoney() {
    return ReadMoney(kDefaultMoney);
}
void DataManager::DefaultMoney(const Money& money) {
    WriteMoney(kDefaultMoney, money);
}

std::optional<Money> DataManager::TotalMoney() {
    auto& store = Store();
    return Money::FromJson(store.GetString(kTotalMoney, store.GetString(kDefaultMoney)));
}
void DataManager::TotalMoney(const Money& money) {
    WriteMoney(kTotalMoney, money);
}

std::optional<Money> DataManager::EmployeeEarningUpgradeAmount() {
    return ReadMoney(kEarningUpgradeAmount);
}
void DataManager::EmployeeEarningUpgradeAmount(const Money& money) {
    WriteMoney(kEarningUpgradeAmount, money);
}

std::optional<Money> DataManager::EmployeeSpeedUpgradeAmount() {
    return ReadMoney(kSpeedUpgradeAmount);
}
void DataManager::EmployeeSpeedUpgradeAmount(const Money& money) {
    WriteMoney(kSpeedUpgradeAmount, money);
}

std::optional<Money> DataManager::EmployeeCountUpgradeAmount() {
    return ReadMoney(kCountUpgradeAmount);
}
void DataManager::EmployeeCountUpgradeAmount(const Money& money) {
    WriteMoney(kCountUpgradeAmount, money);
}

std::optional<Money> DataManager::EmployeeCurrentEarningAmount() {
    return ReadMoney(kCurrentEarningAmount);
}
void DataManager::EmployeeCurrentEarningAmount(const Money& money) {
    WriteMoney(kCurrentEarningAmount, money);
}

int32_t DataManager::TotalDiamonds() {
    return Store().GetInt(kTotalDiamonds, 0);
}
void DataManager::TotalDiamonds(int32_t value) {
    Store().SetInt(kTotalDiamonds, value);
}

int32_t DataManager::IsFirstTimeStart() {
    return Store().GetInt(kIsFirstTimeStart, 0);
}
void DataManager::IsFirstTimeStart(int32_t value) {
    Store().SetInt(kIsFirstTimeStart, value);
}

int32_t DataManager::TotalEmployeesUnlocked() {
    return Store().GetInt(kTotalEmployeesUnlocked, 0);
}
void DataManager::TotalEmployeesUnlocked(int32_t value) {
    Store().SetInt(kTotalEmployeesUnlocked, value);
}

int32_t DataManager::IsEarningBoostEnable() {
    return Store().GetInt(kIsEarningBoostEnable, 0);
}
void DataManager::IsEarningBoostEnable(int32_t value) {
    Store().SetInt(kIsEarningBoostEnable, value);
}

int32_t DataManager::IsBoostEnable() {
    return Store().GetInt(kIsBoostEnable, 0);
}
void DataManager::IsBoostEnable(int32_t value) {
    Store().SetInt(kIsBoostEnable, value);
}

float DataManager::EmployeeCurrentSpeed() {
    return Store().GetFloat(kEmployeeCurrentSpeed, 0.0f);
}
void DataManager::EmployeeCurrentSpeed(float value) {
    Store().SetFloat(kEmployeeCurrentSpeed, value);
}

int32_t DataManager::MultiplyFactor(std::string_view type) {
    return Store().GetInt(Joined(kMultiplyFactor, type), 1);
}
void DataManager::MultiplyFactor(std::string_view type, int32_t value) {
    Store().SetInt(Joined(kMultiplyFactor, type), value);
}

float DataManager::TimeToUpgrade(std::string_view type) {
    return Store().GetFloat(Joined(kTimeToUpgrade, type), kDefaultTimeToUpgrade);
}
void DataManager::TimeToUpgrade(std::string_view type, float value) {
    Store().SetFloat(Joined(kTimeToUpgrade, type), value);
}

void DataManager::OnCreate() {
    // Every load of the gameplay scene brings a DataManager; the first one already persists, so a later copy
    // only refreshes the fallback and removes itself instead of piling up across worlds.
    bool alreadyPersists = false;
    for (DataManager* other : engine().FindObjectsOfType<DataManager>(true))
        if (other != this && other->object().scene() != object().scene() && !other->object().pendingDestroy())
            alreadyPersists = true;
    if (alreadyPersists)
        engine().Destroy(object());
    else
        engine().DontDestroyOnLoad(object());
    DefaultMoney(Money());
}
