/*
 * Sells timed speed multipliers and time warps for gems and carries both across sessions. A
 * purchase takes the gems, starts or extends a countdown, folds its multiplier into
 * currentBoosterSpeed and passes that sum to GameManager, whose boostFactor the strip then
 * displays. The list activeBoosters is the shared state: purchase, expiry, saving and restoring
 * all work on it, with one entry for each multiplier. Restoring has two stages, the second delayed
 * so that expired countdowns can drop out first. A time warp is paid out as money only on
 * collection and waits in the preferences until then.
 */
#include "boosters/BoosterManager.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <optional>
#include <set>
#include <string_view>

#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "workers/ParticleManager.h"

engine::Ref<BoosterManager> BoosterManager::Instance;

namespace {

constexpr const char* kTimerName = "BoosterTimer-";

// Looked up afresh on each call and possibly null, so callers test the result before using it.
Managers::GameManager* Economy() {
    return Managers::GameManager::Instance.get();
}

void SetText(engine::Text* label, std::string text) {
    if (label) label->text = std::move(text);
}

// "x2", "x2.5": the letter and a float in the shortest form that reads back to it.
std::string Times(float value) {
    char buf[32] = {'x'};
    // to_chars writes no terminating zero, so the string is cut at result.ptr rather than read as
    // a C string.
    const auto result = std::to_chars(buf + 1, buf + sizeof buf, value);
    return std::string(buf, result.ptr);
}

// `prefix` then `rest`, built by appending (GCC 12 warns falsely on a literal added before a temporary).
std::string Joined(std::string_view prefix, std::string_view rest) {
    std::string text;
    text.reserve(prefix.size() + rest.size());
    return text.append(prefix).append(rest);
}

// A countdown's seconds held within what a countdown may run; the sum of a pool can pass it in principle.
int ClampDuration(int64_t seconds) {
    // The clamp runs in 64 bits before the cast, so a sum too large for int is cut to the limit
    // instead of wrapping, and a negative one becomes 0.
    return static_cast<int>(
        std::clamp<int64_t>(seconds, 0, static_cast<int64_t>(SpeedBoosterTimer::kMaxDurationSeconds)));
}

// The parts are views into `text`, which must outlive them. An empty text gives one empty part,
// and "2," gives "2" and an empty part, so the result is never empty.
std::vector<std::string_view> Split(std::string_view text) {
    std::vector<std::string_view> parts;
    for (size_t start = 0;;) {
        const size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string_view::npos ? text.npos : comma - start));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return parts;
}

// One list entry as a decimal int, spaces around it allowed; 0 for anything else.
int ParseEntry(std::string_view entry) {
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    int value = 0;
    const auto [end, ec] = std::from_chars(entry.data(), entry.data() + entry.size(), value);
    // Trailing characters ("2x") and overflow both end here. The 0 then fails the range checks in
    // ActivateSavedBoosters, so a damaged entry is reported there and skipped.
    if (ec != std::errc() || end != entry.data() + entry.size()) return 0;
    return value;
}

// Keeps the order of the container, so two lists built from the same boosters match by position:
// x2 held once and x3 held twice give "2,3" and "1,2".
template <class Map, class F>
std::string JoinedList(const Map& map, F&& field) {
    std::string text;
    for (const auto& [speed, entry] : map) {
        if (!text.empty()) text += ',';
        text += std::to_string(field(speed, entry));
    }
    return text;
}

}  // namespace

// ---- stored values ------------------------------------------------------------------------------

int BoosterManager::TotalActivatedBooster() const {
    return engine().prefs().GetIntInRange(kTotalActivatedBooster, 0, 0, kMaxActiveBoosters);
}

void BoosterManager::TotalActivatedBooster(int value) {
    engine().prefs().SetInt(kTotalActivatedBooster, value);
}

Money BoosterManager::PendingTimeWarp() const {
    engine::PlayerPrefs& prefs = engine().prefs();
    const std::optional<engine::PrefEntry> entry = prefs.Entry(kPendingTimeWarp);
    // A missing key is the normal case of nothing waiting, so it is not reported.
    if (!entry) return Money();
    std::optional<Money> amount;
    if (entry->type == engine::PrefType::String) amount = Money::FromJson(entry->valueText);
    // The comparisons are negated so that NaN, which fails every ordering test, is rejected too. A
    // value of another type leaves `amount` empty and is rejected with it.
    if (!amount || !(amount->ToDouble() >= 0.0) || !(amount->ToDouble() <= Money::kLargestAmount)) {
        prefs.ReportRejected(kPendingTimeWarp,
                             "not an amount from 0 to the largest: " + entry->valueText.substr(0, 80));
        return Money();
    }
    return Money::Multiply(*amount, 1.0);
}

