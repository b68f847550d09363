/*
 * Mirrors a counter kept in the engine's preferences into `dayCount`, leaving the counting itself
 * to NotificationScript::AdvanceStartCounter.
 */
#include "services/AndroidPushNotificationManager.h"

#include <string>

#include "services/NotificationScript.h"

engine::Ref<AndroidPushNotificationManager> AndroidPushNotificationManager::Instance;

namespace {
constexpr const char* kDayPassedKey = "dayPassedAndroid";
}  // namespace

void AndroidPushNotificationManager::OnCreate() {
    engine::KeepFirstAcrossScenes(Instance, *this);  // a duplicate still runs the rest of its creation
    dayCount = NotificationScript::AdvanceStartCounter(engine().prefs(), kDayPassedKey);
}

void AndroidPushNotificationManager::OnStart() {
    engine().log().Debug(std::to_string(dayCount) + "\n");
}

// The flag is ignored, so going to the background and coming back advances the counter twice.
void AndroidPushNotificationManager::OnPause(bool /*paused*/) {
    dayCount = NotificationScript::AdvanceStartCounter(engine().prefs(), kDayPassedKey);
}

void AndroidPushNotificationManager::OnQuit() {
    engine().log().Debug("notification application quit");
}
