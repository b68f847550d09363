// The desktop stand-ins for the phone's SDKs: analytics events and attribution calls go to JSON-lines files,
// pending reminders to a JSON file, vibrations to the log, all in the data directory, so that a run can be
// checked afterwards. The region comes from the command line, the environment or the locale.
#pragma once
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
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
/// The attribution SDK's calls of every run, one JSON object a line.
inline constexpr const char* kAttributionFile = "attribution.jsonl";
/// The environment variable that names the region when the command line does not.
inline constexpr const char* kRegionVariable = "BRANNOCK_REGION";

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

/// The attribution stand-in: every get-instance, connect, opt-in and send-event call becomes the line
/// {"time", "call"} (with "name" and "value" for an event) appended to its file. The API key is never
/// written.
class DesktopAttribution final : public AttributionSdk {
  public:
    /// A stand-in on `engine`'s wall clock, appending to `file`.
    DesktopAttribution(engine::Engine& engine, std::filesystem::path file);
    ~DesktopAttribution() override;
    AttributionInstance& GetInstance(std::string_view apiKey) override;

  private:
    class Instance;
    void Append(std::string_view call, std::optional<std::string_view> name = std::nullopt,
                std::optional<std::string_view> value = std::nullopt);
    engine::Engine& engine_;
    std::filesystem::path file_;
    std::map<std::string, std::unique_ptr<Instance>, std::less<>> instances_;
    bool failureLogged_ = false;
};

/// `code` as a region: two ASCII letters, upper-cased ("gb" is GB); nothing for anything else.
std::optional<std::string> RegionCode(std::string_view code);
/// The territory of a locale name such as "en_GB.UTF-8" or "de_DE@euro", upper-cased; nothing for "C",
/// "POSIX" and names without a two-letter territory.
std::optional<std::string> LocaleRegion(std::string_view locale);

/// The region stand-in: `given` (the command line's --region) when set, else the environment variable
/// BRANNOCK_REGION when set and not empty (a value that is no two-letter code means no region, with one log
/// line), else the territory of the locale (LC_ALL, LC_MESSAGES, LANG, the first one set), else nothing.
/// Worked out once, at the first question.
class DesktopRegion final : public RegionQuery {
  public:
    DesktopRegion(engine::Engine& engine, std::optional<std::string> given);
    std::optional<std::string> Region() override;

  private:
    engine::Engine& engine_;
    std::optional<std::string> given_;
    std::optional<std::optional<std::string>> answer_;
};

/// Puts the desktop stand-ins into `engine`'s platform, their files in `dataDir`; the region from the
/// environment or the locale.
void InstallDesktopServices(engine::Engine& engine, const std::filesystem::path& dataDir);
/// When `region` is set (a code as RegionCode gives it), makes it the region of `engine`'s run in place of
/// the environment's or the locale's; otherwise changes nothing.
void InstallRegion(engine::Engine& engine, const std::optional<std::string>& region);

/// The pending reminders of `dataDir`, soonest first (equal moments by id); none when the file is absent.
/// Throws PendingRemindersError when the file cannot be read or does not hold to its form.
std::vector<PendingReminder> ReadPendingReminders(const std::filesystem::path& dataDir);

/// `brannock notifications`: one line per pending reminder, soonest first, "fire moment <tab> id <tab>
/// title <tab> message". Returns the exit code (1 with one line on `err` for an unreadable file).
int ListNotifications(const std::filesystem::path& dataDir, std::ostream& out, std::ostream& err);

}  // namespace app
