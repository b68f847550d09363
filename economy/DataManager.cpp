/*
 * Keeps the player's money, upgrade prices, levels, boosts and island progress in the engine's
 * preference store, with a getter and a setter overload for most values. Getters distrust the
 * store: amounts pass through ReadMoney, numbers through a range, and texts through a parser, so a
 * bad entry becomes an empty result or a default. Money setters share WriteMoney, which refuses
 * amounts that are not finite. The component itself only has to persist across scenes and reset
 * the fallback money when it is created.
 */
#include "economy/DataManager.h"

#include <cmath>
#include <limits>
#include <string>

namespace {

// These texts are the keys of existing saves: changing one leaves the value already stored under
// the old text unread.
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
constexpr std::string_view kIslandProgress = "IslandProgress";
constexpr std::string_view kLastSaveMoment = "LastSaveMoment";
constexpr std::string_view kPendingOfflineEarnings = "PendingOfflineEarnings";

// The nearest 32-bit float to 11.4, the starting price divisor of every upgrade.
constexpr float kDefaultTimeToUpgrade = 11.4f;

// Used as a range, the two limits together accept every 32-bit value, so no stored integer is
// refused for its size.
constexpr int32_t kIntMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kIntMax = std::numeric_limits<int32_t>::max();

// Which amounts a key may hold. A total may be zero; a price or an earning of zero makes every purchase
// free and every block worthless, and a negative one pays the player for buying.
enum class AmountFloor { Zero, AboveZero };

// Builds the key of a value kept once per upgrade type: "TimeToUpgrade" and a type "A" give
// "TimeToUpgradeA". The type is not checked, so a different spelling addresses a different entry.
std::string Joined(std::string_view a, std::string_view b) {
    std::string key;
    key.reserve(a.size() + b.size());
    key.append(a).append(b);
    return key;
}

// The amount under `key`: empty when absent, and empty with one rejection line when the entry is not a
// text, is empty or unreadable, or lies outside the key's range.
std::optional<Money> ReadMoney(engine::PlayerPrefs& store, std::string_view key, AmountFloor floor) {
    // An absent entry is normal in a new game and returns without a report; the failures below
    // each report one reason.
    const std::optional<engine::PrefEntry> entry = store.Entry(key);
    if (!entry) return std::nullopt;
    if (entry->type != engine::PrefType::String) {
        store.ReportRejected(key, "not a text");
        return std::nullopt;
    }
    const std::optional<Money> money = Money::FromJson(entry->valueText);
    if (!money) {
        store.ReportRejected(key, entry->valueText.empty() ? "empty" : "not a money amount");
        return std::nullopt;
    }
    // FromJson only gives finite mantissas, but a large one at a high prefix is still beyond a double.
    const double amount = money->ToDouble();
    const char* problem = nullptr;
    // Written as a negated comparison so that NaN fails it too; a plain "greater than" would let
    // NaN through. A stored -5 passes here and is caught by the floor test below, while 0 is
    // refused only for keys that need an amount above zero.
    if (!(amount <= Money::kLargestAmount)) {
        problem = " is beyond the largest amount";
    } else if (floor == AmountFloor::Zero && amount < 0.0) {
        problem = " is below zero";
    } else if (floor == AmountFloor::AboveZero && !(amount > 0.0)) {
        problem = " is not above zero";
    }
    if (problem) {
        // The text as stored, cut short: an edited save may hold any amount of spacing.
        store.ReportRejected(key, entry->valueText.substr(0, 80) + problem);
        return std::nullopt;
    }
    return money;
}

// Checks only that the amount is finite; the floor of each key is applied when it is read.
void WriteMoney(engine::PlayerPrefs& store, std::string_view key, const Money& money) {
    // JSON has no NaN or infinity: such an amount would be stored as null and read back as nothing, so the
    // last finite amount stays in its place.
    if (!std::isfinite(money.ToDouble())) {
        engine::GetLog().Error("DataManager: not saving " + money.ToString() + " under " + std::string(key) +
                               "; the stored amount stays");
        return;
    }
    store.SetString(key, money.ToJson());
}

}  // namespace

// Uses the current engine rather than the component's own engine(), so the accessors depend on no
// field of a DataManager, only on an engine being current.
engine::PlayerPrefs& DataManager::Store() {
    return engine::Engine::Current().prefs();
}

std::optional<Money> DataManager::DefaultMoney() {
    return ReadMoney(Store(), kDefaultMoney, AmountFloor::Zero);
}
void DataManager::DefaultMoney(const Money& money) {
    WriteMoney(Store(), kDefaultMoney, money);
}

