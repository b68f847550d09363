// libFuzzer target: any bytes as the text of the consent popup template (GDPR.GDPRCanvas.json). A
// ContentError is the loader's answer to bad content; anything else (a crash, another exception, a sanitizer
// report, a stall) is a fault.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "scenes/ConsentPopupData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    try {
        scenes::ParseConsentPopup(std::string_view(reinterpret_cast<const char*>(data), size),
                                  "GDPR.GDPRCanvas.json");
    } catch (const scenes::ContentError&) {
    }
    return 0;
}
