// Fuzzes the pending-reminders file of the desktop notification stand-in. The stand-in reads whatever the
// data directory holds, so the parse must take any bytes without crashing; what it accepts must hold one
// entry per id and write back to a text that reads as the same reminders.
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string_view>
#include <vector>

#include "services/PendingReminders.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::vector<PendingReminder> reminders;
    try {
        reminders = ParsePendingReminders(text, "notifications.json");
    } catch (const PendingRemindersError&) {
        return 0;
    }
    std::set<int32_t> ids;
    for (const PendingReminder& r : reminders) Require(ids.insert(r.id).second);
    Require(ParsePendingReminders(PendingRemindersJson(reminders), "notifications.json") == reminders);
    return 0;
}
