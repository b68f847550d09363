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

/// How long a rewarded video plays, in seconds.
inline constexpr double kRewardedVideoSeconds = 5.0;
/// The wait for the next rewarded video unless the command line sets one, in seconds.
inline constexpr double kRewardedVideoLoadSeconds = 3.0;

/// How the rewarded-video stand-in plays a video: in the window as an overlay over the game that counts the
/// seconds down and then offers its close button, headless as the same seconds of game time.
enum class VideoPlayback { Overlay, GameTime };

/// The rewarded-video stand-in's settings.
struct RewardedVideoSettings {
    /// Game seconds from the first buttons served, and from each video watched, until a video is ready;
    /// none: no video ever is.
    std::optional<double> loadSeconds = kRewardedVideoLoadSeconds;
    VideoPlayback playback = VideoPlayback::Overlay;
};

/// The rewarded-video stand-in. It serves the buttons of the scene's rewarded-video list and every other
/// rewarded-video button of the scene, save those the list withholds; it makes a video ready after its load
/// time and tells every served button (EnableMe). A press on a served button while a video is ready plays
/// it; when it has played, the stand-in calls that button's Rewarded() once and tells every served button
/// that no video is ready (DisableMe) while the next one loads. A press without a ready video does nothing
/// but a log line. Everything runs in the engine's frame, on the main thread.
class DesktopRewardedVideo final : public RewardedVideoSdk {
  public:
    DesktopRewardedVideo(engine::Engine& engine, RewardedVideoSettings settings);
    ~DesktopRewardedVideo() override;
    void Serve(const std::vector<RewardedVideoPlacement*>& listed,
               const std::vector<RewardedVideoPlacement*>& withheld) override;
    void Show(RewardedVideoPlacement& placement) override;

    /// A video is ready to be shown.
    bool ready() const { return state_ == State::Ready; }
    /// A video is playing.
    bool playing() const { return state_ == State::Playing; }
    /// The buttons served now (those still there).
    std::vector<RewardedVideoPlacement*> served() const;

  private:
    enum class State { Idle, Loading, Ready, Playing };
    void Load();
    void Loaded();
    void Finish(const engine::Ref<RewardedVideoPlacement>& watched);
    void Abort();
    void Tell(bool ready);
    bool Serves(const RewardedVideoPlacement& placement) const;
    void OpenOverlay(const engine::Ref<RewardedVideoPlacement>& watched);

    engine::Engine& engine_;
    RewardedVideoSettings settings_;
    std::vector<engine::Ref<RewardedVideoPlacement>> served_;
    State state_ = State::Idle;
    // Expires with the stand-in, so that a delayed call or an overlay that outlives it does nothing.
    std::shared_ptr<DesktopRewardedVideo*> self_;
};

/// Puts the desktop stand-ins into `engine`'s platform, their files in `dataDir`; the region from the
/// environment or the locale; rewarded videos as an overlay, ready after kRewardedVideoLoadSeconds.
void InstallDesktopServices(engine::Engine& engine, const std::filesystem::path& dataDir);
/// Makes a rewarded-video stand-in with `settings` the one of `engine`'s run (before any scene has started).
void InstallRewardedVideo(engine::Engine& engine, const RewardedVideoSettings& settings);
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
