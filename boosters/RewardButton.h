// A rewarded-video button: the place where the player can watch a video to earn something. The rewarded-video
// SDK (services/Platform.h) makes it pressable while a video is ready; a press hands the video over to the
// SDK, and once the video has been watched the SDK calls Rewarded(), which grants the button's reward and
// logs "ad_rewarded_shown" with the reward's placement.
#pragma once
#include <string>

#include "boosters/RewardType.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "services/Platform.h"

namespace Ads_Integration {

/// One rewarded-video button and the reward it grants.
class RewardButton : public RewardedVideoPlacement {
  public:
    /// The gems a free-gems video grants.
    static constexpr int kFreeGems = 30;

    /// The reward of this button (scene setting).
    RewardType myRewardType = RewardType::LevelUpX5Bonus;
    /// The pressable control.
    engine::Button* myButton = nullptr;
    /// A video is ready for this button.
    bool rvLoaded = false;
    /// Without a video: hide the button (true) or only make it not pressable (false) (scene setting).
    bool enableDisable = false;

    /// A video is ready: the button becomes pressable.
    void EnableMe() override;
    /// No video is ready: the button hides or stops being pressable, as enableDisable says.
    void DisableMe() override;
    /// The button's press: asks the rewarded-video SDK to show a video here.
    void WatchRewardedVideo();
    /// The video was watched: grants the reward and logs its event. Availability stays the SDK's to report.
    /// False, after one error line, when the part that grants the reward is missing.
    bool Rewarded() override;

    /// The placement text logged with a reward ("levelup x5"); empty for the doubler, which logs its own.
    static std::string Placement(RewardType type);
    /// Videos watched to their reward during `engine`'s run, on every button.
    static int VideosWatched(engine::Engine& engine);
};

}  // namespace Ads_Integration
