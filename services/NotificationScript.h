// The reminders that call a player back after days away, scheduled afresh whenever the player was last in
// the game: at every start, pause, resume and quit.
#pragma once
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "services/Platform.h"

/// Schedules the seven reminders through the local-notification plugin. The first one wins and keeps
/// itself across scene changes; a later one destroys its own object but still clears, counts and schedules.
class NotificationScript : public engine::Component {
  public:
    /// The live scheduler; set by the first one created.
    static engine::Ref<NotificationScript> Instance;

    /// One reminder as it was handed over, with the wall-clock moment it is due.
    struct Scheduled {
        int32_t id;
        int64_t delayMs;
        engine::DateTime fireTime;
    };

    /// The start counter "dayPassed" as read at creation, 1 to 7.
    int32_t dayCount = 1;

    /// Receives the reminders' action buttons: writes "Got action <identifier>" to the debug log.
    void OnAction(std::string_view identifier);
    /// The reminders of the latest scheduling, in the order they were handed over.
    const std::vector<Scheduled>& latestScheduling() const { return latest_; }

    /// Reads the start counter under `key` (1 to 7; 1 when absent or out of range, with one log line), stores
    /// the next value (7 wraps to 1), flushes the store and returns the value read.
    static int32_t AdvanceStartCounter(engine::PlayerPrefs& prefs, std::string_view key);
    /// Milliseconds until the reminder of day slot `daySlot` (1 to 7) on the start counted `dayCount`: always
    /// 1 to 7 whole days.
    static int64_t DelayMs(int32_t daySlot, int32_t dayCount);

  protected:
    void OnCreate() override;
    void OnPause(bool paused) override;
    void OnQuit() override;

  private:
    void ScheduleReminders();
    std::vector<Scheduled> latest_;
};
