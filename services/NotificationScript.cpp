/*
 * Schedules a fixed table of reminders whose delays depend on a stored start counter. OnCreate
 * clears earlier notifications, advances the counter and schedules; pause and quit schedule again
 * with the same dayCount, so the delays restart from that moment. Each pass rebuilds latest_, the
 * record of what was handed to the plugin.
 */
#include "services/NotificationScript.h"

#include <string>

engine::Ref<NotificationScript> NotificationScript::Instance;

namespace {

constexpr const char* kDayPassedKey = "dayPassed";
constexpr int32_t kDaysInCycle = 7;
// 24 x 60 x 60 x 1000.
constexpr int64_t kDayMs = 86'400'000;
// The last reminder waits half a month whatever the counter says.
constexpr int64_t kFixedDelayMs = 1'296'000'000;

struct ReminderRow {
    int32_t id;
    int32_t daySlot;  // 0: the fixed delay
    const char* message;
};

// In the order they are handed over. There is no reminder 6.
constexpr ReminderRow kReminders[] = {
    {1, 1, "Lets cut some trees!"},
    {2, 2, "Cut, Debark, Chisel and craft! your timberland awaits!"},
    {3, 3, "Come, tap and unlock new machines"},
    {4, 4, "Lets craft some planks and get rich!"},
    {5, 5, "Your business is booming boss, please come back!"},
    {7, 7, "These lumberjacks need your supervision! come back boss!"},
    {8, 0, "It's been a while, we miss you boss."},
};

}  // namespace

int32_t NotificationScript::AdvanceStartCounter(engine::PlayerPrefs& prefs, std::string_view key) {
    const int32_t count = prefs.GetIntInRange(key, 1, 1, kDaysInCycle);
    // The caller gets the value from before this step: an absent key returns 1 and stores 2, a
    // stored 7 returns 7 and stores 1.
    prefs.SetInt(key, count >= kDaysInCycle ? 1 : count + 1);
    prefs.Save();
    return count;
}

int64_t NotificationScript::DelayMs(int32_t daySlot, int32_t dayCount) {
    // A slot that is today or already past moves to the next cycle. On count 3, slot 5 gives 2
    // days, slot 3 gives 0 and so becomes 7, and slot 1 becomes 1 + 7 - 3 = 5. With both values in
    // 1 to 7 the result is never zero, and different slots fall on different days.
    const int32_t days = daySlot - dayCount > 0 ? daySlot - dayCount : daySlot + kDaysInCycle - dayCount;
    return days * kDayMs;
}

void NotificationScript::OnCreate() {
    engine::KeepFirstAcrossScenes(Instance, *this);  // a duplicate still runs the rest of its creation
    // Must come before the scheduling below, or it would wipe the new reminders too.
    Platform::Of(engine()).localNotifications->ClearNotifications();
    // Must be set before ScheduleReminders, which works out the delays from dayCount.
    dayCount = AdvanceStartCounter(engine().prefs(), kDayPassedKey);
    ScheduleReminders();
}

void NotificationScript::OnPause(bool /*paused*/) {
    engine().log().Debug("notification application pause");
    // The counter is not advanced here: it counts starts, not pauses.
    ScheduleReminders();
}

void NotificationScript::OnQuit() {
    engine().log().Debug("notification application quit");
    ScheduleReminders();
}

void NotificationScript::OnAction(std::string_view identifier) {
    engine().log().Debug("Got action " + std::string(identifier));
}

void NotificationScript::ScheduleReminders() {
    engine().log().Debug("Push notifications are called");
    LocalNotifications& plugin = *Platform::Of(engine()).localNotifications;
    // The plugin may hand an action over after this object is gone; the handle then drops it.
    auto receiver = [self = engine::Ref<NotificationScript>(this)](std::string_view identifier) {
        if (self) self->OnAction(identifier);
    };
    // Read once for the whole pass, so the recorded due times differ by exactly their delays.
    const engine::DateTime now = engine().clock().Now();
    latest_.clear();
    for (const ReminderRow& row : kReminders) {
        Reminder r;
        r.id = row.id;
        // Slot 0 must not reach DelayMs: on count 3 it would come out as 4 days instead of the
        // fixed delay.
        r.delayMs = row.daySlot > 0 ? DelayMs(row.daySlot, dayCount) : kFixedDelayMs;
        r.title = "Brannock";
        r.message = row.message;
        r.color = Color32{255, 68, 68, 255};
        r.sound = r.vibration = r.lights = true;
        r.largeIcon = "app_icon";
        r.soundName = "boing";
        r.channel = "default";
        r.actions = {{"background", "In Background", false, receiver},
                     {"foreground", "In Foreground", true, receiver}};
        plugin.SendNotification(r);
        // The plugin receives only the delay; the due moment is worked out here for the record.
        // Plus takes seconds, so one day's 86,400,000 ms becomes 86,400.0.
        latest_.push_back({r.id, r.delayMs, now.Plus(static_cast<double>(r.delayMs) / 1000.0)});
    }
    engine().log().Debug("Notification");
}
