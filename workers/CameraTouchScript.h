// The player's view of the island: one perspective camera hung from a pivot (the rig) that swipes turn
// and lift, a pinch zooms, and that eases towards its wanted heading and height every frame.
#pragma once
#include <cstdint>

#include "engine/Engine.h"

namespace Utilities {

/// Turns touch input into camera moves: a horizontal swipe turns the rig about the vertical axis, a vertical
/// swipe raises or lowers it between two heights, two fingers change the field of view. On a desktop the
/// wheel zooms and the arrow keys turn and lift the rig within the same limits. A switch replaces all of it
/// with a slow automatic orbit.
class CameraTouchScript : public engine::Component {
  public:
    CameraTouchScript() { stepsEveryFrame = true; }

    /// Heading change per unit of horizontal swipe per second of frame time.
    float rotSpeed = 4.0f;
    /// The rig pivot; the camera becomes its child at start.
    engine::SceneObject* camRotator = nullptr;
    /// The point the rig starts on and orbits in automatic mode.
    engine::SceneObject* target = nullptr;
    /// Highest rig height a vertical swipe raises towards.
    float cameraUpperLimit = 25.0f;
    /// Lowest rig height a vertical swipe lowers towards.
    float cameraLowerLimit = 5.0f;
    /// The wanted rig height.
    float currentValue = 25.0f;
    /// Height change per second of frame time while a vertical swipe counts.
    float verticalSpeedMultiplier = 20.0f;
    /// Smallest field of view, degrees.
    float minFov = 15.0f;
    /// Largest field of view, degrees.
    float maxFov = 90.0f;
    /// Field-of-view change per unit of pinch per second of frame time.
    float perspectiveZoomSpeed = 0.5f;
    /// Automatic orbit mode: no input, no easing.
    bool canRotateOnComplete = false;
    /// Orbit speed in automatic mode, degrees per second.
    int32_t rotationSpeedAfterComplete = 20;

    // The desktop's extras, beyond what a phone offers.
    /// Field-of-view change per wheel notch, degrees (a notch away from the player narrows the view).
    float wheelZoomStep = 4.0f;
    /// Heading change per second while a left or right arrow key is held, degrees.
    float keyTurnSpeed = 90.0f;

    /// Re-frames the camera: a new orbit point, field-of-view limits (the view widens to the new maximum
    /// at once) and height limits, which apply from the next swipe; the wanted height keeps its value.
    void UpdateCamera(engine::SceneObject* rotatePoint, float cameraMinFov, float cameraMaxFov,
                      float maxUpPosition, float maxBottomPosition);

    /// The heading the rig eases towards, degrees.
    float desiredRotation() const { return _desiredRot; }
    /// Whether a swipe segment is open.
    bool isSwiping() const { return _mIsSwiping; }
    /// Whether the start-up step has run.
    bool isLoadingDone() const { return _isLoadingDone; }

  protected:
    void OnStart() override;
    void OnUpdate(float dt) override;

  private:
    void Pinch(const engine::Input& input, float dt);
    void Swipe(float dt);
    void Desktop(const engine::Input& input, float dt);
    void Ease(float dt);

    engine::Touch _touch;
    bool _mIsSwiping = false;
    engine::Vec2 _mStartingTouch;
    float _desiredRot = 0.0f;
    float _damping = 5.0f;
    engine::Ref<engine::Camera> _mainCamera;
    engine::Touch _touchZero, _touchOne;
    engine::Vec2 _touchZeroPrevPos, _touchOnePrevPos;
    float _prevTouchDeltaMag = 0.0f;
    float _touchDeltaMag = 0.0f;
    float _deltaMagnitudeDiff = 0.0f;
    bool _isLoadingDone = false;
};

}  // namespace Utilities
