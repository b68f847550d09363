/*
 * Turns a stored start moment into the time a countdown has left. ReadSavedStart sorts the entry
 * into none, read or rejected, and ResumeFromSavedStart maps these to the full duration, the
 * computed time or the caller's current time.
 */
#include "boosters/SavedCountdown.h"

#include <optional>
#include <string>

namespace countdown {

SavedStart ReadSavedStart(const engine::PlayerPrefs& prefs, std::string_view key, const engine::DateTime& now,
                          TimeSpan duration) {
    const std::optional<engine::PrefEntry> saved = prefs.Entry(key);
    if (!saved) return {};
    if (saved->type != engine::PrefType::String) {
        prefs.ReportRejected(key, "not a text");
        return {SavedStart::Kind::Rejected, {}};
    }
    if (saved->valueText.empty()) return {};
    const std::optional<engine::DateTime> start = ParseStartMoment(saved->valueText, now);
    if (!start) {
        prefs.ReportRejected(key, "not a moment: " + saved->valueText.substr(0, 80));
        return {SavedStart::Kind::Rejected, {}};
    }
    // With a duration of 300 seconds, a start 120 seconds before now leaves 180.
    return {SavedStart::Kind::Read, TimeLeft(*start, now, duration)};
}

TimeSpan ResumeFromSavedStart(const engine::PlayerPrefs& prefs, std::string_view key,
                              const engine::DateTime& now, TimeSpan duration, TimeSpan current) {
    const SavedStart saved = ReadSavedStart(prefs, key, now, duration);
    switch (saved.kind) {
        case SavedStart::Kind::None:
            return duration;
        case SavedStart::Kind::Read:
            return saved.left;
        case SavedStart::Kind::Rejected:
            break;
    }
    // A rejected entry must not refill the countdown, so the caller's time stands.
    return current;
}

}  // namespace countdown
