// The scene's list of rewarded-video buttons, which the rewarded-video SDK serves. The earning doubler's
// button joins it at start when the remote value bonus_permanent_double is 1; content may also list it
// outright, which makes the doubler an offer whatever that value says.
#pragma once
#include <vector>

#include "engine/Engine.h"

namespace Ads_Integration {

class RewardButton;

/// The rewarded-video buttons the SDK is to serve.
class RvListManager : public engine::Component {
  public:
    /// The listed buttons (scene setting).
    std::vector<RewardButton*> myRewardedList;
    /// The earning doubler's button.
    RewardButton* permanentBonus = nullptr;

  protected:
    void OnStart() override;
};

}  // namespace Ads_Integration
