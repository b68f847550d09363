// `brannock sim`: the real game, headless, at a fixed frame time, with a scripted player.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <utility>

#include "app/DesktopServices.h"
#include "app/Game.h"
#include "engine/Clock.h"

namespace app {

/// Options of one headless run.
struct SimOptions {
    double seconds = 600;                   // game time to run
    float dt = 1.0f / 30.0f;                // fixed frame time
    std::optional<engine::DateTime> start;  // wall clock at game time 0; empty: now
    bool report = false;                    // JSON summary on stdout
    std::string policy = "idle";            // idle, greedy, random
    uint64_t seed = 1;
    bool buyBoosters = false;  // the greedy player also spends its gems on boosters and time warps
    bool watchVideos = false;  // the greedy player watches the rewarded videos it is offered
    bool claimGems = false;    // the greedy player claims the free gems whenever they are ready
    // Game seconds until a rewarded video is ready, again after each one; empty: never.
    std::optional<double> videoLoad = kRewardedVideoLoadSeconds;
    double restartEvery = 0;                           // quit and start again every S game seconds (0: never)
    double away = 0;                                   // wall seconds skipped between those restarts
    std::optional<std::pair<double, double>> pauseAt;  // pause at game time T for D wall seconds
    int worlds = 0;                                    // stop after N completed worlds (0: no limit)
    std::string csvPath, svgPath;
    bool progress = false;    // progress bar on stderr
    bool summary = false;     // milestone table on stderr at the end
    double sampleEvery = 10;  // timeline step, game seconds
    std::string startScene;   // the scene every start begins at; empty: the consent scene, as a player's
    std::optional<std::string> region;  // --region, a two-letter code; empty: the environment's or locale's
    bool acceptConsent = false;         // the player accepts the consent popup when it shows
};

/// Checks option values against what a run can honour (finite numbers in range, steps of at least one
/// frame, a wall clock that stays in plain dates, a start scene the game has); returns an error text or
/// empty.
std::string Validate(const SimOptions& options);

/// Runs the simulation; returns the process exit code.
int RunSim(const CommonOptions& common, const SimOptions& options);

}  // namespace app
