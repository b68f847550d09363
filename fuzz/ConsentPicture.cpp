// libFuzzer target: any bytes as the text of a consent popup picture (GDPR.btn_gdpr_ok.json), and as a
// resource path. A ContentError is the loader's answer to bad content, and a path it cannot map gives no
// file; anything else (a crash, another exception, a sanitizer report, a stall) is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "scenes/ConsentPopupData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        scenes::ParsePicture(text, "GDPR.btn_gdpr_ok.json");
    } catch (const scenes::ContentError&) {
    }
    // A mapped path stays inside the content folder: one plain file name.
    if (const auto file = scenes::ResourceFileName(text)) {
        if (file->find('/') != std::string::npos || file->find("..") != std::string::npos) std::abort();
    }
    return 0;
}
