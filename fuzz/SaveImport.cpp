// Fuzzes the save file that `brannock save import` reads. A player may hand it any file, so the parse must
// take any bytes without crashing; what it accepts must write back to a text that reads as the very same
// save, bit for bit, and writes again to the same text.
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <variant>

#include "engine/PrefsArchive.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

// Equal values of equal types; floats by their bits, every NaN alike (the store keeps just one).
bool Same(const engine::PrefValue& a, const engine::PrefValue& b) {
    if (a.index() != b.index()) return false;
    if (const auto* x = std::get_if<float>(&a)) {
        const float y = std::get<float>(b);
        return std::isnan(*x) ? std::isnan(y) : std::bit_cast<uint32_t>(*x) == std::bit_cast<uint32_t>(y);
    }
    return a == b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    engine::PrefsArchive archive;
    try {
        archive = engine::ReadPrefsArchive(text);
    } catch (const engine::PrefsArchiveError&) {
        return 0;
    }
    // Every text that read is UTF-8 and every float has a form, so writing cannot fail.
    std::string written;
    engine::PrefsArchive again;
    try {
        written = engine::WritePrefsArchive(archive);
        again = engine::ReadPrefsArchive(written);
    } catch (const engine::PrefsArchiveError&) {
        std::abort();
    }
    Require(again.gameVersion == archive.gameVersion && again.exportedAt == archive.exportedAt);
    Require(again.items.size() == archive.items.size());
    for (size_t i = 0; i < archive.items.size(); ++i) {
        Require(again.items[i].key == archive.items[i].key);
        Require(Same(again.items[i].value, archive.items[i].value));
    }
    Require(engine::WritePrefsArchive(again) == written);
    return 0;
}
