// The booster manager sells two things for gems: speed boosters, which multiply every worker's walking speed
// for a while, and time warps, which pay at once what minutes of work would earn.
//
// Every active booster multiplier has one countdown (SpeedBoosterTimer) cloned from a hidden template and a
// stack count; their multipliers times their counts add up to the combined multiplier the economy manager
// applies to the workers' speed. Buying the combined multiplier itself pools every running countdown into
// one; buying an active multiplier beside others stacks it (count + 1) and extends its countdown; any other
// multiplier adds a countdown of its own. The HUD strip shows the countdown with the most time left.
//
// Stored: "TotalActivatedBooster" (entries at the last save, 0 when none was active),
// "ActivatedBoosterSpeed" and "ActivatedBoosterCount" (the multipliers and their counts in the map's order,
// joined with ","), each countdown's own two keys, and "PendingTimeWarp", a bought time warp's money until
// it is collected.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "boosters/SpeedBoosterTimer.h"
#include "economy/Money.h"
#include "engine/Engine.h"
#include "engine/Ui.h"

/// A picture of a booster option and the size it is shown at.
struct BoosterSprite {
    std::string sprite;
    engine::Vec2 size{100, 100};
};

/// Sells speed boosters and time warps, and keeps the active boosters across restarts.
class BoosterManager : public engine::Component {
  public:
    BoosterManager() { stepsEveryFrame = true; }

    /// The latest manager created.
    static engine::Ref<BoosterManager> Instance;

    /// The fewest a booster multiplies by: 1 would stand for "no booster" in the combined multiplier.
    static constexpr int kMinBoosterFactor = 2;
    /// The most a booster option may multiply by, and a saved multiplier may be.
    static constexpr int kMaxBoosterFactor = 100;
    /// The most purchases stacked on one multiplier; a purchase past it only extends the time.
    static constexpr int kMaxBoosterCount = 1000;
    /// The most entries a save may list: one per multiplier, and options have at most this many.
    static constexpr int kMaxActiveBoosters = 16;
    /// Where the HUD strip stands while a booster runs, and where it waits otherwise (local y).
    static constexpr float kTimerPanelShownY = -125.0f;
    static constexpr float kTimerPanelHiddenY = 250.0f;
    static constexpr float kTimerPanelSlideSeconds = 0.25f;
    /// The wait after a restore before the restored multiplier is applied.
    static constexpr float kRestoreDelaySeconds = 0.1f;

    /// The stored key names.
    static constexpr const char* kTotalActivatedBooster = "TotalActivatedBooster";
    static constexpr const char* BoosterSpeedString = "ActivatedBoosterSpeed";
    static constexpr const char* BoosterCountString = "ActivatedBoosterCount";
    static constexpr const char* kPendingTimeWarp = "PendingTimeWarp";

    // Time-warp options (scene settings).
    /// Gem price of each time-warp option.
    std::vector<int> timeWarpGemsRequired;
    /// Minutes of work each time-warp option pays; its length is the number of time-warp options.
    std::vector<int> jumpTime;
    /// The pending amount on the collect panel.
    engine::Text* timeTextAmount = nullptr;
    /// The time-warp collect panel.
    engine::SceneObject* timeRewardPanel = nullptr;
    /// The amounts of the 30-, 60- and 120-minute time warps.
    engine::Text* timeWarp30 = nullptr;
    engine::Text* timeWarp60 = nullptr;
    engine::Text* timeWarp120 = nullptr;
    /// The bought time warps' money not collected yet.
    Money tmpMoney;

    // Booster options (scene settings).
    /// Gem price of each booster option; its length is the number of booster options.
    std::vector<int> boosterGemsRequired;
    /// Duration of each booster option, in minutes.
    std::vector<int> boosterTime;
    /// Speed multiplier of each booster option.
    std::vector<int> boosterFactor;
    /// Picture of each booster option on the purchase panel.
    std::vector<BoosterSprite> boosterIcon;
    /// Picture of each booster option in the HUD strip.
    std::vector<BoosterSprite> headerBoosterIcon;
    /// The purchase confirmation panel.
    engine::SceneObject* boosterPanel = nullptr;
    /// The picture on the purchase panel.
    engine::Image* iconImage = nullptr;
    /// The picture in the HUD strip.
    engine::Image* headerIconImage = nullptr;
    /// The HUD strip with the countdown and the multiplier; slides vertically.
    engine::SceneObject* timerPanel = nullptr;
    /// The countdown of the booster with the most time left.
    engine::Text* timerText = nullptr;
    /// The combined multiplier, "x" and the number.
    engine::Text* multiplierBoosterText = nullptr;
    /// The hidden template every new countdown is cloned from.
    SpeedBoosterTimer* boosterSpeedBoosterTimer = nullptr;