void BoosterManager::PendingTimeWarp(const Money& amount) {
    if (amount.ToDouble() > 0.0)
        engine().prefs().SetString(kPendingTimeWarp, amount.ToJson());
    else
        engine().prefs().DeleteKey(kPendingTimeWarp);
}

// ---- lifecycle ----------------------------------------------------------------------------------

void BoosterManager::OnCreate() {
    Instance = this;
    tmpMoney = Money();
    // 1 stands for no booster running. The first booster replaces it rather than adding to it.
    currentBoosterSpeed = 1;
    activeBoosters.clear();
}

void BoosterManager::OnStart() {
    // With boosters saved, this only rebuilds the entries and their countdowns; the multiplier
    // reaches the economy later, in UpdateBoosterOnStart.
    ActivateSavedBoosters();
    UpdateTimeWrapsValues();
    // A time warp paid for before the last quit is still waiting to be collected; a stored amount that was
    // rejected goes, so that it is reported once.
    const Money pending = PendingTimeWarp();
    if (pending.ToDouble() > 0.0)
        ShowTimePanel(pending);
    else
        PendingTimeWarp(Money());
}

void BoosterManager::OnUpdate(float) {
    if (!isBoostEnable || !timerText) return;
    // The format flag is set by GetKeyWithMaxValue when the set of boosters changes, not as the
    // seconds pass here.
    timerText->text = showTimeInHours ? GetMaxBoosterTime() : GetMaxBoosterTimeInMint();
}

void BoosterManager::OnDisable() {
    SaveActiveBoosters();
}

void BoosterManager::OnPause(bool paused) {
    if (paused) SaveActiveBoosters();
}

void BoosterManager::OnQuit() {
    SaveActiveBoosters();
}

// ---- the map ------------------------------------------------------------------------------------

BoosterManager::ActiveBooster* BoosterManager::Find(int speed) {
    // The returned pointer points into the vector, so adding or erasing an entry can invalidate
    // it.
    for (auto& [key, entry] : activeBoosters)
        if (key == speed) return &entry;
    return nullptr;
}

const BoosterManager::ActiveBooster* BoosterManager::Find(int speed) const {
    for (const auto& [key, entry] : activeBoosters)
        if (key == speed) return &entry;
    return nullptr;
}

// Copies the template beside the original, or builds a bare countdown if there is no template or
// the copy lacks the component. Either way the object is named after its multiplier, and the
// caller still has to start it.
SpeedBoosterTimer& BoosterManager::CloneTimer(int speed) {
    const std::string name = kTimerName + std::to_string(speed);
    SpeedBoosterTimer* timer = nullptr;
    if (boosterSpeedBoosterTimer) {
        engine::SceneObject& source = boosterSpeedBoosterTimer->object();
        engine::SceneObject& copy = engine().Instantiate(source, source.parent());
        timer = copy.GetComponent<SpeedBoosterTimer>();
    }
    if (!timer) {
        // Without a template the countdowns still need a home: a plain hidden object under the manager.
        engine::SceneObject& o = engine().CreateObject(name, &object());
        o.SetActive(false);
        timer = &o.AddComponent<SpeedBoosterTimer>();
    }
    timer->object().SetName(name);
    return *timer;
}

engine::Ref<SpeedBoosterTimer> BoosterManager::StartNewTimer(int speed, int seconds) {
    SpeedBoosterTimer& timer = CloneTimer(speed);
    timer.maxTimeInSec = static_cast<float>(seconds);
    timer.remainingTime = seconds;
    // The seconds are set before the start, so the countdown begins with its full length. The
    // false marks a new purchase; ActiveSavedBooster passes true and sets no seconds.
    timer.StartBooster(false, speed);
    return engine::Ref<SpeedBoosterTimer>(&timer);
}

// ---- purchases ----------------------------------------------------------------------------------

