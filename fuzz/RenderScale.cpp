// The --render-scale option: whatever the text, parsing must not crash, and what it accepts is "auto" (0) or
// a finite scale the renderer can draw at.
#include "app/window/RenderScale.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto scale = window::ParseRenderScale(text);
    if (!scale) return 0;
    const bool automatic = *scale == 0.0f && text == "auto";
    const bool fixed =
        std::isfinite(*scale) && *scale >= window::RenderScale::kMin && *scale <= window::RenderScale::kMax;
    if (!automatic && !fixed) std::abort();
    return 0;
}
