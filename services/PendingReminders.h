// The reminders a desktop stand-in of the notification plugin keeps pending, as plain data, and the file
// form they are kept in: a JSON array of {"id", "fireTime", "title", "message"}, one entry per id, with the
// fire moment as round-trip local time with its offset ("2026-12-22T10:00:00.0000000+01:00").
#pragma once
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"

/// One reminder waiting to be shown.
struct PendingReminder {
    int32_t id = 0;
    /// When it is due, by the wall clock.
    engine::DateTime fireTime;
    std::string title;
    std::string message;
    friend bool operator==(const PendingReminder&, const PendingReminder&) = default;
};

/// A pending-reminders text that does not hold to the form; the message names the file and the place.
class PendingRemindersError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

/// Parses and checks the file's text (exact keys, an int id that appears once, a round-trip fire moment,
/// text title and message), in file order; throws PendingRemindersError naming `fileName` and the entry.
std::vector<PendingReminder> ParsePendingReminders(std::string_view jsonText, std::string_view fileName);

/// The file's text for `reminders`, one entry per line, in the order given.
std::string PendingRemindersJson(const std::vector<PendingReminder>& reminders);
