#pragma once

#include <cstddef>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "boosters/RewardType.h"
#include "scenes/ContentError.h"
#include "scenes/UiLayoutData.h"

// The rewarded videos of the main screen as plain data: what scenes/content/rewards.json holds once it has
// been checked. "videoList" names the rewarded-video buttons on the list the video service serves; "offers"
// are the timed bonus offers, each a rewarded-video button with its pictures and texts, and "inLoop" the
// offers the scheduler picks from, by their index in "offers" (an index may repeat, which makes it likelier).
namespace scenes {

// The file's limits; content beyond them is a ContentError that names the limit.
/// Offers in the file.
inline constexpr size_t kMaxBonusOffers = 16;
/// Entries the scheduler picks from.
inline constexpr size_t kMaxOfferLoop = 64;
/// Seconds an offer's fill takes to drain, from a second to ten minutes.
inline constexpr double kMinOfferSeconds = 1.0;
inline constexpr double kMaxOfferSeconds = 600.0;
/// Length of a title or caption, in bytes.
inline constexpr size_t kMaxOfferText = 200;

/// The main screen's rewarded-video buttons (ui_gameplay.json), which the list may name besides the offers.
inline constexpr std::string_view kLevelUpVideoButton = "LevelUpVideoButton";
inline constexpr std::string_view kVideoGemsButton = "VideoGemsButton";
inline constexpr std::string_view kPermanentEarningButton = "PermanentEarningButton";

// A picture, or a plain coloured rectangle.
struct OfferPictureData {
    std::string sprite;  // not empty
    Rgba color{1.0f, 1.0f, 1.0f, 1.0f};
};

// One timed bonus offer. Its objects are `name` (the button), and `name` + "Fill", "Title" and "Caption".
struct BonusOfferData {
    std::string name;
    Ads_Integration::RewardType reward = Ads_Integration::RewardType::FreeGems;  // never PermanentEarning or
                                                                                 // LevelUpX5Bonus
    UiVec2 size;                                                                 // above 0
    OfferPictureData picture;                                                    // the button
    OfferPictureData fill;  // the draining bar along its bottom edge
    std::string title;      // not empty
    std::string caption;    // not empty: what a video here gives
    Rgba textColor{1.0f, 1.0f, 1.0f, 1.0f};
    float timeToFillAmount = 15.0f;
};

struct RewardsData {
    std::vector<std::string> videoList;  // each a video button of the screen or an offer, once
    std::vector<BonusOfferData> offers;  // 1 to kMaxBonusOffers
    std::vector<size_t> inLoop;          // 1 to kMaxOfferLoop indices into offers
};

/// The names of the objects an offer adds to the scene.
std::vector<std::string> OfferObjectNames(const BonusOfferData& offer);

/// Parses and checks a rewards file; throws ContentError naming `fileName` and the offer and field at fault.
/// `sceneNames` are the objects already in the scene, which no offer object may share.
RewardsData ParseRewards(std::string_view jsonText, std::string_view fileName,
                         const std::set<std::string, std::less<>>& sceneNames = {});

}  // namespace scenes
