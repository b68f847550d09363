// Switches its object off (or destroys it) a while after it is switched on: for effects and notices that
// show for a moment.
#pragma once
#include "engine/Engine.h"

/// Each time it is enabled, schedules its disable step after `deactiveTime` seconds of game time.
class DisableObject : public engine::Component {
  public:
    /// Seconds from enabling to the disable step (a scene setting).
    float deactiveTime = 1.0f;
    /// Whether the step destroys the object instead of switching it off (a scene setting).
    bool isDestroy = false;

  protected:
    void OnEnable() override;

  private:
    void DisableStep();
};
