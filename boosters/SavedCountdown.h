// A persisted countdown's stored start moment read back, for the countdowns that keep one key of their own
// (the earning doubler, the free-gems cooldown). The rounding, the moments and the cap at the duration are
// the shared ones of boosters/CountdownTime.h.
#pragma once
#include <string_view>

#include "boosters/CountdownTime.h"
#include "engine/Clock.h"
#include "engine/PlayerPrefs.h"

namespace countdown {

/// What a stored start moment says.
struct SavedStart {
    enum class Kind {
        /// No moment is stored (the key is absent or holds the empty text): the countdown runs in full.
        None,
        /// A moment is stored; `left` is the time left from it.
        Read,
        /// The key holds something that is no moment; it was reported once, and the countdown keeps its time.
        Rejected,
    };
    Kind kind = Kind::None;
    TimeSpan left;
};

/// Reads the start moment under `key` at `now` for a countdown of `duration`; the time left never exceeds
/// the duration.
SavedStart ReadSavedStart(const engine::PlayerPrefs& prefs, std::string_view key, const engine::DateTime& now,
                          TimeSpan duration);

/// The time left of a countdown of `duration` that resumes from the moment under `key`: the whole duration
/// when none is stored, `current` when the stored value is rejected.
TimeSpan ResumeFromSavedStart(const engine::PlayerPrefs& prefs, std::string_view key,
                              const engine::DateTime& now, TimeSpan duration, TimeSpan current);

}  // namespace countdown
