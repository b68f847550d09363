// The desktop stand-ins for the phone's SDKs: analytics events go to a JSON-lines file, pending reminders
// to a JSON file, vibrations to the log, all in the data directory, so that a run can be checked afterwards.
#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/Engine.h"
#include "services/PendingReminders.h"
#include "services/Platform.h"

namespace app {

/// The analytics events of every run, one JSON object a line.
inline constexpr const char* kEventsFile = "events.jsonl";
/// The reminders waiting to be shown.
inline constexpr const char* kNotificationsFile = "notifications.json";

/// The app-events stand-in: initialising finishes on the frame after Init, as the phone SDK finishes
/// later; each event becomes the line {"time", "name", "params"} appended to its file ("params" is null
/// for an event without parameters).
class DesktopAppEvents final : public AppEventsSdk {
  public:
    /// A stand-in timed by `engine`'s frames and clock, appending to `file`.
    DesktopAppEvents(engine::Engine& engine, std::filesystem::path file);
    void Init() override;
    bool IsInitialized() const override;
    void LogAppEvent(std::string_view name, const std::optional<EventParams>& parameters) override;

  private:
    engine::Engine& engine_;
    std::filesystem::path file_;
    std::optional<int64_t> initFrame_;
    bool failureLogged_ = false;
};

/// The local-notification stand-in: keeps the pending reminders in its file (id, fire moment, title,
/// message), replacing one by id, and clears those whose fire moment has passed by the wall clock, as a
/// phone would have shown them by then. A damaged file is logged and its reminders are dropped.
class DesktopNotifications final : public LocalNotifications {
  public:
    /// A stand-in on `engine`'s wall clock, keeping `file`.
    DesktopNotifications(engine::Engine& engine, std::filesystem::path file);
    void SendNotification(const Reminder& reminder) override;
    void ClearNotifications() override;

  private:
    std::vector<PendingReminder> Read();
    void Write(const std::vector<PendingReminder>& reminders);
    engine::Engine& engine_;
    std::filesystem::path file_;
};

/// Puts the desktop stand-ins into `engine`'s platform, their files in `dataDir`.
void InstallDesktopServices(engine::Engine& engine, const std::filesystem::path& dataDir);

/// The pending reminders of `dataDir`, soonest first (equal moments by id); none when the file is absent.
/// Throws PendingRemindersError when the file cannot be read or does not hold to its form.
std::vector<PendingReminder> ReadPendingReminders(const std::filesystem::path& dataDir);

/// `brannock notifications`: one line per pending reminder, soonest first, "fire moment <tab> id <tab>
/// title <tab> message". Returns the exit code (1 with one line on `err` for an unreadable file).
int ListNotifications(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace app