// The key is chosen by presence, not by validity: without a TotalMoney entry the default money is
// read, but a TotalMoney entry that is present and rejected gives an empty result in that call,
// not the default.
std::optional<Money> DataManager::TotalMoney() {
    auto& store = Store();
    return ReadMoney(store, store.HasKey(kTotalMoney) ? kTotalMoney : kDefaultMoney, AmountFloor::Zero);
}
void DataManager::TotalMoney(const Money& money) {
    WriteMoney(Store(), kTotalMoney, money);
}

// Empty means absent or rejected alike, so the caller must bring its own starting price. The same
// holds for the speed, count and current earning amounts below.
std::optional<Money> DataManager::EmployeeEarningUpgradeAmount() {
    return ReadMoney(Store(), kEarningUpgradeAmount, AmountFloor::AboveZero);
}
void DataManager::EmployeeEarningUpgradeAmount(const Money& money) {
    WriteMoney(Store(), kEarningUpgradeAmount, money);
}

std::optional<Money> DataManager::EmployeeSpeedUpgradeAmount() {
    return ReadMoney(Store(), kSpeedUpgradeAmount, AmountFloor::AboveZero);
}
void DataManager::EmployeeSpeedUpgradeAmount(const Money& money) {
    WriteMoney(Store(), kSpeedUpgradeAmount, money);
}

std::optional<Money> DataManager::EmployeeCountUpgradeAmount() {
    return ReadMoney(Store(), kCountUpgradeAmount, AmountFloor::AboveZero);
}
void DataManager::EmployeeCountUpgradeAmount(const Money& money) {
    WriteMoney(Store(), kCountUpgradeAmount, money);
}

std::optional<Money> DataManager::EmployeeCurrentEarningAmount() {
    return ReadMoney(Store(), kCurrentEarningAmount, AmountFloor::AboveZero);
}
void DataManager::EmployeeCurrentEarningAmount(const Money& money) {
    WriteMoney(Store(), kCurrentEarningAmount, money);
}

// Without an entry the player has 0 diamonds, and a negative count is out of range.
int32_t DataManager::TotalDiamonds() {
    return Store().GetIntInRange(kTotalDiamonds, 0, 0, kIntMax);
}
void DataManager::TotalDiamonds(int32_t value) {
    Store().SetInt(kTotalDiamonds, value);
}

// The full integer range is accepted, so callers may meet values other than 0 and 1; an absent
// entry reads as 0.
int32_t DataManager::IsFirstTimeStart() {
    return Store().GetIntInRange(kIsFirstTimeStart, 0, kIntMin, kIntMax);
}
void DataManager::IsFirstTimeStart(int32_t value) {
    Store().SetInt(kIsFirstTimeStart, value);
}

// Shares its upper bound, kMaxLevel, with the default cap of MultiplyFactor.
int32_t DataManager::TotalEmployeesUnlocked() {
    return Store().GetIntInRange(kTotalEmployeesUnlocked, 0, 0, kMaxLevel);
}
void DataManager::TotalEmployeesUnlocked(int32_t value) {
    Store().SetInt(kTotalEmployeesUnlocked, value);
}

int32_t DataManager::IsEarningBoostEnable() {
    return Store().GetIntInRange(kIsEarningBoostEnable, 0, kIntMin, kIntMax);
}
void DataManager::IsEarningBoostEnable(int32_t value) {
    Store().SetInt(kIsEarningBoostEnable, value);
}

int32_t DataManager::IsBoostEnable() {
    return Store().GetIntInRange(kIsBoostEnable, 0, kIntMin, kIntMax);
}
void DataManager::IsBoostEnable(int32_t value) {
    Store().SetInt(kIsBoostEnable, value);
}

// The caller supplies the allowed range. With 1 to 5, a stored 9 is rejected and comes back empty,
// just like an absent entry, so the caller falls back in both cases.
std::optional<float> DataManager::EmployeeCurrentSpeed(float minSpeed, float maxSpeed) {
    auto& store = Store();
    if (!store.HasKey(kEmployeeCurrentSpeed)) return std::nullopt;
    // NaN stands for "rejected": no stored float in range can be NaN.
    const float speed = store.GetFloatInRange(kEmployeeCurrentSpeed, std::numeric_limits<float>::quiet_NaN(),
                                              minSpeed, maxSpeed);
    // NaN compares unequal even to itself, so an equality test against the fallback would never
    // match.
    if (std::isnan(speed)) return std::nullopt;
    return speed;
}
void DataManager::EmployeeCurrentSpeed(float value) {
    Store().SetFloat(kEmployeeCurrentSpeed, value);
}

