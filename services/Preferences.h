// The game's tunable values and service counters, one object per run, every value under a key of its own.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace engine {
class PlayerPrefs;
}

/// Tunable configuration values and a few counters and flags of the services. Each value lives in the
/// preference store under its key and reads as its default while the key is absent. The object is made on
/// first use and lives as long as the engine run (a new engine stands for a new process).
class Preferences {
  public:
    /// The one object of this run; the first use creates it and loads every value.
    static Preferences& Instance();

    /// A standalone object on `prefs` (tests, tools); Instance() is what the game uses.
    explicit Preferences(engine::PlayerPrefs& prefs);
    Preferences(const Preferences&) = delete;
    Preferences& operator=(const Preferences&) = delete;

    /// Reads every value from the store, each with its default.
    void Load();
    /// Writes every value under its key, then flushes the store.
    void Save();
    /// Deletes every key of the whole store (every system's saved data), flushes, then loads the defaults.
    void Reset();

    // Guarded setters keep the old value when given 0; saving setters store and save; in-memory setters only
    // change the field, which reaches the store at the next Save anyone makes.

    int32_t Rating_display_1() const { return rating_display_1; }
    void SetRating_display_1(int32_t v) { Guarded(rating_display_1, v); }
    int32_t Rating_display_2() const { return rating_display_2; }
    void SetRating_display_2(int32_t v) { Guarded(rating_display_2, v); }
    int32_t Rating_display_3() const { return rating_display_3; }
    void SetRating_display_3(int32_t v) { Guarded(rating_display_3, v); }
    int32_t Rating_time_delay() const { return rating_time_delay; }
    void SetRating_time_delay(int32_t v) { Guarded(rating_time_delay, v); }
    int32_t Rating_frequency() const { return rating_frequency; }
    void SetRating_frequency(int32_t v) { Guarded(rating_frequency, v); }
    int32_t Inter_pause_after_RV() const { return inter_pause_after_RV; }
    void SetInter_pause_after_RV(int32_t v) { Guarded(inter_pause_after_RV, v); }
    int32_t Interstital_levelup() const { return interstital_levelup; }
    void SetInterstital_levelup(int32_t v) { Saving(interstital_levelup, v); }
    int32_t Interstitial_frequency() const { return interstitial_frequency; }
    void SetInterstitial_frequency(int32_t v) { Guarded(interstitial_frequency, v); }
    int32_t Interstitial_first_delay() const { return interstitial_first_delay; }
    void SetInterstitial_first_delay(int32_t v) { Guarded(interstitial_first_delay, v); }
    int32_t Interstitial_first_level() const { return interstitial_first_level; }
    void SetInterstitial_first_level(int32_t v) { Guarded(interstitial_first_level, v); }
    int32_t Rewarded_count() const { return rewarded_count; }
    void SetRewarded_count(int32_t v) { Guarded(rewarded_count, v); }
    float Game_life_time() const { return game_life_time; }
    void SetGame_life_time(float v) { Saving(game_life_time, v); }
    float Rating_life_time() const { return rating_life_time; }
    void SetRating_life_time(float v) { Saving(rating_life_time, v); }
    int32_t Upgrade_time_seconds() const { return upgrade_time_seconds; }
    void SetUpgrade_time_seconds(int32_t v) { Guarded(upgrade_time_seconds, v); }
    int32_t Like_game() const { return like_game; }
    void SetLike_game(int32_t v) { Saving(like_game, v); }
    int32_t Rate_game() const { return rate_game; }
    void SetRate_game(int32_t v) { Saving(rate_game, v); }
    int32_t Gdpr_accepted() const { return gdpr_accepted; }
    void SetGdpr_accepted(int32_t v) { Saving(gdpr_accepted, v); }
    const std::string& Launch_date() const { return launch_date; }
    void SetLaunch_date(std::string v) { Saving(launch_date, std::move(v)); }
    const std::string& Rate_date() const { return rate_date; }
    void SetRate_date(std::string v) { Saving(rate_date, std::move(v)); }
    int32_t Session_count() const { return session_count; }
    void SetSession_count(int32_t v) { Saving(session_count, v); }
    int32_t Bonus_permanent_double() const { return bonus_permanent_double; }
    void SetBonus_permanent_double(int32_t v) { Saving(bonus_permanent_double, v); }
    int32_t Bonus_timed_loop() const { return bonus_timed_loop; }
    void SetBonus_timed_loop(int32_t v) { Saving(bonus_timed_loop, v); }
    int32_t Bonus_timed_frequency() const { return bonus_timed_frequency; }
    void SetBonus_timed_frequency(int32_t v) { Guarded(bonus_timed_frequency, v); }
    int32_t Bonus_timed_delay() const { return bonus_timed_delay; }
    void SetBonus_timed_delay(int32_t v) { Guarded(bonus_timed_delay, v); }
    int32_t Bonus_golden_tree() const { return bonusGoldenTree; }
    void SetBonus_golden_tree(int32_t v) { Saving(bonusGoldenTree, v); }
    int32_t Bonus_speed() const { return bonus_speed; }
    void SetBonus_speed(int32_t v) { Saving(bonus_speed, v); }
    int32_t HyperCausalMode() const { return hyper_causal_mode; }
    void SetHyperCausalMode(int32_t v) { hyper_causal_mode = v; }
    int32_t IdleMode() const { return idle_mode; }
    void SetIdleMode(int32_t v) { idle_mode = v; }
    int32_t EnvironmentSelection() const { return environment_selection; }
    void SetEnvironmentSelection(int32_t v) { environment_selection = v; }
    int32_t SmartGameFast() const { return smart_game_fast; }
    void SetSmartGameFast(int32_t v) { smart_game_fast = v; }
    int32_t IsSoundAdd() const { return is_sound_add; }
    void SetIsSoundAdd(int32_t v) { is_sound_add = v; }
    int32_t Booster_permanent_state() const { return booster_permanent_state; }
    void SetBooster_permanent_state(int32_t v) { Saving(booster_permanent_state, v); }
    int32_t IsApplyFirebaseAbTesting() const { return _isApplyFirebaseAbTesting; }
    void SetIsApplyFirebaseAbTesting(int32_t v) { Saving(_isApplyFirebaseAbTesting, v); }
    int32_t IsUserIsUpdated() const { return isUserFirebaseUpdated; }
    void SetIsUserIsUpdated(int32_t v) { isUserFirebaseUpdated = v; }
    int32_t IsOneTimeDataSet() const { return isOneTimeDataSet; }
    void SetIsOneTimeDataSet(int32_t v) { isOneTimeDataSet = v; }
    int32_t FemaleCharacters() const { return female_characters; }
    void SetFemaleCharacters(int32_t v) { female_characters = v; }
    int32_t TreeCutHits() const { return tree_cut_hits; }
    void SetTreeCutHits(int32_t v) { tree_cut_hits = v; }
    float UnlockPercentage() const { return unlock_percentage; }
    void SetUnlockPercentage(float v) { Saving(unlock_percentage, v); }
    int32_t IsShowGemClaimButton() const { return _isShowGemClaimButton; }
    void SetIsShowGemClaimButton(int32_t v) { _isShowGemClaimButton = v; }
    int32_t VipBonus() const { return _vip_bonus; }
    void SetVipBonus(int32_t v) { _vip_bonus = v; }
    int32_t GemsReward() const { return _gem_Reward; }
    void SetGemsReward(int32_t v) { _gem_Reward = v; }
    int32_t VipTimeFrequency() const { return _vip_time_frequency; }
    void SetVipTimeFrequency(int32_t v) { _vip_time_frequency = v; }
    int32_t MachinesIndex() const { return _machines_index; }
    void SetMachinesIndex(int32_t v) { _machines_index = v; }
    int32_t MaxLumberjacks() const { return _max_lumberjacks; }
    void SetMaxLumberjacks(int32_t v) { _max_lumberjacks = v; }
    int32_t MaxStorageLoaders() const { return _max_storage_loaders; }
    void SetMaxStorageLoaders(int32_t v) { _max_storage_loaders = v; }

