// The game's pseudo-random numbers: one repeatable sequence per engine, reached through
// engine().ProcessWide<engine::Random>(), so a run with the same inputs draws the same numbers.
#pragma once
#include <cstdint>

namespace engine {

/// A small, fast generator (xorshift64*) with a fixed seed.
class Random {
  public:
    explicit Random(uint64_t seed = 0x9E3779B97F4A7C15ull) : state_(seed ? seed : 1) {}
    /// A float drawn uniformly from [lo, hi].
    float Range(float lo, float hi) {
        const float u = static_cast<float>(Next() >> 40) / static_cast<float>(1u << 24);  // [0, 1)
        return lo + (hi - lo) * u;
    }
    /// The next 64 random bits.
    uint64_t Next() {
        state_ ^= state_ >> 12;
        state_ ^= state_ << 25;
        state_ ^= state_ >> 27;
        return state_ * 0x2545F4914F6CDD1Dull;
    }

  private:
    uint64_t state_;
};

}  // namespace engine
