#include "scenes/ContentCache.h"

#include <cstring>

namespace scenes {

namespace {
constexpr uint64_t kMul = 0x9e3779b97f4a7c15ull;

uint64_t Mix(uint64_t h, uint64_t word) {
    h = (h ^ word) * kMul;
    return h ^ (h >> 29);
}
}  // namespace

uint64_t TextDigest(std::string_view text, uint64_t seed) {
    // Eight bytes a step: the island file is most of a megabyte and is digested at every world's build.
    uint64_t h = seed;
    const char* p = text.data();
    size_t n = text.size();
    for (; n >= 8; p += 8, n -= 8) {
        uint64_t w;
        std::memcpy(&w, p, 8);
        h = Mix(h, w);
    }
    uint64_t tail = 0;
    if (n > 0) std::memcpy(&tail, p, n);  // an empty view may have no data at all
    h = Mix(h, tail ^ (static_cast<uint64_t>(n) << 56));
    return Mix(h, text.size());
}

ContentCache& ContentCache::Of(engine::Engine& engine) {
    return engine.ProcessWide<ContentCache>();
}

size_t ContentCache::size() const {
    size_t n = 0;
    for (const auto& [slot, form] : forms_) n += form.parsed ? 1 : 0;
    return n;
}

}  // namespace scenes
