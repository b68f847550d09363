// The moment parsers: stored countdown starts (the round-trip text) and the --start-time option (ISO 8601).
// Whatever the bytes, parsing must not crash, and a moment that parses must come back unchanged from its
// round-trip text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/Clock.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (auto parsed : {engine::DateTime::ParseRoundTrip(text), engine::DateTime::ParseIso8601(text)}) {
        if (!parsed) continue;
        const auto again = engine::DateTime::ParseRoundTrip(parsed->ToRoundTrip());
        if (!again || !(*again == *parsed)) std::abort();
    }
    return 0;
}
