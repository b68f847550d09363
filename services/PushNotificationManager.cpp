/*
 * Creation raises the stored count before the start step reads it: a stored 1 becomes 2, which
 * meets the threshold, so that run logs the enabling line.
 */
#include "services/PushNotificationManager.h"

#include <string>

#include "services/Preferences.h"

void PushNotificationManager::OnCreate() {
    Preferences& preferences = Preferences::Instance();
    preferences.SetSession_count(preferences.Session_count() + 1);
    engine().log().Debug("this is user session count " + std::to_string(preferences.Session_count()));
}

void PushNotificationManager::OnStart() {
    const int32_t sessions = Preferences::Instance().Session_count();
    if (sessions >= 2)
        engine().log().Debug("Enabling push notification at session " + std::to_string(sessions));
}
