// The loading screen's dots: one more shows every half second until the last, which hides them all.
#pragma once
#include <vector>

#include "engine/Engine.h"

/// Steps through `blinkImages`: with N dots the visible count goes 0, 1, ..., N - 1, 0, one change every
/// `timeToBlink` seconds (the last dot is shown and hidden in the same step).
class blinkLoadingDots : public engine::Component {
  public:
    blinkLoadingDots() { stepsEveryFrame = true; }

    /// The dots in display order (a scene setting); hidden at the start.
    std::vector<engine::SceneObject*> blinkImages;
    /// Seconds between two steps.
    float timeToBlink = 0.5f;

  protected:
    void OnUpdate(float dt) override;

  private:
    float _blinkTimer = 0.0f;
    int _currentIndex = 0;
};
