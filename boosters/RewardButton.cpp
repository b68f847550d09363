/*
 * Runs a rewarded-video button: a press hands the button to the video SDK, and Rewarded pays out
 * by the button's reward type through the level-up panel, the earning doubler or the economy. Its
 * result tells the SDK whether the reward was accepted. The count of watched videos is kept
 * process-wide, so the buttons share one tally.
 */
#include "boosters/RewardButton.h"

#include "boosters/BasePanel.h"
#include "boosters/PermanentEarningBonus.h"
#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "services/AnalyticEvents.h"
#include "workers/ParticleManager.h"

namespace Ads_Integration {
namespace {

// The run's count of watched videos.
struct Tally {
    int watched = 0;
};

void LogReward(const std::string& placement) {
    if (auto* analytics = AnalyticEvents::Instance.get()) analytics->LogAd_rewarded_shownEvent(placement);
}

}  // namespace

void RewardButton::EnableMe() {
    if (myButton) myButton->interactable = true;
    rvLoaded = true;
}

void RewardButton::DisableMe() {
    if (myButton) {
        // The flag chooses between hiding the whole object and leaving it visible but unpressable;
        // rvLoaded is cleared either way, even when no button is set.
        if (enableDisable)
            myButton->object().SetActive(false);
        else
            myButton->interactable = false;
    }
    rvLoaded = false;
}

void RewardButton::WatchRewardedVideo() {
    // Without a rewarded-video service the press does nothing.
    if (auto& sdk = Platform::Of(engine()).rewardedVideo) sdk->Show(*this);
}

bool RewardButton::Rewarded() {
    engine().log().Debug("Rewarding and disabling my child " + object().name());
    // Counted before the payout, so a video whose reward finds no owner still counts as watched.
    ++engine().ProcessWide<Tally>().watched;
    // A reward whose owner is missing is lost, and said so once: the SDK hears it through the result.
    auto missing = [this](const char* what) {
        engine().log().Error("rewarded video on " + object().name() + ": no " + what + ", nothing granted");
        return false;
    };
    switch (myRewardType) {
        case RewardType::LevelUpX5Bonus: {
            GamePlayGui* gui = GamePlayGui::Instance.get();
            UI::BasePanel* panel = gui ? gui->levelUpPanel : nullptr;
            if (!panel) return missing("level-up panel");
            panel->GiveRewardWithRewardedVideo();
            break;
        }
        case RewardType::PermanentEarning: {
            PermanentEarningBonus* bonus = PermanentEarningBonus::Instance.get();
            if (!bonus) return missing("earning doubler");
            // The doubler logs its own placement, which depends on its step.
            bonus->RewardedToUser();
            // Doubled earnings are a reward like any other: the player sees coins for it.
            if (auto* effects = ParticleManager::Instance.get()) effects->ShowCoinsParticle(1);
            // Returning here skips the shared LogReward below, which would add a second entry with
            // the empty text Placement gives for this type.
            return true;
        }
        case RewardType::FreeGems: {
            Managers::GameManager* gm = Managers::GameManager::Instance.get();
            if (!gm) return missing("economy manager");
            gm->UpdateDiamonds(kFreeGems);
            break;
        }
        // Calls no owner: the placement is logged and the result is true.
        case RewardType::VipBonus:
            break;
        // A value outside the known types is counted as watched, but grants and logs nothing.
        default:
            return false;
    }
    LogReward(Placement(myRewardType));
    return true;
}

std::string RewardButton::Placement(RewardType type) {
    switch (type) {
        case RewardType::LevelUpX5Bonus:
            return "levelup x5";
        case RewardType::FreeGems:
            return "free gems";
        case RewardType::VipBonus:
            return "vip bonus";
        case RewardType::PermanentEarning:
            break;
    }
    return {};
}

int RewardButton::VideosWatched(engine::Engine& engine) {
    return engine.ProcessWide<Tally>().watched;
}

}  // namespace Ads_Integration
