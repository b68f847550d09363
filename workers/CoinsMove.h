// One icon of a reward fly-in: pops up at its place, then flies straight to its destination and hides.
#pragma once

#include "engine/Engine.h"

namespace UI {

/// Each time it is shown the icon starts over from where it stood at creation.
class CoinsMove : public engine::Component {
  public:
    CoinsMove() { stepsEveryFrame = true; }

    /// Shortest and longest pop-up, seconds; each show draws its length between them.
    static constexpr float kMinPopSeconds = 0.1f;
    static constexpr float kMaxPopSeconds = 0.25f;
    /// Distance from the destination at which the icon counts as arrived.
    static constexpr float kArrivalDistance = 0.1f;

    /// Where the icon flies to.
    engine::SceneObject* destination = nullptr;
    /// Flight speed, units per second (its group sets it at creation).
    float moveSpeed = 1.0f;
    /// The icon's world position at creation; every flight starts there.
    engine::Vec3 startPosition{};
    /// The icon is flying.
    bool isMove = false;

    /// Sets the flight speed.
    void ChangeSpeed(float speed) { moveSpeed = speed; }

  protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnUpdate(float dt) override;
};

}  // namespace UI
