// libFuzzer target: any bytes as the text of ui_gameplay.json, checked against a scene that already holds a
// few objects (as the island leaves it). A ContentError is the loader's answer to bad content; anything else
// (a crash, another exception, a sanitizer report, a stall) is a fault.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "scenes/UiLayoutData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::set<std::string, std::less<>> kSceneNames = {"WorkerManager", "Main Camera",
                                                                   "SoundManager"};
    try {
        scenes::ParseUiLayout(std::string_view(reinterpret_cast<const char*>(data), size), "ui_gameplay.json",
                              kSceneNames);
    } catch (const scenes::ContentError&) {
    }
    return 0;
}
