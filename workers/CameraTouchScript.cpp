#include "workers/CameraTouchScript.h"

#include <algorithm>
#include <cmath>

#include "engine/Ui.h"

namespace Utilities {
namespace {

// A finger must move more than this share of the screen width within one frame for a swipe to count.
constexpr float kSwipeThreshold = 0.025f;

// Linear interpolation of two rotations along the shorter way, normalised.
engine::Quat Nlerp(engine::Quat a, engine::Quat b, float t) {
    if (a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w < 0) b = {-b.x, -b.y, -b.z, -b.w};
    engine::Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                   a.w + (b.w - a.w) * t};
    const float len = std::sqrt(r.x * r.x + r.y * r.y + r.z * r.z + r.w * r.w);
    return len > 0 ? engine::Quat{r.x / len, r.y / len, r.z / len, r.w / len} : b;
}

float Distance(engine::Vec2 a, engine::Vec2 b) {
    return std::hypot(a.x - b.x, a.y - b.y);
}

}  // namespace

void CameraTouchScript::OnStart() {
    _isLoadingDone = true;
    if (camRotator) {
        if (target) camRotator->SetPosition(target->position());
        object().SetParent(camRotator, true);
        _desiredRot = camRotator->eulerAngles().y;
    }
    _mainCamera = engine::Camera::Main(engine());
}

void CameraTouchScript::UpdateCamera(engine::SceneObject* rotatePoint, float cameraMinFov, float cameraMaxFov,
                                     float maxUpPosition, float maxBottomPosition) {
    _mainCamera = engine::Camera::Main(engine());
    target = rotatePoint;
    minFov = cameraMinFov;
    maxFov = cameraMaxFov;
    if (auto* cam = _mainCamera.get()) cam->fieldOfView = cameraMaxFov;
    cameraUpperLimit = maxUpPosition;
    cameraLowerLimit = maxBottomPosition;
}

void CameraTouchScript::OnUpdate(float dt) {
    if (!_isLoadingDone || !camRotator) return;
    if (canRotateOnComplete) {
        // The orbit turns the rig about the vertical through the target and replaces every other move.
        const engine::Vec3 centre = target ? target->position() : engine::Vec3{};
        const engine::Quat turn =
            engine::Quat::AngleAxis(dt * static_cast<float>(rotationSpeedAfterComplete), {0, 1, 0});
        camRotator->SetPosition(centre + turn * (camRotator->position() - centre));
        camRotator->SetRotation(turn * camRotator->rotation());
        return;
    }
    const engine::Input& input = engine().input;
    if (input.touchCount() == 2) Pinch(input, dt);
    if (input.touchCount() == 1) {
        _touch = input.touches()[0];
        // A finger on a button or panel holds the view still, easing included.
        if (input.IsOverUi(_touch.fingerId)) return;
        Swipe(dt);
    } else if (_touch.phase == engine::TouchPhase::Ended || _touch.phase == engine::TouchPhase::Canceled) {
        // A cancelled finger (the window lost focus) closes its segment as a lifted one does: left open, the
        // next touch would measure from where the old one was and jerk the view round.
        _mIsSwiping = false;
    }
    Desktop(input, dt);
    Ease(dt);
}

void CameraTouchScript::Pinch(const engine::Input& input, float dt) {
    _touchZero = input.touches()[0];
    _touchOne = input.touches()[1];
    _touchZeroPrevPos = _touchZero.position - _touchZero.deltaPosition;
    _touchOnePrevPos = _touchOne.position - _touchOne.deltaPosition;
    _prevTouchDeltaMag = Distance(_touchZeroPrevPos, _touchOnePrevPos);
    _touchDeltaMag = Distance(_touchZero.position, _touchOne.position);
    // Positive when the fingers close, which widens the view.
    _deltaMagnitudeDiff = _prevTouchDeltaMag - _touchDeltaMag;
    engine::Camera* cam = _mainCamera.get();
    if (!cam) return;
    cam->fieldOfView += _deltaMagnitudeDiff * perspectiveZoomSpeed * dt;
    cam->fieldOfView = std::clamp(cam->fieldOfView, minFov, maxFov);
}

void CameraTouchScript::Swipe(float dt) {
    if (_mIsSwiping) {
        // Touches are in reference units with y down: a positive d.y is a finger moving down the screen.
        const engine::Vec2 d = (_touch.position - _mStartingTouch) * (1.0f / engine::kReferenceWidth);
        if (std::hypot(d.x, d.y) > kSwipeThreshold) {
            if (std::fabs(d.y) > std::fabs(d.x)) {
                // The limit is tested before the step, so the height may pass it by one frame's step.
                const bool fingerDown = d.y > 0;
                if (fingerDown && currentValue < cameraUpperLimit) {
                    currentValue += dt * verticalSpeedMultiplier;
                } else if (!fingerDown && currentValue > cameraLowerLimit) {
                    currentValue -= dt * verticalSpeedMultiplier;
                }
            } else {
                const float p = std::fabs(_mStartingTouch.x - _touch.position.x);
                if (d.x < 0) {
                    _desiredRot -= p * rotSpeed * dt;
                } else {
                    _desiredRot += p * rotSpeed * dt;
                }
            }
            _mIsSwiping = false;
        }
    }
    if (_touch.phase == engine::TouchPhase::Began || _touch.phase == engine::TouchPhase::Moved) {
        // Each frame's movement is measured from the last frame's position: only quick strokes count.
        _mStartingTouch = _touch.position;
        _mIsSwiping = true;
    }
}

void CameraTouchScript::Desktop(const engine::Input& input, float dt) {
    if (const float notches = input.mouseScrollDelta(); notches != 0) {
        if (engine::Camera* cam = _mainCamera.get())
            cam->fieldOfView = std::clamp(cam->fieldOfView - notches * wheelZoomStep, minFov, maxFov);
    }
    const float turn =
        (input.GetKey(engine::Key::Right) ? 1.0f : 0.0f) - (input.GetKey(engine::Key::Left) ? 1.0f : 0.0f);
    _desiredRot += turn * keyTurnSpeed * dt;
    const float step = dt * verticalSpeedMultiplier;
    if (input.GetKey(engine::Key::Up) && !input.GetKey(engine::Key::Down) && currentValue < cameraUpperLimit)
        currentValue = std::min(cameraUpperLimit, currentValue + step);
    if (input.GetKey(engine::Key::Down) && !input.GetKey(engine::Key::Up) && currentValue > cameraLowerLimit)
        currentValue = std::max(cameraLowerLimit, currentValue - step);
}

void CameraTouchScript::Ease(float dt) {
    const float f = std::min(dt * _damping, 1.0f);
    camRotator->SetPosition(engine::Vec3::Lerp(camRotator->position(), {0, currentValue, 0}, f));
    camRotator->SetRotation(Nlerp(camRotator->rotation(), engine::Quat::Euler({0, _desiredRot, 0}), f));
}

}  // namespace Utilities
