#include "boosters/RvListManager.h"

#include <algorithm>

#include "boosters/RewardButton.h"
#include "services/Platform.h"
#include "services/Preferences.h"

namespace Ads_Integration {

void RvListManager::OnStart() {
    const bool listed =
        std::find(myRewardedList.begin(), myRewardedList.end(), permanentBonus) != myRewardedList.end();
    // Listed once: content that names the doubler already needs no second entry.
    if (permanentBonus && !listed && Preferences::Instance().Bonus_permanent_double() == 1)
        myRewardedList.push_back(permanentBonus);
    // The SDK reads the list now that every button of the scene exists; the doubler's button, when it is
    // not on the list, is kept away from videos.
    std::vector<RewardedVideoPlacement*> served(myRewardedList.begin(), myRewardedList.end());
    std::vector<RewardedVideoPlacement*> withheld;
    if (permanentBonus &&
        std::find(myRewardedList.begin(), myRewardedList.end(), permanentBonus) == myRewardedList.end())
        withheld.push_back(permanentBonus);
    if (auto& sdk = Platform::Of(engine()).rewardedVideo) sdk->Serve(served, withheld);
}

}  // namespace Ads_Integration
