// What a rewarded video grants. Content names the rewards by these member names.
#pragma once
#include <optional>
#include <string_view>

namespace Ads_Integration {

/// The reward of a rewarded-video button.
enum class RewardType : int {
    /// Five times the level-up bonus, through the level-up panel.
    LevelUpX5Bonus = 0,
    /// The earning doubler: 5 minutes, or 15 more while it runs.
    PermanentEarning = 1,
    /// 30 gems.
    FreeGems = 2,
    /// Nothing but its analytics event.
    VipBonus = 3,
};

/// The member's name ("FreeGems"); "?" for a value outside the members.
std::string_view RewardTypeName(RewardType type);
/// The member named `name`, or nothing.
std::optional<RewardType> RewardTypeFromName(std::string_view name);

}  // namespace Ads_Integration
