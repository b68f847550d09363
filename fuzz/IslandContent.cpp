// libFuzzer target: any bytes as the text of island.json. A ContentError is the loader's answer to bad
// content; anything else (a crash, another exception, a sanitizer report, a stall) is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenes/IslandData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        scenes::ParseIsland(std::string_view(reinterpret_cast<const char*>(data), size), "island.json");
    } catch (const scenes::ContentError&) {
    }
    return 0;
}
