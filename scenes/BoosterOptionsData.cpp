/*
 * Turns the options JSON into checked plain structs. ParseBoosterOptions walks the boosters and
 * then the time warps, handing each entry to a reader that takes its fields in turn. The first
 * failed check leaves by exception, so no half-filled result is returned. Both list lengths are
 * tied to buttons: the boosters to the caller's count, the time warps to kTimeWarpMinutes.
 */
#include "scenes/BoosterOptionsData.h"

#include <iterator>

#include "scenes/ContentReader.h"

namespace scenes {
namespace {

using namespace reader;

constexpr size_t kTimeWarpCount = std::size(kTimeWarpMinutes);

BoosterIconData ReadIcon(const json& j, const Where& w) {
    ExpectObject(j, w, {"sprite", "size"});
    BoosterIconData icon;
    icon.sprite = ReadName(Need(j, w, "sprite"), w.Field("sprite"));
    float size[2];
    ReadNumbers(Need(j, w, "size"), w.Field("size"), 2, kMaxUiLength, "reference units", size);
    // The negated form also refuses NaN, which a plain `<= 0` test would let through. Both extents
    // must pass, so 120 by 0 fails.
    if (!(size[0] > 0.0f && size[1] > 0.0f)) w.Field("size").Fail("every extent must be above 0");
    icon.size = {size[0], size[1]};
    return icon;
}

BoosterOptionData ReadBooster(const json& j, const Where& w) {
    ExpectObject(j, w, {"multiplier", "minutes", "gems", "icon", "headerIcon"});
    BoosterOptionData o;
    o.multiplier = ReadInt(Need(j, w, "multiplier"), w.Field("multiplier"), kMinBoosterMultiplier,
                           kMaxBoosterMultiplier);
    o.minutes = ReadInt(Need(j, w, "minutes"), w.Field("minutes"), 1, kMaxBoosterMinutes);
    o.gems = ReadInt(Need(j, w, "gems"), w.Field("gems"), 0, kMaxOptionGemPrice);
    o.icon = ReadIcon(Need(j, w, "icon"), w.Field("icon"));
    o.headerIcon = ReadIcon(Need(j, w, "headerIcon"), w.Field("headerIcon"));
    return o;
}

TimeWarpOptionData ReadTimeWarp(const json& j, const Where& w, int expectedMinutes) {
    ExpectObject(j, w, {"minutes", "gems"});
    TimeWarpOptionData o;
    o.minutes = ReadInt(Need(j, w, "minutes"), w.Field("minutes"), 1, kMaxBoosterMinutes);
    // The range check alone is not enough: the entry at index 1 must say 60, so 45 gets past
    // ReadInt and is refused here.
    if (o.minutes != expectedMinutes)
        w.Field("minutes").Fail("must be " + std::to_string(expectedMinutes) +
                                " (the shop's time-warp buttons show 30, 60 and 120 minutes, in that order)");
    o.gems = ReadInt(Need(j, w, "gems"), w.Field("gems"), 0, kMaxOptionGemPrice);
    return o;
}

}  // namespace

BoosterOptionsData ParseBoosterOptions(std::string_view jsonText, std::string_view fileName,
                                       size_t boosterButtons) {
    const json root = ParseJson(jsonText, fileName);
    const Where top(fileName);
    ExpectObject(root, top, {"about", "boosters", "timeWarps"});
    if (const json* about = Find(root, "about")) ReadString(*about, top.Field("about"));
    BoosterOptionsData options;

    const Where bw = top.Field("boosters");
    const json& boosters = ReadArray(Need(root, top, "boosters"), bw, kMaxBoosterOptions);
    // The match is exact, so that option i can serve button i: with 3 buttons, a list of 2 or 4 is
    // refused.
    if (boosters.size() != boosterButtons)
        bw.Fail(std::to_string(boosters.size()) + " options, but the main screen has " +
                std::to_string(boosterButtons) + " booster buttons (one option each)");
    // Entries are numbered from 0 in messages, so the first one is reported as "booster 0".
    for (size_t i = 0; i < boosters.size(); ++i)
        options.boosters.push_back(ReadBooster(boosters[i], top.Owner("booster " + std::to_string(i))));

    const Where tw = top.Field("timeWarps");
    const json& warps = ReadArray(Need(root, top, "timeWarps"), tw, kTimeWarpCount);
    // This must come before the loop, which indexes kTimeWarpMinutes by the entry's position: the
    // equal count keeps that index in bounds.
    if (warps.size() != kTimeWarpCount)
        tw.Fail(std::to_string(warps.size()) + " options, but the shop has " +
                std::to_string(kTimeWarpCount) + " time-warp buttons");
    for (size_t i = 0; i < warps.size(); ++i)
        options.timeWarps.push_back(
            ReadTimeWarp(warps[i], top.Owner("time warp " + std::to_string(i)), kTimeWarpMinutes[i]));
    return options;
}

}  // namespace scenes