void BoosterManager::OnBoosterButtonClick(int index) {
    // The index is checked against the price, time and factor lists before gems are taken, so an
    // entry absent from one of them costs the player nothing.
    if (index < 0 || static_cast<size_t>(index) >= boosterGemsRequired.size()) return;
    if (static_cast<size_t>(index) >= boosterTime.size() ||
        static_cast<size_t>(index) >= boosterFactor.size())
        return;
    Managers::GameManager* gm = Economy();
    if (!gm) return;
    const int price = boosterGemsRequired[static_cast<size_t>(index)];
    if (gm->totalDiamonds < price) {
        if (auto* gui = GamePlayGui::Instance.get()) gui->ShowNotEnoughPanel();
        engine().log().Debug("Not Enough Diamonds. You Need " +
                             std::to_string(static_cast<int64_t>(price) - gm->totalDiamonds) +
                             " More Diamonds");
        return;
    }
    engine().log().Debug("Current Index " + std::to_string(index));
    gm->DetectDiamonds(price);
    // boosterTime is in minutes: 30 becomes 1800 seconds. The product is formed in 64 bits and
    // then clamped.
    const int seconds = ClampDuration(static_cast<int64_t>(boosterTime[static_cast<size_t>(index)]) * 60);
    engine().log().Debug("Current Booster Time " + std::to_string(seconds));
    ActivateNewBooster(boosterFactor[static_cast<size_t>(index)], seconds);
    ShowBoosterPanel(index);
    ShowHeaderBoosterIcon(index);
    isBoostEnable = true;
    SlideTimerPanel(kTimerPanelShownY);
    // Comes after ActivateNewBooster, because the label reads the economy's boostFactor and not
    // this class's own sum.
    ShowMultiplier();
}

// The sum decides the case. From nothing, x2 gives 2 and x3 beside it gives 5; another x2 then
// raises that entry's count to 2 and the sum to 7. An x2 bought while x2 alone runs equals the
// sum, so it takes the pooling branch: time is added and the multiplier stays 2.
void BoosterManager::ActivateNewBooster(int boosterSpeed, int boostTime) {
    Managers::GameManager* gm = Economy();
    if (boosterSpeed == currentBoosterSpeed) {
        // The combined multiplier bought again: every running countdown pools into one.
        const int rest = GetAllBoostersRemainingTime();
        // With x2 at 600 seconds and x3 at 900, buying x5 for 1800 leaves a single x5 entry of
        // 3300 seconds, before any clamping. The old entries are already gone when the new one is
        // added.
        engine::Ref<SpeedBoosterTimer> timer =
            StartNewTimer(boosterSpeed, ClampDuration(static_cast<int64_t>(rest) + boostTime));
        activeBoosters.push_back({boosterSpeed, {timer, 1}});
        currentBoosterSpeed = boosterSpeed;
        GetKeyWithMaxValue();
    } else if (ActiveBooster* entry = Find(boosterSpeed)) {
        // Stacked beside other boosters: its countdown is extended and its multiplier counts once more.
        const int rest = entry->timer ? entry->timer->remainingTime : 0;
        if (entry->timer) entry->timer->DestroyThisObject();
        entry->timer = StartNewTimer(boosterSpeed, ClampDuration(static_cast<int64_t>(rest) + boostTime));
        // At the count limit a purchase still adds its time, but the multiplier no longer grows.
        if (entry->count < kMaxBoosterCount) {
            entry->count += 1;
            currentBoosterSpeed += boosterSpeed;
        }
        GetKeyWithMaxValue();
    } else {
        engine::Ref<SpeedBoosterTimer> timer = StartNewTimer(boosterSpeed, ClampDuration(boostTime));
        activeBoosters.push_back({boosterSpeed, {timer, 1}});
        // A sum of 1 means nothing was running, so the first x2 gives 2 and not 3.
        currentBoosterSpeed = currentBoosterSpeed == 1 ? boosterSpeed : currentBoosterSpeed + boosterSpeed;
        GetKeyWithMaxValue();
    }
    if (gm) gm->UpdateBooster(currentBoosterSpeed);
}

// Not a plain query: it destroys the countdowns it adds up and empties the list. The caller must
// put a new entry in place or end the boost.
int BoosterManager::GetAllBoostersRemainingTime() {
    int64_t rest = 0;
    for (auto& [speed, entry] : activeBoosters) {
        if (SpeedBoosterTimer* timer = entry.timer.get()) {
            rest += timer->remainingTime;
            timer->DestroyThisObject();
        }
    }
    activeBoosters.clear();
    return ClampDuration(rest);
}

