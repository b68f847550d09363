#include "boosters/InGameBooster.h"

#include <algorithm>
#include <string>

#include "boosters/ButtonScript.h"
#include "services/AnalyticEvents.h"
#include "services/Preferences.h"

engine::Ref<InGameBooster> InGameBooster::Instance;

InGameBooster::RunFlags& InGameBooster::Flags(engine::Engine& engine) {
    return engine.ProcessWide<RunFlags>();
}

void InGameBooster::Arm(double delay) {
    RunFlags& flags = Flags(engine());
    flags.initPending = true;
    flags.initDue = engine().time.time + delay;
    initTask_ = engine().scheduler.Invoke(this, static_cast<float>(delay), [this] { InitTimedBonuses(); });
}

void InGameBooster::OnStart() {
    Instance = this;
    started_ = true;
    RunFlags& flags = Flags(engine());
    if (flags._sessionCheck) {
        flags._sessionCheck = false;
        Arm(bonusTime);
    } else if (flags.initPending) {
        // The scheduler that armed the first timed call went before it fired: without this the run would
        // see no offer at all.
        Arm(std::max(0.0, flags.initDue - engine().time.time));
    }
    // An offer that was up when the previous scene ended never finished its fill.
    if (flags._lastEnabled) flags._flagDelay = true;
    engine().log().Debug("Bonus Time Delay " + std::to_string(Preferences::Instance().Bonus_timed_delay()));
}

void InGameBooster::OnEnable() {
    // A disable cancels the scheduler's timed call; coming back, it takes it up again.
    if (!started_ || !Flags(engine()).initPending || engine().scheduler.IsPending(initTask_)) return;
    Arm(std::max(0.0, Flags(engine()).initDue - engine().time.time));
}

void InGameBooster::OnUpdate(float) {
    RunFlags& flags = Flags(engine());
    const double now = engine().time.time;
    if (!flags._flagDelay || inLoopBonuses.empty() || now - static_cast<double>(lastShownTime) < bonusTime)
        return;
    const size_t i = static_cast<size_t>(flags.pick.Next() % inLoopBonuses.size());
    TimeBonusScripts::ButtonScript* offer = inLoopBonuses[i];
    if (!offer) return;
    offer->ShowButton();
    flags._lastEnabled = true;
    flags._flagDelay = false;
    lastShownTime = static_cast<float>(now);
    ++flags.offersShown;
    if (auto* analytics = AnalyticEvents::Instance.get())
        analytics->LogBonus_displayedEvent(offer->object().name());
}

void InGameBooster::InitTimedBonuses() {
    RunFlags& flags = Flags(engine());
    flags._flagDelay = true;
    flags.initPending = false;
}

void InGameBooster::ResetDelay() {
    RunFlags& flags = Flags(engine());
    flags._flagDelay = true;
    flags._lastEnabled = false;
}

void InGameBooster::AssignBoostersToList() {}
