// Frame clock of the running game.
#pragma once
#include <cstdint>

namespace engine {

/// Frame and game time. Game time advances only through Engine::Frame.
struct Time {
    /// Seconds of the current frame (32-bit, as the game's float arithmetic expects).
    float deltaTime = 0.0f;
    /// Game seconds since start.
    double time = 0.0;
    /// Frames run so far.
    int64_t frameCount = 0;
    /// Frames per second the front end paces to; -1 means the platform default.
    int targetFrameRate = -1;
};

}  // namespace engine
