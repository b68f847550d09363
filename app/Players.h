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
/// What the greedy player does besides its upgrades and level-ups.
struct PlayerOptions {
    /// Spends its gems: a speed booster whenever none runs, and time warps while one does.
    bool buyBoosters = false;
    /// Watches every rewarded video it is offered, and waits while one plays.
    bool watchVideos = false;
    /// Claims the shop's free gems whenever they are ready.
    bool claimGems = false;
};

/// "idle", "greedy" or "random"; null for anything else. With `buyBoosters` the greedy player also spends its
/// gems: a speed booster whenever none runs, and time warps while one does.
std::unique_ptr<Player> MakePlayer(const std::string& policy, uint64_t seed, bool buyBoosters = false);
/// The same with every option of the greedy player.
std::unique_ptr<Player> MakePlayer(const std::string& policy, uint64_t seed, const PlayerOptions& options);
/// `next`, who first accepts the consent popup whenever it shows: one tap a frame, on each switch that is
/// off, then on the accept button, all by name.
std::unique_ptr<Player> AcceptingConsent(std::unique_ptr<Player> next);

}  // namespace app