// Chooses the booster whose countdown the strip displays, the one with the most seconds left. On a
// tie the later entry wins, because a candidate is passed over only when strictly shorter. Call it
// after each change to the list, since the key it stores may name an entry that has been removed.
void BoosterManager::GetKeyWithMaxValue() {
    if (activeBoosters.empty()) return;
    auto remaining = [](const ActiveBooster& b) { return b.timer ? b.timer->remainingTime : 0; };
    const std::pair<int, ActiveBooster>* chosen = &activeBoosters.front();
    for (const auto& next : activeBoosters)
        if (!(remaining(next.second) < remaining(chosen->second))) chosen = &next;
    highestValueKey = chosen->first;
    // Exactly 3600 seconds still uses the minutes format.
    showTimeInHours = remaining(chosen->second) > 3600;
}

std::string BoosterManager::GetMaxBoosterTime() const {
    // highestValueKey outlives its entry, so a failed lookup is expected here and yields an empty
    // text.
    const ActiveBooster* chosen = activeBoosters.empty() ? nullptr : Find(highestValueKey);
    return chosen && chosen->timer ? chosen->timer->GetRemainingTime() : std::string();
}

std::string BoosterManager::GetMaxBoosterTimeInMint() const {
    const ActiveBooster* chosen = activeBoosters.empty() ? nullptr : Find(highestValueKey);
    return chosen && chosen->timer ? chosen->timer->GetRemainingTimeInMint() : std::string();
}

void BoosterManager::DeActiveBooster(int boosterSpeed) {
    auto it = std::find_if(activeBoosters.begin(), activeBoosters.end(),
                           [boosterSpeed](const auto& e) { return e.first == boosterSpeed; });
    if (it != activeBoosters.end()) {
        // The entry leaves with its full share: x2 held twice beside x3 makes 7, and removing x2
        // leaves 3.
        currentBoosterSpeed -= boosterSpeed * it->second.count;
        activeBoosters.erase(it);
        if (!activeBoosters.empty()) {
            GetKeyWithMaxValue();
            if (Managers::GameManager* gm = Economy()) gm->UpdateBooster(currentBoosterSpeed);
            ShowMultiplier();
            return;
        }
    }
    // Reached when the last entry has gone, where the subtraction would leave 0 instead of the
    // neutral 1, and also when the multiplier has no entry.
    EndBoost();
}

void BoosterManager::EndBoost() {
    currentBoosterSpeed = 1;
    if (Managers::GameManager* gm = Economy()) {
        gm->HideBooster();
        gm->isBoostEnable = false;
    }
    // Stops OnUpdate from writing the countdown again, so the label cleared below stays empty.
    isBoostEnable = false;
    SetText(timerText, "");
    SetText(multiplierBoosterText, "");
    SlideTimerPanel(kTimerPanelHiddenY);
}

// ---- saving and restoring -----------------------------------------------------------------------

void BoosterManager::SaveActiveBoosters() {
    const Managers::GameManager* gm = Economy();
    // The economy's flag decides, not this class's own. Multipliers and counts are written, but
    // the seconds left are not among these values.
    if (gm && gm->isBoostEnable) {
        engine::PlayerPrefs& prefs = engine().prefs();
        prefs.SetString(BoosterSpeedString,
                        JoinedList(activeBoosters, [](int speed, const auto&) { return speed; }));
        prefs.SetString(BoosterCountString,
                        JoinedList(activeBoosters, [](int, const ActiveBooster& b) { return b.count; }));
        TotalActivatedBooster(static_cast<int>(activeBoosters.size()));
        return;
    }
    // A count of 0 is enough to cancel a restore: ActivateSavedBoosters returns before it reads
    // the lists, so old lists may stay in the store.
    TotalActivatedBooster(0);
    engine().log().Debug("save is running ");
}

