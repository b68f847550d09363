/*
 * Turns the time between the last save and a resumed start into money and holds it until the
 * player takes it. OnCreate adds the new earnings to whatever the store still had waiting, OnStart
 * opens the welcome-back panel when the sum is above zero, and Collect moves it to the economy.
 * The sum lives in pending_, which SaveData writes back, so uncollected money carries over to the
 * next start.
 */
#include "boosters/OfflineEarnings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "economy/DataManager.h"
#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "services/Preferences.h"
#include "workers/ParticleManager.h"

engine::Ref<OfflineEarnings> OfflineEarnings::Instance;

namespace {

constexpr double kSecondsPerHour = 3600.0;
constexpr double kSecondsPerMinute = 60.0;

// The tunable value when it lies in [0, max]; otherwise the default, rejected once with one log line.
float Checked(float value, float fallback, float max, std::string_view key) {
    // Both ends of the range are allowed; a NaN or an infinity fails the first test and takes the
    // default.
    if (std::isfinite(value) && value >= 0.0f && value <= max) return value;
    engine::Engine::Current().prefs().ReportRejected(
        key, std::to_string(value) + " is outside 0.." + std::to_string(static_cast<double>(max)));
    return fallback;
}

}  // namespace

OfflineEarnings::Settings OfflineEarnings::Settings::FromPreferences() {
    const Preferences& prefs = Preferences::Instance();
    const Settings defaults;
    Settings s;
    s.active = prefs.is_offline_earning_active == 1;
    s.maxLimitHours = Checked(prefs.offline_max_limit_hours, defaults.maxLimitHours, kMaxLimitHours,
                              "offline_max_limit_hours");
    s.perMinuteFactor = Checked(prefs.offline_per_min_factor, defaults.perMinuteFactor, kMaxPerMinuteFactor,
                                "offline_per_min_factor");
    return s;
}

double OfflineEarnings::AwaySeconds(const std::optional<engine::DateTime>& lastSave,
                                    const engine::DateTime& now) {
    if (!lastSave) return 0;
    return std::max(0.0, now.SecondsSince(*lastSave));
}

OfflineEarnings::Offer OfflineEarnings::Compute(double awaySeconds, const Money& payPerBlock,
                                                const Settings& settings) {
    Offer offer;
    offer.awaySeconds = awaySeconds;
    offer.limitHours = settings.maxLimitHours;
    // The negated comparison also catches a NaN, which then earns nothing.
    if (!settings.active || !(awaySeconds >= kMinAwaySeconds)) return offer;
    const double cap = static_cast<double>(settings.maxLimitHours) * kSecondsPerHour;
    offer.capped = awaySeconds >= cap;
    // With the defaults, 2 hours away give 120 minutes times 15, or 1800 blocks; 12 hours are cut
    // to 600 minutes, or 9000 blocks. The floor below drops a part of a block.
    const double minutes = std::min(awaySeconds, cap) / kSecondsPerMinute;
    const double blocks = std::floor(minutes * static_cast<double>(settings.perMinuteFactor));
    offer.offeredValue = Money::Multiply(payPerBlock, blocks);
    return offer;
}

void OfflineEarnings::OnCreate() {
    Instance = this;
    // The economy manager was created before this and has restored the save or set up a new world (which
    // clears what was waiting).
    pending_ = DataManager::PendingOfflineEarnings();
    const auto* economy = Managers::GameManager::Instance.get();
    // Without a resumed start offer_ stays zero and just the stored money is offered.
    if (economy && economy->ResumedStart()) {
        const Money payPerBlock = economy->updatedRewardAmount * economy->permanentEarningFactor;
        offer_ = Compute(AwaySeconds(DataManager::LastSaveMoment(), engine().clock().Now()), payPerBlock,
                         Settings::FromPreferences());
        pending_ = pending_ + offer_.offeredValue;
    }
    // Kept apart from pending_, which Collect empties, so the offered sum can still be read
    // afterwards.
    offered_ = pending_;
}

void OfflineEarnings::OnStart() {
    if (!(pending_.ToDouble() > 0.0)) return;
    if (auto* gui = GamePlayGui::Instance.get()) gui->ShowWelcomeBack();
}

void OfflineEarnings::Collect() {
    auto* economy = Managers::GameManager::Instance.get();
    if (!economy || !(pending_.ToDouble() > 0.0)) return;
    const Money amount = pending_;
    // Emptied before the payment, so a save or another Collect during UpdateMoney finds nothing
    // waiting and cannot count the amount twice.
    pending_ = Money();
    collected_ = collected_ + amount;
    economy->UpdateMoney(amount);
    if (auto* effects = ParticleManager::Instance.get()) effects->ShowCoinsParticle(1);
}

void OfflineEarnings::SaveData() const {
    DataManager::PendingOfflineEarnings(pending_);
}
