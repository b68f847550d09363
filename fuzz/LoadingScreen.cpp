// libFuzzer target: any bytes as the text of ui_loading.json. A ContentError is the loader's answer to bad
// content; anything else (a crash, another exception, a sanitizer report, a stall) is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenes/LoadingScreenData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        scenes::ParseLoadingScreen(std::string_view(reinterpret_cast<const char*>(data), size),
                                   "ui_loading.json");
    } catch (const scenes::ContentError&) {
    }
    return 0;
}
