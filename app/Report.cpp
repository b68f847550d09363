/*
 * Turns the running game into values a headless run can log, compare and print. Most readers start
 * from a manager's static instance or an object found in the engine, and fill in its fields only
 * if that source exists, so a loading scene gives defaults or absent keys, not an error. The play
 * loop takes the small snapshot after each frame and the full JSON around restarts, for progress
 * and at the end. All of it reads live objects, so it has to run before the engine is torn down.
 */
#include "app/Report.h"

#include <algorithm>

#include "boosters/BoosterManager.h"
#include "boosters/FreeGemsTimer.h"
#include "boosters/InGameBooster.h"
#include "boosters/OfflineEarnings.h"
#include "boosters/PermanentEarningBonus.h"
#include "boosters/RewardButton.h"
#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "economy/HudScript.h"
#include "services/NotificationScript.h"
#include "services/Preferences.h"
#include "services/SDKBundleManager.h"
#include "workers/CameraTouchScript.h"
#include "workers/WorkerManager.h"

namespace app {

// The engine parameter is unnamed because everything here comes from static instances. Without a
// game manager, hasEconomy stays false and the economy fields stay zero, which is how RunSim tells
// the consent and loading scenes from gameplay.
Snapshot TakeSnapshot(engine::Engine&, bool withText) {
    Snapshot s;
    if (auto* gm = Managers::GameManager::Instance.get()) {
        s.hasEconomy = true;
        s.money = gm->totalMoney.ToDouble();
        // Formatting is left to callers that ask for it, as RunSim takes a snapshot every frame
        // and needs only the number.
        if (withText) s.moneyText = gm->totalMoney.ToString();
        s.gems = gm->totalDiamonds;
        s.level = gm->currentLevel;
        s.earningIndex = gm->earningIndex;
        s.speedIndex = gm->speedIndex;
        s.countIndex = gm->countIndex;
        s.workersUnlocked = gm->TotalEmployeesUnlocked();
        s.speed = gm->currentSpeed;
    }
    // Checked apart from the economy, so either half can be filled without the other. The world
    // stays 0 when there is no manager or its object is in no scene.
    if (auto* wm = WorkerManager::Instance.get()) {
        // By the scene load, not the owner's address: a new world's owner may be allocated where the old one
        // was.
        if (const engine::Scene* scene = wm->object().scene()) s.world = scene->generation();
        s.workersEnrolled = static_cast<int>(wm->workersEnrolled());
        s.sitesFinished = static_cast<int>(wm->sitesFinished());
        s.blocksPainted = wm->blocksPainted();
        s.worldCompleted = wm->worldCompleted();
    }
    return s;
}

// Callers pick fields by their key text: RunSim's SavedPart and BoosterPart copy a key only if it
// is present, and DrawProgress falls back to a default. A key renamed here alone would therefore
// drop out of the restart comparison without any error.
nlohmann::json CollectState(engine::Engine& engine) {
    nlohmann::json j;
    j["scene"] = engine.activeSceneName();
    if (auto* gm = Managers::GameManager::Instance.get()) {
        // Money goes out twice, as the game's own text for people and as a plain number for
        // calculations.
        j["totalMoney"] = gm->totalMoney.ToString();
        j["totalMoneyValue"] = gm->totalMoney.ToDouble();
        j["totalDiamonds"] = gm->totalDiamonds;
        j["earningIndex"] = gm->earningIndex;
        j["speedIndex"] = gm->speedIndex;
        j["countIndex"] = gm->countIndex;
        j["currentEarningAmount"] = gm->currentEarningAmount.ToString();
        j["currentEarningUpgradePrice"] = gm->currentEarningUpgradePrice.ToString();
        j["currentSpeedUpgradePrice"] = gm->currentSpeedUpgradePrice.ToString();
        j["currentEmployeeCountPrice"] = gm->currentEmployeeCountPrice.ToString();
        j["totalEmployeesUnlocked"] = gm->TotalEmployeesUnlocked();
        j["currentSpeed"] = gm->currentSpeed;
        j["boostFactor"] = gm->boostFactor;
        j["permanentEarningFactor"] = gm->permanentEarningFactor;
        j["isSpeedMax"] = gm->isSpeedMax;
        j["isEmployeeCountMax"] = gm->isEmployeeCountMax;
    }
    if (auto* wm = WorkerManager::Instance.get()) {
        j["workersEnrolled"] = wm->workersEnrolled();
        j["sitesFinished"] = wm->sitesFinished();
        j["blocksPainted"] = wm->blocksPainted();
        j["worldCompleted"] = wm->worldCompleted();
        // A braced list whose entries all pair a string with a value becomes a JSON object, so
        // this nests one object under the key.
        j["islandRestored"] = {{"sites", wm->restoredSites()},
                               {"finishedSites", wm->restoredFinishedSites()},
                               {"blocks", wm->restoredBlocks()},
                               {"world", wm->world()}};
    }
    if (const OfflineEarnings* offline = OfflineEarnings::Instance.get()) {
        const OfflineEarnings::Offer& offer = offline->offer();
        j["offlineEarnings"] = {{"awaySeconds", offer.awaySeconds},
                                {"capped", offer.capped},
                                {"offeredValue", offline->offered().ToDouble()},
                                {"collectedValue", offline->collected().ToDouble()}};
    }
    if (auto* hud = engine.FindObjectOfType<HudScript>()) {
        j["currentLevel"] = hud->currentLevel();
        j["levelFillBarProgress"] = hud->levelFillBarProgress();
    }
    if (auto* gui = GamePlayGui::Instance.get()) j["openPanels"] = gui->openPanelNames();
    if (const BoosterManager* boosters = BoosterManager::Instance.get()) {
        j["currentBoosterSpeed"] = boosters->currentBoosterSpeed;
        // Made an array explicitly, so that having no active boosters reports [] and not null.
        nlohmann::json active = nlohmann::json::array();
        for (const BoosterManager::BoosterState& b : boosters->activeBoosterStates())
            active.push_back({{"speed", b.speed}, {"count", b.count}, {"remainingTime", b.remainingTime}});
        j["activeBoosters"] = std::move(active);
        j["pendingTimeWarp"] = boosters->tmpMoney.ToString();
    }
    j["booster_permanent_state"] = Preferences::Instance().Booster_permanent_state();
    if (const PermanentEarningBonus* doubler = PermanentEarningBonus::Instance.get()) {
        const PermanentEarningTimer* timer = doubler->timer;
        // Seconds count only while the timer exists, is active and isn't waiting to be claimed;
        // every other case reports 0. The clamp covers a timer that has run past its end: 90 stays
        // 90, while -1 becomes 0.
        j["earningDoublerRemaining"] =
            timer && timer->isActiveAndEnabled() && !timer->_canClaim ? std::max(0, timer->remainingTime) : 0;
    }
    if (const auto* freeGems = engine.FindObjectOfType<FreeGemsTimer>(true))
        j["freeGemsRemaining"] = freeGems->RemainingSeconds();
    // These cover the current engine only. RunSim overwrites both keys in its final report with
    // the sum over all restarts.
    const RewardCounts counts = CountRewards(engine);
    j["videosWatched"] = counts.videosWatched;
    j["offersShown"] = counts.offersShown;
    return j;
}

// The braces fill RewardCounts by position, videos first and offers second, so swapping its two
// fields would swap the numbers without a compile error. RunSim adds the result to its running sum
// before it quits an engine, as the next one starts counting afresh.
RewardCounts CountRewards(engine::Engine& engine) {
    return {Ads_Integration::RewardButton::VideosWatched(engine), InGameBooster::Flags(engine).offersShown};
}

// RunSim holds the player back after a restart until this is true. Treating a missing manager as
// settled keeps such a scene from blocking the player.
bool BoosterRestoreSettled(engine::Engine&) {
    const BoosterManager* boosters = BoosterManager::Instance.get();
    return !boosters || boosters->restoreSettled();
}

// RunSim merges this object into the final report with update(), which overwrites equal keys, so
// the names here must stay distinct from those of CollectState.
nlohmann::json CollectServices(engine::Engine&) {
    nlohmann::json j;
    const Preferences& prefs = Preferences::Instance();
    j["session_count"] = prefs.Session_count();
    j["launch_date"] = prefs.Launch_date();
    j["gdpr_accepted"] = prefs.Gdpr_accepted();
    const SDKBundle::SDKBundleManager* bundle = SDKBundle::SDKBundleManager::Instance.get();
    // The null test has to come first: without a bundle manager the && stops there and the value
    // is false.
    j["consentShown"] = bundle && bundle->popupsShown() > 0;
    nlohmann::json reminders = nlohmann::json::array();
    if (const NotificationScript* n = NotificationScript::Instance.get())
        for (const NotificationScript::Scheduled& r : n->latestScheduling())
            reminders.push_back(
                {{"id", r.id}, {"delayMs", r.delayMs}, {"fireTime", r.fireTime.ToRoundTrip()}});
    j["pendingReminders"] = std::move(reminders);
    return j;
}

// Starts as an empty object because a default json value is null, and the early return below would
// then report null for a scene without a rig.
nlohmann::json CollectCamera(engine::Engine& engine) {
    nlohmann::json j = nlohmann::json::object();
    const auto* control = engine.FindObjectOfType<Utilities::CameraTouchScript>();
    if (!control || !control->camRotator) return j;
    j["cameraHeading"] = control->camRotator->eulerAngles().y;
    j["cameraHeight"] = control->camRotator->position().y;
    // The main camera is looked up separately from the rig, so heading and height can be reported
    // without a field of view.
    if (const engine::Camera* cam = engine::Camera::Main(engine)) j["fieldOfView"] = cam->fieldOfView;
    return j;
}

}  // namespace app
