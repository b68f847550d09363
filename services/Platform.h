// The outside SDKs the services talk to, behind interfaces, one set per engine run.
//
// Each run starts with recording stand-ins, which keep what they were asked in memory, so every component
// runs headless in tests; the front end installs its own (the desktop ones write to the data directory):
//
//   Platform::Of(engine).appEvents = std::make_unique<MyAppEvents>(...);
//
// The game never knows which one it talks to, and reads no result from any of them.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/Component.h"
#include "services/Vibration.h"

namespace engine {
class Engine;
}

// ---- app events -----------------------------------------------------------------------------------------

/// One parameter value of an analytics event: text or an integer.
using EventValue = std::variant<std::string, int32_t>;
/// The parameters of an analytics event by key.
using EventParams = std::map<std::string, EventValue, std::less<>>;

/// The app-events SDK: initialised once, then asked before every event whether it is ready.
class AppEventsSdk {
  public:
    virtual ~AppEventsSdk() = default;
    /// Starts initialising; the SDK may finish later.
    virtual void Init() = 0;
    /// Whether initialising has finished; events logged before that are the caller's to drop.
    virtual bool IsInitialized() const = 0;
    /// Logs one event by name, with no value to sum and with the parameters when given.
    virtual void LogAppEvent(std::string_view name, const std::optional<EventParams>& parameters) = 0;
};

/// Keeps every logged event. Initialising finishes at once unless `holdInitialization` is set.
class RecordingAppEvents final : public AppEventsSdk {
  public:
    struct Event {
        std::string name;
        std::optional<EventParams> parameters;
        friend bool operator==(const Event&, const Event&) = default;
    };
    void Init() override;
    bool IsInitialized() const override { return initialized; }
    void LogAppEvent(std::string_view name, const std::optional<EventParams>& parameters) override;

    /// Init leaves the SDK uninitialised until FinishInitialization.
    bool holdInitialization = false;
    bool initialized = false;
    int initCalls = 0;
    std::vector<Event> events;
    /// Ends a held initialisation.
    void FinishInitialization() { initialized = true; }
};

// ---- local notifications --------------------------------------------------------------------------------

/// A colour with 8-bit channels.
struct Color32 {
    uint8_t r = 0, g = 0, b = 0, a = 255;
    friend bool operator==(const Color32&, const Color32&) = default;
};

/// A button on a notification. Choosing it hands `identifier` to `receiver`.
struct NotificationAction {
    std::string identifier;
    std::string title;
    /// Whether choosing it brings the game to the front.
    bool foreground = false;
    std::function<void(std::string_view identifier)> receiver;
};

/// A reminder as the local-notification plugin takes it.
struct Reminder {
    int32_t id = 0;
    /// From the moment it is handed over.
    int64_t delayMs = 0;
    std::string title;
    std::string message;
    Color32 color;
    bool sound = false;
    bool vibration = false;
    bool lights = false;
    std::string largeIcon;
    std::string soundName;
    std::string channel;
    std::vector<NotificationAction> actions;
};

/// The local-notification plugin. It shows its notifications while the game is not running.
class LocalNotifications {
  public:
    virtual ~LocalNotifications() = default;
    /// Schedules the reminder after its delay; one still pending under the same id is replaced.
    virtual void SendNotification(const Reminder& reminder) = 0;
    /// Removes the game's notifications that are shown now.
    virtual void ClearNotifications() = 0;
};

/// Keeps the pending reminders by id, replaced as the plugin replaces them, and counts the clears.
class RecordingNotifications final : public LocalNotifications {
  public:
    void SendNotification(const Reminder& reminder) override;
    void ClearNotifications() override { ++clearCalls; }

    /// The latest reminder sent under each id.
    std::map<int32_t, Reminder> pending;
    int sendCalls = 0;
    int clearCalls = 0;
};

// ---- vibration ------------------------------------------------------------------------------------------

/// Keeps every requested duration.
class RecordingVibration final : public Vibration {
  public:
    void Vibrate(int milliseconds) override { calls.push_back(milliseconds); }
    std::vector<int> calls;
};

// ---- attribution ----------------------------------------------------------------------------------------

/// One instance of the attribution SDK, made for one API key.
class AttributionInstance {
  public:
    virtual ~AttributionInstance() = default;
    /// Reports the app's start or return to the foreground to the service.
    virtual void Connect() = 0;
    /// Records the player's consent to data collection.
    virtual void OptIn() = 0;
    /// Queues a custom event by name alone.
    virtual void SendEvent(std::string_view name) = 0;
    /// Queues a custom event with a value.
    virtual void SendEvent(std::string_view name, std::string_view value) = 0;
};

