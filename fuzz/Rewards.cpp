// libFuzzer target: any bytes as the text of rewards.json, checked against a scene that already holds a few
// of the main screen's names, so that the clash checks run too. A ContentError is the loader's answer to bad
// content; anything else (a crash, another exception, a sanitizer report, a stall) is a fault.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "scenes/RewardsData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::set<std::string, std::less<>> sceneNames = {"GamePlayCanvas", "BonusOffers",
                                                                  "LevelUpVideoButton", "ShopPanel"};
    try {
        scenes::ParseRewards(std::string_view(reinterpret_cast<const char*>(data), size), "rewards.json",
                             sceneNames);
    } catch (const scenes::ContentError&) {
    }
    return 0;
}