    /// The highest "world_index": world numbers then run from 1 to a billion.
    static constexpr int32_t kMaxWorldIndex = 999'999'999;
    /// Which world of the player's this is, from 1: one more than the worlds moved on from ("world_index").
    int32_t World() const { return world_index + 1; }
    /// The move to the next world: one world on (the last world stays the last), written to the store but not
    /// flushed; the next flush, at the latest the new world's first economy save, keeps it.
    void MoveToNextWorld();

    // Values that live only in the store: every get reads the key, every set writes it (not flushed).

    /// "UnlockTime", 0 when absent.
    float UnlockTime() const;
    void SetUnlockTime(float v);
    /// "BonusSuperLumberJacks", 0 when absent.
    int32_t BonusSuperLumberJacks() const;
    void SetBonusSuperLumberJacks(int32_t v);
    /// "CanHireMore", 0 when absent.
    int32_t CanHireMore() const;
    void SetCanHireMore(int32_t v);
    /// "IsFreeGemsTimerCardActive", 0 when absent (another key than is_free_gems_timer_card_active).
    int32_t IsFreeGemsTimerCardActive() const;
    void SetIsFreeGemsTimerCardActive(int32_t v);
    /// "FreeGemsTimer": the free-gems cooldown in minutes, 1 when absent or not an int.
    int32_t FreeGemsTimer() const;
    void SetFreeGemsTimer(int32_t v);

