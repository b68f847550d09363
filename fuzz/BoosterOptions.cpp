// libFuzzer target: any bytes as the text of booster_options.json, checked against a main screen with three
// booster buttons, as the authored one has. A ContentError is the loader's answer to bad content; anything
// else (a crash, another exception, a sanitizer report, a stall) is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenes/BoosterOptionsData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        scenes::ParseBoosterOptions(std::string_view(reinterpret_cast<const char*>(data), size),
                                    "booster_options.json", 3);
    } catch (const scenes::ContentError&) {
    }
    return 0;
}
