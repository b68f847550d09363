// A second start counter, of its own, beside the reminder scheduler's.
#pragma once
#include <cstdint>

#include "engine/Engine.h"

/// Advances "dayPassedAndroid" at creation and at every pause and resume. The first one wins and keeps
/// itself across scene changes; a later one destroys its own object but still counts.
class AndroidPushNotificationManager : public engine::Component {
  public:
    /// The live counter; set by the first one created.
    static engine::Ref<AndroidPushNotificationManager> Instance;

    /// The counter as last read, 1 to 7.
    int32_t dayCount = 1;

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnPause(bool paused) override;
    void OnQuit() override;
};
