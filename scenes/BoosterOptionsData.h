#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "scenes/ContentError.h"
#include "scenes/UiLayoutData.h"

// What the gems buy, as plain data: the speed-booster and time-warp options that
// scenes/content/booster_options.json holds once it has been checked.
namespace scenes {

// The options' limits; content beyond them is a ContentError that names the limit.
/// Booster options, one per booster button of the main screen.
inline constexpr size_t kMaxBoosterOptions = kMaxBoosterButtons;
/// A booster multiplies the workers' speed by 2 to this; 1 would stand for "no booster" in the combined
/// multiplier, and a save holds no multiplier above this.
inline constexpr int kMinBoosterMultiplier = 2;
inline constexpr int kMaxBoosterMultiplier = 100;
/// A booster runs for 1 minute to a day.
inline constexpr int kMaxBoosterMinutes = 24 * 60;
/// The gems one option may cost.
inline constexpr int kMaxOptionGemPrice = 1000000;
/// The time warps, in the order of the shop's buttons: the three labels always show these amounts.
inline constexpr int kTimeWarpMinutes[] = {30, 60, 120};

// A picture and the size it is shown at, in reference units.
struct BoosterIconData {
    std::string sprite;  // not empty
    UiVec2 size;         // above 0
};

// One speed booster for sale.
struct BoosterOptionData {
    int multiplier = 2;
    int minutes = 1;
    int gems = 0;
    BoosterIconData icon;        // on the purchase panel
    BoosterIconData headerIcon;  // in the HUD strip
};

// One time warp for sale: `minutes` of work paid at once.
struct TimeWarpOptionData {
    int minutes = 30;
    int gems = 0;
};

// Every option, in the order of their buttons.
struct BoosterOptionsData {
    std::vector<BoosterOptionData> boosters;
    std::vector<TimeWarpOptionData> timeWarps;  // exactly one per entry of kTimeWarpMinutes
};

/// Parses and checks an options file against a main screen with `boosterButtons` booster buttons (one option
/// each); throws ContentError naming `fileName` and the option and field at fault.
BoosterOptionsData ParseBoosterOptions(std::string_view jsonText, std::string_view fileName,
                                       size_t boosterButtons);

}  // namespace scenes
