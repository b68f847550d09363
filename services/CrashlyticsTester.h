// A diagnostic source of errors: it throws from its frame step in the first frame and every 61 frames
// after, to show that an error report reaches the log and that the game goes on.
#pragma once
#include "engine/Engine.h"

/// Throws "test exception please ignore" whenever its countdown of frame steps runs below 0.
class CrashlyticsTester : public engine::Component {
  public:
    CrashlyticsTester() { stepsEveryFrame = true; }

    /// Frame steps left before the next error; 0 at start.
    int updatesBeforeException = 0;

  protected:
    void OnStart() override;
    void OnUpdate(float dt) override;
};
