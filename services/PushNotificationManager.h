// Counts the player's sessions.
#pragma once
#include "engine/Engine.h"
#include "services/NotificationScript.h"

/// Adds one to the session count at each creation and saves the preferences.
class PushNotificationManager : public engine::Component {
  public:
    /// The reminder scheduler, set in the scene. Kept for the day the reminders wait for a second session;
    /// nothing acts on it now.
    engine::Ref<NotificationScript> notificationScript;

  protected:
    void OnCreate() override;
    void OnStart() override;
};