    // The fields, in the order they are loaded and saved; their keys, defaults and accepted ranges are in the
    // table in Preferences.cpp. Fields without a property are read and written directly.
    int32_t rating_display_1{};
    int32_t rating_display_2{};
    int32_t rating_display_3{};
    int32_t rating_time_delay{};
    int32_t rating_frequency{};
    int32_t inter_pause_after_RV{};
    int32_t interstital_levelup{};
    int32_t interstitial_frequency{};
    int32_t interstitial_first_delay{};
    int32_t interstitial_first_level{};
    int32_t rewarded_count{};
    float game_life_time{};
    float rating_life_time{};
    int32_t upgrade_time_seconds{};
    int32_t like_game{};
    int32_t rate_game{};
    int32_t gdpr_accepted{};
    std::string launch_date{};
    std::string rate_date{};
    int32_t session_count{};
    int32_t bonus_permanent_double{};
    int32_t bonus_timed_loop{};
    int32_t bonus_timed_frequency{};
    int32_t bonus_timed_delay{};
    int32_t bonusGoldenTree{};
    int32_t bonus_speed{};
    int32_t hyper_causal_mode{};
    int32_t idle_mode{};
    int32_t environment_selection{};
    int32_t smart_game_fast{};
    int32_t is_sound_add{};
    int32_t use_super_lumberjack{};
    int32_t booster_permanent_state{};
    int32_t _isApplyFirebaseAbTesting{};
    int32_t isUserFirebaseUpdated{};
    int32_t isOneTimeDataSet{};
    int32_t simplified_ui_game{};
    int32_t female_characters{};
    int32_t tree_cut_hits{};
    float unlock_percentage{};
    int32_t _isShowGemClaimButton{};
    int32_t _vip_bonus{};
    int32_t _gem_Reward{};
    int32_t _vip_time_frequency{};
    int32_t _machines_index{};
    int32_t _max_lumberjacks{};
    int32_t _max_storage_loaders{};
    float prestige_bonus_percentage{};
    std::string dailyRewardOrder{};
    int32_t is_manual_tree_new_design{};
    int32_t is_new_android_review{};
    int32_t is_hint_text{};
    int32_t is_ShinnyEffectOnAdsButton{};
    int32_t world_index{};
    int32_t next_world_total_procedures{};
    int32_t is_smart_tutorial{};
    int32_t is_free_gems_timer_card_active{};
    int32_t bonus_vip_min{};
    int32_t bonus_vip_max{};
    std::string upgrade_time_procedures_based{};
    int32_t is_offline_earning_active{};
    int32_t resource_management{};
    int32_t level_up_bonus_multiplier{};
    int32_t is_Limited_offer_active{};
    float offline_max_limit_hours{};
    float offline_per_min_factor{};

  private:
    template <class T>
    void Guarded(T& field, T value) {
        if (value != T{}) field = value;
        Save();
    }
    template <class T>
    void Saving(T& field, T value) {
        field = std::move(value);
        Save();
    }

    engine::PlayerPrefs& prefs_;
};
