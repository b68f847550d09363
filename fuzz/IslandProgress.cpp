// Fuzzes the stored island progress. IslandProgress::Parse reads whatever the store holds, so it must take
// any bytes without crashing and give a reason for every refusal; whatever it accepts must keep to its
// limits, read back equal from its own stored form, and fit the island it describes.
#include "workers/IslandProgress.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string why;
    const std::optional<IslandProgress> state = IslandProgress::Parse(text, why);
    if (!state) {
        Require(!why.empty());
        return 0;
    }
    Require(state->world >= 1 && state->world <= IslandProgress::kMaxWorld);
    Require(state->layout.size() == 16);
    Require(state->sites.size() <= IslandProgress::kMaxSites);
    for (const IslandProgress::Site& s : state->sites) {
        Require(s.blocks >= 0 && s.blocks <= IslandProgress::kMaxBlocks);
        Require(s.painted >= 0 && s.painted <= s.blocks);
        Require(!s.finished || s.painted == s.blocks);
    }

    std::string again;
    const std::optional<IslandProgress> back = IslandProgress::Parse(state->ToJson(), again);
    Require(back.has_value() && *back == *state);
    Require(state->Mismatch(*state).empty());
    return 0;
}
