/*
 * Converts rewards to their content names and back by searching one table.
 */
#include "boosters/RewardType.h"

#include <utility>

namespace Ads_Integration {
namespace {

// Both lookups read this table: a member without a row here is named "?" and cannot be found by
// name.
constexpr std::pair<RewardType, std::string_view> kNames[] = {
    {RewardType::LevelUpX5Bonus, "LevelUpX5Bonus"},
    {RewardType::PermanentEarning, "PermanentEarning"},
    {RewardType::FreeGems, "FreeGems"},
    {RewardType::VipBonus, "VipBonus"},
};

}  // namespace

std::string_view RewardTypeName(RewardType type) {
    for (const auto& [t, name] : kNames)
        if (t == type) return name;
    return "?";
}

std::optional<RewardType> RewardTypeFromName(std::string_view name) {
    for (const auto& [t, n] : kNames)
        if (n == name) return t;
    return std::nullopt;
}

}  // namespace Ads_Integration
