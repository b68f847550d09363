// What a headless run reads off the game: a cheap per-frame snapshot and the full JSON state.
#pragma once
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/Engine.h"

namespace app {

/// The few numbers a run tracks every frame; reading them costs a handful of loads.
struct Snapshot {
    bool hasEconomy = false;
    double money = 0;       // full-scale amount
    std::string moneyText;  // only filled by TakeSnapshot(..., true)
    int gems = 0;
    int level = 0;
    int earningIndex = 0, speedIndex = 0, countIndex = 0;
    int workersUnlocked = 0;
    int workersEnrolled = 0;
    int sitesFinished = 0;
    long long blocksPainted = 0;
    float speed = 0;
    bool worldCompleted = false;
    uint64_t world = 0;  // which scene load holds the work-site owner (its scene's generation); 0: none
};

/// Reads the snapshot; `withText` also formats the money text.
Snapshot TakeSnapshot(engine::Engine& engine, bool withText = false);

/// Every reported field of the game's current state; with the work-site owner also "islandRestored"
/// ({"sites", "finishedSites", "blocks", "world"}: what the latest start brought back of the island, and
/// which world it is), with the offline earnings "offlineEarnings" ({"awaySeconds", "capped", "offeredValue",
/// "collectedValue"} of the latest start, the amounts as plain numbers); with a booster manager also
/// "currentBoosterSpeed",
/// "activeBoosters" ({"speed", "count", "remainingTime"} per multiplier, in the manager's order) and
/// "pendingTimeWarp" (the time-warp money waiting to be collected, as text); "booster_permanent_state" (the
/// earning doubler's offer step), with the doubler "earningDoublerRemaining" (whole seconds it has left, 0
/// when none runs), with the free-gems button "freeGemsRemaining" (whole seconds of cooldown left, 0 when the
/// gems can be claimed), and "videosWatched" and "offersShown" of this start.
nlohmann::json CollectState(engine::Engine& engine);

/// Rewarded videos watched to their reward and timed offers shown.
struct RewardCounts {
    int64_t videosWatched = 0;
    int64_t offersShown = 0;
    RewardCounts& operator+=(const RewardCounts& o) {
        videosWatched += o.videosWatched;
        offersShown += o.offersShown;
        return *this;
    }
};
/// The counts of the engine's run (one start: a restart counts from zero again).
RewardCounts CountRewards(engine::Engine& engine);

/// Whether the booster manager has restored and applied the saved boosters, which it does a moment after
/// the gameplay scene starts (true when there is no booster manager).
bool BoosterRestoreSettled(engine::Engine& engine);

/// The services' part of a report: "session_count", "launch_date" and "gdpr_accepted" from the preferences,
/// "consentShown" (whether this start showed the consent popup), and
/// "pendingReminders", the reminders of the latest scheduling as {"id", "delayMs", "fireTime"} in the order
/// they were handed over (empty when no reminder scheduler has run).
nlohmann::json CollectServices(engine::Engine& engine);

/// The view's part of a play report: "cameraHeading" (the rig's heading, degrees from 0 to 360),
/// "cameraHeight" (the rig's height, metres) and "fieldOfView" (the main camera's, degrees); empty when the
/// scene has no camera rig.
nlohmann::json CollectCamera(engine::Engine& engine);

}  // namespace app
