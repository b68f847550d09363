// The timed bonus offers' scheduler: once the first timed call of the run has fired, it shows a randomly
// chosen offer whenever no offer is up and at least bonusTime seconds have passed since the last one
// appeared. With the creation values the first offer of a run comes at 90 s of game time and one comes every
// 45 s after that (15 s shown, 30 s hidden).
//
// Its flags belong to the run, not to one scheduler: a scheduler made by a later load of the gameplay scene
// takes them over, does not schedule the first timed call again, and goes on offering when an offer was up as
// the scene ended. A scheduler that goes before the first timed call has fired hands the call to the next
// one.
#pragma once
#include <cstdint>
#include <vector>

#include "engine/Engine.h"
#include "engine/Random.h"

namespace TimeBonusScripts {
class ButtonScript;
}

/// Picks and shows the timed bonus offers; reached through Instance.
class InGameBooster : public engine::Component {
  public:
    InGameBooster() { stepsEveryFrame = true; }

    /// The scheduler that started last.
    static engine::Ref<InGameBooster> Instance;

    /// What a run keeps across scene loads.
    struct RunFlags {
        /// The run's first scheduler has not started yet.
        bool _sessionCheck = true;
        /// An offer may be shown now.
        bool _flagDelay = false;
        /// An offer was shown and its fill has not finished.
        bool _lastEnabled = false;
        /// The first timed call is scheduled and has not fired, due at this game time.
        bool initPending = false;
        double initDue = 0;
        /// Offers shown so far.
        int64_t offersShown = 0;
        /// Draws the offers, apart from the game's other random numbers.
        engine::Random pick{0x0FF3A5u};
    };
    /// The flags of `engine`'s run.
    static RunFlags& Flags(engine::Engine& engine);

    /// The offers to pick from (scene setting).
    std::vector<TimeBonusScripts::ButtonScript*> inLoopBonuses;
    /// Seconds of the rhythm.
    int bonusTime = 45;
    /// Game time of the last offer.
    float lastShownTime = 45.0f;

    /// The first timed call: offers may come from now on.
    void InitTimedBonuses();
    /// An offer's fill has finished: the next one may come.
    void ResetDelay();
    /// Kept for scene buttons; does nothing.
    void AssignBoostersToList();

  protected:
    void OnStart() override;
    void OnEnable() override;
    void OnUpdate(float dt) override;

  private:
    /// Schedules the first timed call `delay` seconds from now.
    void Arm(double delay);

    engine::TaskId initTask_ = 0;
    bool started_ = false;
};
