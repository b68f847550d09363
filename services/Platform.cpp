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
    pending.insert_or_assign(reminder.id, reminder);
}

Platform::Platform()
    : appEvents(std::make_unique<RecordingAppEvents>()),
      localNotifications(std::make_unique<RecordingNotifications>()),
      vibration(std::make_unique<RecordingVibration>()) {}

Platform& Platform::Of(engine::Engine& engine) {
    return engine.ProcessWide<Platform>();
}