int32_t DataManager::MultiplyFactor(std::string_view type) {
    return MultiplyFactorUpTo(type, kMaxLevel);
}
// Lets a caller set a tighter cap than kMaxLevel: with maxLevel 10, a stored 12 is out of range.
// The lowest level is 1, which is also the value without an entry, so 0 is never a valid factor.
int32_t DataManager::MultiplyFactorUpTo(std::string_view type, int32_t maxLevel) {
    return Store().GetIntInRange(Joined(kMultiplyFactor, type), 1, 1, maxLevel);
}
void DataManager::MultiplyFactor(std::string_view type, int32_t value) {
    Store().SetInt(Joined(kMultiplyFactor, type), value);
}

// Each type has its own divisor and starts from the shared default of 11.4. The range keeps a
// damaged save from feeding an extreme divisor into the prices.
float DataManager::TimeToUpgrade(std::string_view type) {
    return Store().GetFloatInRange(Joined(kTimeToUpgrade, type), kDefaultTimeToUpgrade, kMinTimeToUpgrade,
                                   kMaxTimeToUpgrade);
}
void DataManager::TimeToUpgrade(std::string_view type, float value) {
    Store().SetFloat(Joined(kTimeToUpgrade, type), value);
}

std::optional<IslandProgress> DataManager::IslandProgressState() {
    auto& store = Store();
    const std::optional<engine::PrefEntry> entry = store.Entry(kIslandProgress);
    if (!entry) return std::nullopt;
    if (entry->type != engine::PrefType::String) {
        store.ReportRejected(kIslandProgress, "not a text");
        return std::nullopt;
    }
    std::string why;
    // The parser fills in the reason for a failure, which is passed on only when no state came
    // back.
    std::optional<IslandProgress> state = IslandProgress::Parse(entry->valueText, why);
    if (!state) store.ReportRejected(kIslandProgress, why);
    return state;
}
void DataManager::IslandProgressState(const IslandProgress& state) {
    Store().SetString(kIslandProgress, state.ToJson());
}
// Lets a caller reject the stored progress for a reason of its own, through the same report that a
// failed read uses.
void DataManager::SetAsideIslandProgress(std::string_view why) {
    Store().ReportRejected(kIslandProgress, why);
}

std::optional<engine::DateTime> DataManager::LastSaveMoment() {
    auto& store = Store();
    const std::optional<engine::PrefEntry> entry = store.Entry(kLastSaveMoment);
    if (!entry) return std::nullopt;
    // Stays empty for an entry of the wrong type as well as for unreadable text, so one report
    // below covers both.
    std::optional<engine::DateTime> moment;
    if (entry->type == engine::PrefType::String) moment = engine::DateTime::ParseRoundTrip(entry->valueText);
    if (!moment) store.ReportRejected(kLastSaveMoment, "not a moment: " + entry->valueText.substr(0, 80));
    return moment;
}
void DataManager::LastSaveMoment(const engine::DateTime& moment) {
    Store().SetString(kLastSaveMoment, moment.ToRoundTrip());
}

// Absent and rejected entries both become a default Money, so callers need no check for an empty
// result.
Money DataManager::PendingOfflineEarnings() {
    const std::optional<Money> money = ReadMoney(Store(), kPendingOfflineEarnings, AmountFloor::Zero);
    return money ? Money::Multiply(*money, 1.0) : Money();
}
void DataManager::PendingOfflineEarnings(const Money& money) {
    // Zero, negative and NaN amounts all fail this test and remove the entry, so nothing is left
    // waiting. An infinite amount passes it, but WriteMoney then refuses it and the earlier amount
    // stays.
    if (money.ToDouble() > 0.0)
        WriteMoney(Store(), kPendingOfflineEarnings, money);
    else
        Store().DeleteKey(kPendingOfflineEarnings);
}

void DataManager::OnCreate() {
    // Every load of the gameplay scene brings a DataManager; the first one already persists, so a later copy
    // only refreshes the fallback and removes itself instead of piling up across worlds.
    bool alreadyPersists = false;
    // A persisting DataManager is recognised by living in a different scene from this one. One
    // already due for destruction is skipped, because counting it could leave no DataManager at
    // all.
    for (DataManager* other : engine().FindObjectsOfType<DataManager>(true))
        if (other != this && other->object().scene() != object().scene() && !other->object().pendingDestroy())
            alreadyPersists = true;
    if (alreadyPersists)
        engine().Destroy(object());
    else
        engine().DontDestroyOnLoad(object());
    // Runs in both cases, even for a copy that is about to go, so the fallback that TotalMoney
    // uses is rewritten on every creation; the TotalMoney entry itself is not touched.
    DefaultMoney(Money());
}