    /// The combined multiplier of every active booster; 1 means none is active.
    int currentBoosterSpeed = 1;

    /// One active multiplier: its countdown and how many purchases are stacked on it.
    struct ActiveBooster {
        engine::Ref<SpeedBoosterTimer> timer;
        int count = 0;
    };
    /// The active boosters by multiplier, in the order they were added (a stacked purchase keeps its
    /// multiplier's place), which fixes both the HUD's tie rule and the saved lists' order.
    std::vector<std::pair<int, ActiveBooster>> activeBoosters;

    /// The multiplier whose countdown the HUD shows.
    int highestValueKey = 0;
    /// The HUD countdown is refreshed every frame while set.
    bool isBoostEnable = false;
    /// The HUD countdown uses the long format with hours.
    bool showTimeInHours = false;

    /// Entries at the last save, "TotalActivatedBooster" (0 when absent or outside 0 to kMaxActiveBoosters).
    int TotalActivatedBooster() const;
    void TotalActivatedBooster(int value);
    /// The saved time-warp money not collected yet, "PendingTimeWarp" (zero when absent or not an amount
    /// from 0 to the largest).
    Money PendingTimeWarp() const;
    void PendingTimeWarp(const Money& amount);

    /// Buys booster option `index`: takes its gems and adds its multiplier for its minutes.
    void OnBoosterButtonClick(int index);
    /// Adds a booster of multiplier `boosterSpeed` for `boostTime` seconds: pooled, new or stacked.
    void ActivateNewBooster(int boosterSpeed, int boostTime);
    /// Re-creates a saved booster; its countdown reads its own saved start and duration.
    void ActiveSavedBooster(int boosterSpeed, int count);
    /// Restores the saved boosters and applies them after a short delay.
    void ActivateSavedBoosters();
    /// Applies the restored multiplier once the restored countdowns have run their first frames.
    void UpdateBoosterOnStart();
    /// Removes an expired booster's multiplier; with none left, the boost ends and the strip slides out.
    void DeActiveBooster(int boosterSpeed);
    /// The whole seconds left of every countdown added up; destroys them all and empties the map.
    int GetAllBoostersRemainingTime();
    /// Picks the countdown the HUD shows: the most seconds left, a tie going to the later entry.
    void GetKeyWithMaxValue();
    /// The chosen countdown in the long format; empty with no booster.
    std::string GetMaxBoosterTime() const;
    /// The chosen countdown in the short format; empty with no booster.
    std::string GetMaxBoosterTimeInMint() const;
    /// Saves the active multipliers and counts (the countdowns save their own times).
    void SaveActiveBoosters();
    /// Shows the purchase panel with option `index`'s picture.
    void ShowBoosterPanel(int index);
    /// Shows option `index`'s picture in the HUD strip.
    void ShowHeaderBoosterIcon(int index);
    /// Hides the purchase panel.
    void HideBoosterPanel();

    /// Refreshes the amounts of the three time warps.
    void UpdateTimeWrapsValues();
    /// The money `minutes` of work earn: one block's earning for every earning-price divisor's seconds.
    Money GetTimeJumpMoney(float minutes) const;
    /// Buys time-warp option `index`: takes its gems and adds its money to the collect panel.
    void On_Time_Warp_ButtonClick(int index);
    /// Shows the collect panel with `amount` pending, and keeps that amount in the store until collected.
    void ShowTimePanel(const Money& amount);
    /// Hides the collect panel.
    void HideTimePanel();
    /// Pays the pending time-warp money.
    void OnTimeWarpCollectButtonClick();

    /// The active multipliers with their counts and whole seconds left, in map order (for reports).
    struct BoosterState {
        int speed;
        int count;
        int remainingTime;
    };
    std::vector<BoosterState> activeBoosterStates() const;
    /// Whether the start's restore is over: nothing was saved, or the restored multiplier has been applied
    /// after its delay (for reports that compare a restart's state with the one saved).
    bool restoreSettled() const { return restoreSettled_; }

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate(float dt) override;
    void OnDisable() override;
    void OnPause(bool paused) override;
    void OnQuit() override;

  private:
    ActiveBooster* Find(int speed);
    const ActiveBooster* Find(int speed) const;
    /// A fresh countdown clone named for `speed`, not started yet.
    SpeedBoosterTimer& CloneTimer(int speed);
    /// A new booster's countdown of `seconds`, started.
    engine::Ref<SpeedBoosterTimer> StartNewTimer(int speed, int seconds);
    void SlideTimerPanel(float y);
    void ShowMultiplier();
    /// No booster is left: the economy's speed goes back and the strip slides out with empty labels.
    void EndBoost();

    bool restoreSettled_ = false;
};
