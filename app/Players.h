// Scripted players for headless runs. They press the same widgets a player presses, by name.
#pragma once
#include <cstdint>
#include <memory>
#include <random>
#include <string>

#include "engine/Engine.h"

namespace app {

/// Acts on the game between frames.
class Player {
  public:
    virtual ~Player() = default;
    /// Called before every frame.
    virtual void Act(engine::Engine& engine) = 0;
};

/// True for the names MakePlayer knows.
bool IsKnownPolicy(const std::string& policy);
/// "idle", "greedy" or "random"; null for anything else.
std::unique_ptr<Player> MakePlayer(const std::string& policy, uint64_t seed);

}  // namespace app