void BoosterManager::ActivateSavedBoosters() {
    const int n = TotalActivatedBooster();
    if (n == 0) {
        isBoostEnable = false;
        // No booster can be running, whatever the economy's own flag was saved as.
        if (Managers::GameManager* gm = Economy(); gm && gm->isBoostEnable) gm->HideBooster();
        SlideTimerPanel(kTimerPanelHiddenY);
        engine().log().Debug("return only");
        // No delayed stage follows on this path, so the restore is settled at once.
        restoreSettled_ = true;
        return;
    }
    engine::PlayerPrefs& prefs = engine().prefs();
    const std::string speedText = prefs.GetString(BoosterSpeedString);
    const std::string countText = prefs.GetString(BoosterCountString);
    const std::vector<std::string_view> speeds = Split(speedText);
    const std::vector<std::string_view> counts = Split(countText);
    // An entry needs both a multiplier and a count, so the shorter list sets the limit. A saved
    // total of 3 with lists of 2 and 3 parts is reported, and at most two entries are restored.
    const size_t listed = std::min(speeds.size(), counts.size());
    if (static_cast<size_t>(n) > listed)
        prefs.ReportRejected(kTotalActivatedBooster,
                             std::to_string(n) + " entries, but the lists hold " + std::to_string(listed));
    std::set<int> restored;
    for (size_t i = 0; i < static_cast<size_t>(n) && i < listed; ++i) {
        const int speed = ParseEntry(speeds[i]);
        const int count = ParseEntry(counts[i]);
        // A multiplier below 2 or a count below 1 would take the combined multiplier to 0 or below and stop
        // every worker; a multiplier listed twice would leave an orphan countdown whose expiry ends the boost
        // while others still run.
        if (speed < kMinBoosterFactor || speed > kMaxBoosterFactor) {
            prefs.ReportRejected(BoosterSpeedString, "entry " + std::to_string(i) + " \"" +
                                                         std::string(speeds[i].substr(0, 20)) +
                                                         "\" is not a multiplier from 2 to 100");
            continue;
        }
        if (count < 1 || count > kMaxBoosterCount) {
            prefs.ReportRejected(BoosterCountString,
                                 "entry " + std::to_string(i) + " \"" + std::string(counts[i].substr(0, 20)) +
                                     "\" is not a count from 1 to " + std::to_string(kMaxBoosterCount));
            continue;
        }
        // Tested after the range checks, so a rejected entry does not claim its multiplier: speeds
        // "2,2" with counts "0,1" still restore the second.
        if (!restored.insert(speed).second) {
            prefs.ReportRejected(BoosterSpeedString,
                                 Joined(Times(static_cast<float>(speed)), " is listed twice"));
            continue;
        }
        ActiveSavedBooster(speed, count);
    }
    // Scheduled even if every entry was rejected, because that call also marks the restore as
    // settled and clears a leftover boost flag.
    engine().scheduler.Invoke(this, kRestoreDelaySeconds, [this] { UpdateBoosterOnStart(); });
}

void BoosterManager::ActiveSavedBooster(int boosterSpeed, int count) {
    SpeedBoosterTimer& timer = CloneTimer(boosterSpeed);
    activeBoosters.push_back({boosterSpeed, {engine::Ref<SpeedBoosterTimer>(&timer), count}});
    // The neutral 1 counts as 0 here: x2 held twice gives 4, and x3 held once then makes 7.
    currentBoosterSpeed = (currentBoosterSpeed == 1 ? 0 : currentBoosterSpeed) + boosterSpeed * count;
    // Started only once the entry and the sum are in place, so that a countdown which has already
    // run out has an entry to remove.
    timer.StartBooster(true, boosterSpeed);
}

void BoosterManager::UpdateBoosterOnStart() {
    restoreSettled_ = true;
    // Decided by what is still running: the restored countdowns that had run out have removed themselves by
    // now, and a restore whose every entry was damaged leaves nothing to apply.
    if (activeBoosters.empty()) {
        if (Managers::GameManager* gm = Economy(); gm && gm->isBoostEnable) EndBoost();
        return;
    }
    GetKeyWithMaxValue();
    // The economy gets the multiplier before ShowMultiplier reads it back, the same order as in a
    // purchase.
    if (Managers::GameManager* gm = Economy()) gm->UpdateBooster(currentBoosterSpeed);
    isBoostEnable = true;
    SlideTimerPanel(kTimerPanelShownY);
    ShowMultiplier();
}

std::vector<BoosterManager::BoosterState> BoosterManager::activeBoosterStates() const {
    std::vector<BoosterState> states;
    states.reserve(activeBoosters.size());
    // Entries keep their list order, and one whose countdown is gone reports 0 seconds.
    for (const auto& [speed, entry] : activeBoosters)
        states.push_back({speed, entry.count, entry.timer ? entry.timer->remainingTime : 0});
    return states;
}

// ---- the panels and the strip -------------------------------------------------------------------

void BoosterManager::ShowBoosterPanel(int index) {
    // An index without an icon leaves the old picture, but the panel still opens.
    if (iconImage && index >= 0 && static_cast<size_t>(index) < boosterIcon.size()) {
        iconImage->sprite = boosterIcon[static_cast<size_t>(index)].sprite;
        iconImage->nativeSize = boosterIcon[static_cast<size_t>(index)].size;
        iconImage->SetNativeSize();
    }
    if (boosterPanel) boosterPanel->SetActive(true);
}

