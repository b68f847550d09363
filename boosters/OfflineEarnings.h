// Money for the time the game was away. On a resumed start with offline earning on and at least a minute
// since the last save, the welcome-back panel offers the current pay per block once for every block a
// worker would have finished: floor(minutes away, capped at `offline_max_limit_hours`, times
// `offline_per_min_factor`). The offer waits in the save until it is collected, so a quit with the panel
// open loses nothing; a clock set back counts as no time away.
#pragma once
#include <optional>

#include "economy/Money.h"
#include "engine/Engine.h"

/// The welcome-back money of this start: measured when the gameplay scene is created, offered on the panel
/// stack at its first frame, paid once when the player collects it.
class OfflineEarnings : public engine::Component {
  public:
    /// The live component; the latest one created wins.
    static engine::Ref<OfflineEarnings> Instance;

    /// Less time away than this earns nothing.
    static constexpr double kMinAwaySeconds = 60.0;
    /// The cap in hours and the blocks per minute the tunable values may set (a year, and a million); a
    /// value below 0, beyond these or not finite leaves the default in place, with one log line.
    static constexpr float kMaxLimitHours = 24.0f * 365.0f;
    static constexpr float kMaxPerMinuteFactor = 1.0e6f;

    /// The tunable values behind an offer.
    struct Settings {
        /// `is_offline_earning_active` is exactly 1.
        bool active = true;
        /// `offline_max_limit_hours`: time away beyond it earns nothing more.
        float maxLimitHours = 10.0f;
        /// `offline_per_min_factor`: blocks paid per minute away.
        float perMinuteFactor = 15.0f;

        /// The values of Preferences::Instance(), each checked against its range.
        static Settings FromPreferences();
    };

    /// One start's time away and what it earned.
    struct Offer {
        /// Wall seconds from the last save to this start; 0 without a save moment or when the clock was set
        /// back.
        double awaySeconds = 0;
        /// The time away reached the cap.
        bool capped = false;
        /// The cap in effect, in hours.
        float limitHours = 0.0f;
        /// What this time away earned (zero below kMinAwaySeconds or with offline earning off).
        Money offeredValue;
    };

    /// Seconds from `lastSave` to `now`; 0 when there is no last save or it lies after `now`.
    static double AwaySeconds(const std::optional<engine::DateTime>& lastSave, const engine::DateTime& now);
    /// What `awaySeconds` away earn at `payPerBlock`, with the 64-bit arithmetic of Money.
    static Offer Compute(double awaySeconds, const Money& payPerBlock, const Settings& settings);

    /// This start's time away and its earnings.
    const Offer& offer() const { return offer_; }
    /// What the panel offered at this start: money an earlier start offered and nobody collected, plus
    /// this start's earnings.
    const Money& offered() const { return offered_; }
    /// Money still waiting to be collected.
    const Money& pending() const { return pending_; }
    /// Money collected during this start.
    const Money& collected() const { return collected_; }

    /// Adds the waiting money to the total once and plays the coin effects; nothing when none waits.
    void Collect();
    /// Puts the waiting money in the store; the economy save calls it before its flush.
    void SaveData() const;

  protected:
    void OnCreate() override;
    void OnStart() override;

  private:
    Offer offer_;
    Money offered_;
    Money pending_;
    Money collected_;
};