/// The attribution SDK: one instance per API key, made and initialised on the first request.
class AttributionSdk {
  public:
    virtual ~AttributionSdk() = default;
    /// The instance for `apiKey`; the same one on every later request with that key.
    virtual AttributionInstance& GetInstance(std::string_view apiKey) = 0;
};

/// Keeps every call in order: "getInstance", "connect", "optIn", "sendEvent NAME" and "sendEvent NAME
/// VALUE". The keys asked for are kept apart, in memory only.
class RecordingAttribution final : public AttributionSdk {
  public:
    RecordingAttribution();
    ~RecordingAttribution() override;
    AttributionInstance& GetInstance(std::string_view apiKey) override;

    std::vector<std::string> calls;
    /// The key of each get-instance call.
    std::vector<std::string> keys;

  private:
    class Instance;
    std::map<std::string, std::unique_ptr<Instance>, std::less<>> instances_;
};

// ---- region ---------------------------------------------------------------------------------------------

/// Where the device is: its region as an upper-case two-letter code (ISO 3166), or nothing when it cannot
/// tell.
class RegionQuery {
  public:
    virtual ~RegionQuery() = default;
    virtual std::optional<std::string> Region() = 0;
};

/// Answers `region` as it is set, and counts the questions.
class FixedRegion final : public RegionQuery {
  public:
    explicit FixedRegion(std::optional<std::string> region = std::nullopt) : region(std::move(region)) {}
    std::optional<std::string> Region() override {
        ++calls;
        return region;
    }
    std::optional<std::string> region;
    int calls = 0;
};

// ---- rewarded video -------------------------------------------------------------------------------------

/// A place in the game that offers rewarded videos (the game's rewarded-video buttons). The rewarded-video
/// SDK tells it whether a video is ready and, once the player has watched one there to its end, asks it to
/// grant its reward; every call comes on the main thread.
class RewardedVideoPlacement : public engine::Component {
  public:
    /// A video can be shown here now.
    virtual void EnableMe() = 0;
    /// No video can be shown here now.
    virtual void DisableMe() = 0;
    /// The player watched a video here to its end: grants the reward once. False when nothing could be
    /// granted (the game has logged why), so that the SDK can record a reward it owes.
    virtual bool Rewarded() = 0;
};

/// The rewarded-video SDK: loads videos, makes the places it serves ready or not, shows a video when a ready
/// place is pressed, and reports the reward to that place.
class RewardedVideoSdk {
  public:
    virtual ~RewardedVideoSdk() = default;
    /// The places of the scene that just started: the ones its rewarded-video list names, and the ones the
    /// list keeps away from videos on purpose. Every other place in the scene is served as well. Replaces
    /// the places of the scene before.
    virtual void Serve(const std::vector<RewardedVideoPlacement*>& listed,
                       const std::vector<RewardedVideoPlacement*>& withheld) = 0;
    /// The player pressed `placement`: a video is shown for it when one is ready there.
    virtual void Show(RewardedVideoPlacement& placement) = 0;
};

/// Keeps what it was asked and shows nothing: tests make places ready and grant rewards themselves.
class RecordingRewardedVideo final : public RewardedVideoSdk {
  public:
    void Serve(const std::vector<RewardedVideoPlacement*>& listed,
               const std::vector<RewardedVideoPlacement*>& withheld) override;
    void Show(RewardedVideoPlacement& placement) override;

    /// The places of the latest Serve call, and those it withheld.
    std::vector<engine::Ref<RewardedVideoPlacement>> listed;
    std::vector<engine::Ref<RewardedVideoPlacement>> withheld;
    int serveCalls = 0;
    /// The name of the pressed place's object, per Show call.
    std::vector<std::string> shows;
};

// ---- the set --------------------------------------------------------------------------------------------

/// The SDKs of one engine run; recording stand-ins until the front end installs others.
struct Platform {
    Platform();
    /// The set of `engine`'s run.
    static Platform& Of(engine::Engine& engine);

    std::unique_ptr<AppEventsSdk> appEvents;
    std::unique_ptr<LocalNotifications> localNotifications;
    std::unique_ptr<Vibration> vibration;
    std::unique_ptr<AttributionSdk> attribution;
    /// No region until the front end installs one.
    std::unique_ptr<RegionQuery> region;
    std::unique_ptr<RewardedVideoSdk> rewardedVideo;
};
