#include "services/Platform.h"

#include "engine/Engine.h"

void RecordingAppEvents::Init() {
    ++initCalls;
    if (!holdInitialization) initialized = true;
}

void RecordingAppEvents::LogAppEvent(std::string_view name, const std::optional<EventParams>& parameters) {
    events.push_back({std::string(name), parameters});
}

void RecordingNotifications::SendNotification(const Reminder& reminder) {
    ++sendCalls;
    // Overwrites by id: two sends with id 7 leave one pending entry, the later one, while
    // sendCalls reads 2.
    pending.insert_or_assign(reminder.id, reminder);
}

// Each call goes into the SDK's one list, so that the order across instances shows.
class RecordingAttribution::Instance final : public AttributionInstance {
  public:
    explicit Instance(std::vector<std::string>& calls) : calls_(calls) {}
    void Connect() override { calls_.push_back("connect"); }
    void OptIn() override { calls_.push_back("optIn"); }
    void SendEvent(std::string_view name) override { calls_.push_back("sendEvent " + std::string(name)); }
    void SendEvent(std::string_view name, std::string_view value) override {
        calls_.push_back("sendEvent " + std::string(name) + " " + std::string(value));
    }

  private:
    // Refers to the owner's list; the owner also holds this instance, so the reference stays
    // valid.
    std::vector<std::string>& calls_;
};

// Defined here because destroying the map of unique_ptr needs Instance to be a complete type.
RecordingAttribution::RecordingAttribution() = default;
RecordingAttribution::~RecordingAttribution() = default;

AttributionInstance& RecordingAttribution::GetInstance(std::string_view apiKey) {
    calls.push_back("getInstance");
    keys.emplace_back(apiKey);
    // The map's transparent comparison looks up the string_view directly; a std::string is built
    // for a new key alone.
    auto it = instances_.find(apiKey);
    if (it == instances_.end())
        it = instances_.emplace(std::string(apiKey), std::make_unique<Instance>(calls)).first;
    return *it->second;
}

void RecordingRewardedVideo::Serve(const std::vector<RewardedVideoPlacement*>& listedPlaces,
                                   const std::vector<RewardedVideoPlacement*>& withheldPlaces) {
    ++serveCalls;
    // Replaces the previous scene's places instead of adding to them.
    listed.assign(listedPlaces.begin(), listedPlaces.end());
    withheld.assign(withheldPlaces.begin(), withheldPlaces.end());
}

void RecordingRewardedVideo::Show(RewardedVideoPlacement& placement) {
    shows.push_back(placement.object().name());
}

Platform::Platform()
    : appEvents(std::make_unique<RecordingAppEvents>()),
      localNotifications(std::make_unique<RecordingNotifications>()),
      vibration(std::make_unique<RecordingVibration>()),
      attribution(std::make_unique<RecordingAttribution>()),
      region(std::make_unique<FixedRegion>()),
      rewardedVideo(std::make_unique<RecordingRewardedVideo>()) {}

Platform& Platform::Of(engine::Engine& engine) {
    return engine.ProcessWide<Platform>();
}
