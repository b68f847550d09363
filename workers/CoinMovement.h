// A reward fly-in: a group of icons that pop up where they stand and fly to a point of the interface.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace UI {

class CoinsMove;

/// The icons of one fly-in. Showing the group starts every icon; the group hides itself a while later.
class CoinMovement : public engine::Component {
  public:
    /// The icons of the group.
    std::vector<CoinsMove*> coins;
    /// Speed given to the first icon, units per second.
    float startSpeed = 500.0f;
    /// Speed added for each following icon.
    float addSpeed = 50.0f;
    /// Seconds after a show at which the group hides itself.
    int32_t disableTime = 3;
    /// The interface object every icon flies to when its own destination is not set, found by name in the
    /// loaded scenes at creation (the fly-ins are built before the interface they fly to).
    std::string destinationName;

  protected:
    void OnCreate() override;
    void OnEnable() override;
};

}  // namespace UI