void BoosterManager::ShowHeaderBoosterIcon(int index) {
    if (!headerIconImage || index < 0 || static_cast<size_t>(index) >= headerBoosterIcon.size()) return;
    headerIconImage->sprite = headerBoosterIcon[static_cast<size_t>(index)].sprite;
    headerIconImage->nativeSize = headerBoosterIcon[static_cast<size_t>(index)].size;
    headerIconImage->SetNativeSize();
}

void BoosterManager::HideBoosterPanel() {
    if (boosterPanel) boosterPanel->SetActive(false);
}

void BoosterManager::SlideTimerPanel(float y) {
    if (!timerPanel) return;
    // A slide still running the other way would fight this one over the strip's height.
    engine().tweens.Cancel(*timerPanel);
    engine().tweens.MoveLocalY(*timerPanel, y, kTimerPanelSlideSeconds);
}

void BoosterManager::ShowMultiplier() {
    // Displays the factor the economy holds, so UpdateBooster has to run first.
    if (const Managers::GameManager* gm = Economy()) SetText(multiplierBoosterText, Times(gm->boostFactor));
}

// ---- time warps ---------------------------------------------------------------------------------

Money BoosterManager::GetTimeJumpMoney(float minutes) const {
    const Managers::GameManager* gm = Economy();
    if (!gm) return Money();
    // In single precision, as the divisor is: 30 minutes at 11.4 are 157 blocks' earnings.
    const float blocks = std::floor(minutes * 60.0f / gm->timeToUpdateEarningFactor);
    // Only whole blocks pay, so double the time is not always double the blocks: at 11.4, 60
    // minutes are 315 blocks, while twice 157 is 314.
    return gm->updatedRewardAmount * blocks;
}

void BoosterManager::UpdateTimeWrapsValues() {
    // These minutes are fixed, while a purchase takes its minutes from jumpTime; the two must
    // agree for the label to match the payout.
    SetText(timeWarp30, Joined("$", GetTimeJumpMoney(30.0f).ToString()));
    SetText(timeWarp60, Joined("$", GetTimeJumpMoney(60.0f).ToString()));
    SetText(timeWarp120, Joined("$", GetTimeJumpMoney(120.0f).ToString()));
}

void BoosterManager::On_Time_Warp_ButtonClick(int index) {
    // Nothing is charged until the index has passed both the jumpTime and the price list.
    if (index < 0 || static_cast<size_t>(index) >= jumpTime.size()) {
        engine().log().Debug("Index Out Of Range. Time warp current Index " + std::to_string(index) +
                             " Max Index: " + std::to_string(jumpTime.size()));
        return;
    }
    Managers::GameManager* gm = Economy();
    if (!gm || static_cast<size_t>(index) >= timeWarpGemsRequired.size()) return;
    const int price = timeWarpGemsRequired[static_cast<size_t>(index)];
    if (gm->totalDiamonds < price) {
        if (auto* gui = GamePlayGui::Instance.get()) gui->ShowNotEnoughPanel();
        return;
    }
    gm->DetectDiamonds(price);
    // Added to what is still waiting: a second purchase before collecting must not lose the first.
    ShowTimePanel(tmpMoney + GetTimeJumpMoney(static_cast<float>(jumpTime[static_cast<size_t>(index)])));
}

// Replaces the waiting amount rather than adding to it, so a caller with money still waiting
// passes the sum: 100 waiting and 50 bought arrive as 150.
void BoosterManager::ShowTimePanel(const Money& amount) {
    tmpMoney = amount;
    // Kept in the store until collected: the gems are gone the moment the warp is bought.
    PendingTimeWarp(tmpMoney);
    SetText(timeTextAmount, tmpMoney.ToString());
    if (timeRewardPanel) timeRewardPanel->SetActive(true);
}

void BoosterManager::HideTimePanel() {
    // Hiding leaves the waiting amount and its stored copy alone; only collecting clears them.
    if (timeRewardPanel) timeRewardPanel->SetActive(false);
}

void BoosterManager::OnTimeWarpCollectButtonClick() {
    // Paid before the amount is reset below, which would otherwise hand over zero.
    if (Managers::GameManager* gm = Economy()) gm->UpdateMoney(tmpMoney);
    if (auto* effects = ParticleManager::Instance.get()) effects->ShowCoinsParticle(1);
    tmpMoney = Money();
    // Storing zero deletes the key, so the next start does not offer the same warp again.
    PendingTimeWarp(tmpMoney);
    HideTimePanel();
}
