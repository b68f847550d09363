// Delayed calls, repeating calls and timed routines against game time, and what their owners do to them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using engine::Routine;

using SchedulerTest = EngineTest;

TEST_F(SchedulerTest, DelayedAndRepeatingCallsFireOnTheFrameTheirTimeComes) {
    std::vector<int64_t> once0, once100ms, once750ms, repeating;
    // A delay of zero doesn't run the call inside Invoke; it fires in the first frame.
    eng.scheduler.Invoke(nullptr, 0.0f, [&] { once0.push_back(eng.time.frameCount); });
    eng.scheduler.Invoke(nullptr, 0.1f, [&] { once100ms.push_back(eng.time.frameCount); });
    eng.scheduler.Invoke(nullptr, 0.75f, [&] { once750ms.push_back(eng.time.frameCount); });
    engine::TaskId rep =
        eng.scheduler.InvokeRepeating(nullptr, 0.1f, 0.2f, [&] { repeating.push_back(eng.time.frameCount); });
    EXPECT_EQ(eng.scheduler.Count(), 4u);
    Frames(30);

    EXPECT_EQ(once0, std::vector<int64_t>{1});
    // A running sum of frame times that came out a hair below 0.1 would push this call to frame 4.
    EXPECT_EQ(once100ms, std::vector<int64_t>{3}) << "0.1 s is exactly three frames at 30 per second";
    EXPECT_EQ(once750ms, std::vector<int64_t>{23});
    EXPECT_EQ(repeating, (std::vector<int64_t>{3, 9, 15, 21, 27}));
    EXPECT_TRUE(eng.scheduler.IsPending(rep));
    // Finished one-time calls are dropped, which leaves the repeating one.
    EXPECT_EQ(eng.scheduler.Count(), 1u);
    eng.scheduler.Cancel(rep);
    // Cancelling an id that belongs to no pending task does nothing.
    eng.scheduler.Cancel(12345);
    EXPECT_FALSE(eng.scheduler.IsPending(rep));
    Frames(30);
    EXPECT_EQ(repeating.size(), 5u);
}

TEST_F(SchedulerTest, CallsCanCancelThemselvesAndScheduleMore) {
    int ticks = 0;
    engine::TaskId self = 0;
    // The lambda captures self by reference because the id is known only once InvokeRepeating
    // returns. With an interval of 0 it fires once a frame, and on the third tick it cancels
    // itself while it is running.
    self = eng.scheduler.InvokeRepeating(nullptr, 0, 0, [&] {
        if (++ticks == 3) eng.scheduler.Cancel(self);
    });
    std::vector<int64_t> chained;
    eng.scheduler.Invoke(nullptr, 0, [&] {
        chained.push_back(eng.time.frameCount);
        eng.scheduler.Invoke(nullptr, 0, [&] { chained.push_back(eng.time.frameCount); });
    });
    Frames(6);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(chained, (std::vector<int64_t>{1, 2})) << "a call made in the scheduler pass waits a frame";
    EXPECT_EQ(eng.scheduler.Count(), 0u);
}

// What a routine leaves behind for the test to read. Routines hold it by reference, so it has to
// outlive them. Setting flag opens the WaitUntil in Steps.
struct Trace {
    std::vector<std::string> lines;
    bool flag = false;
    bool frameFreed = false;
};

// Sets a flag when the routine's frame goes, whether it finished or was stopped.
struct FreeMark {
    // Must point to something that outlives the routine, since it is written when the frame is
    // destroyed.
    bool* freed;
    ~FreeMark() { *freed = true; }
};

// The waits come in a fixed order and a line with the frame number follows each, so the trace
// shows when the routine resumed. Both parameters are references and stay references in the
// coroutine frame, so the engine and the trace must live until the routine ends or is stopped.
Routine Steps(engine::Engine& e, Trace& trace) {
    // As a local of the coroutine it lives in its frame and is destroyed when the body finishes or
    // when a suspended routine is thrown away.
    FreeMark mark{&trace.frameFreed};
    trace.lines.push_back("begin " + std::to_string(e.time.frameCount));
    co_await engine::WaitSeconds{0.1f};
    trace.lines.push_back("waited " + std::to_string(e.time.frameCount));
    co_await engine::NextFrame{};
    trace.lines.push_back("next " + std::to_string(e.time.frameCount));
    co_await engine::WaitUntil{[&trace] { return trace.flag; }};
    trace.lines.push_back("until " + std::to_string(e.time.frameCount));
    co_await engine::WaitUntil{[] { return true; }};  // already true: no wait
    trace.lines.push_back("end " + std::to_string(e.time.frameCount));
}

TEST_F(SchedulerTest, RoutineWaitsSecondsOneFrameAndUntilAConditionHolds) {
    Trace trace;
    engine::TaskId id = 0;
    Probe& starter = AddProbe("Starter", true);
    starter.onUpdate = [&](Probe& self) {
        // Started from inside an update, once, and owned by the probe that starts it.
        if (self.updates == 2) id = eng.scheduler.Start(&self, Steps(eng, trace));
    };
    // By frame 7 the routine has passed its first two waits and is held by the flag. Setting it
    // afterwards lets the routine go on in frame 8.
    Frames(7);
    EXPECT_TRUE(eng.scheduler.IsPending(id));
    trace.flag = true;
    Frames(2);
    // Started in frame 2 at 2/30 s, the 0.1 s wait ends in frame 5.
    EXPECT_EQ(trace.lines, (std::vector<std::string>{"begin 2", "waited 5", "next 6", "until 8", "end 8"}));
    EXPECT_FALSE(eng.scheduler.IsPending(id));
    EXPECT_TRUE(trace.frameFreed);
}

// The frame that starts the routine doesn't count as the one it waits for. If it resumed in that
// same frame, the line would read 1.
TEST_F(SchedulerTest, OneFrameWaitStartedInAnUpdateResumesNextFrame) {
    Trace trace;
    Probe& starter = AddProbe("Starter", true);
    starter.onUpdate = [&](Probe& self) {
        if (self.updates != 1) return;
        // The engine and trace are passed as parameters and not captured. The lambda object is a
        // temporary that is gone by the time the routine resumes, so captures would dangle, while
        // parameters are kept in the coroutine frame.
        eng.scheduler.Start(&self, [](engine::Engine& e, Trace& t) -> Routine {
            co_await engine::NextFrame{};
            t.lines.push_back(std::to_string(e.time.frameCount));
        }(eng, trace));
    };
    Frames(3);
    EXPECT_EQ(trace.lines, std::vector<std::string>{"2"});
}

// Whatever way an owner stops, what it owns never fires afterwards, not even when it comes back.
TEST_F(SchedulerTest, StoppedOwnersCallsAndRoutinesNeverFire) {
    // One way to stop the work. ownerLives says whether the owner may still be touched afterwards.
    struct Case {
        const char* how;
        void (*stop)(engine::Engine&, Probe&, engine::TaskId);
        bool ownerLives;
    };
    const Case cases[] = {
        {"switched off", [](engine::Engine&, Probe& p, engine::TaskId) { p.SetEnabled(false); }, true},
        {"object hidden", [](engine::Engine&, Probe& p, engine::TaskId) { p.object().SetActive(false); },
         true},
        {"destroyed", [](engine::Engine& e, Probe& p, engine::TaskId) { e.Destroy(p); }, false},
        {"object destroyed", [](engine::Engine& e, Probe& p, engine::TaskId) { e.Destroy(p.object()); },
         false},
        {"cancelled", [](engine::Engine& e, Probe&, engine::TaskId id) { e.scheduler.Cancel(id); }, true},
    };
    enum Kind { kCall, kRepeating, kRoutine };
    for (const Case& c : cases) {
        for (Kind kind : {kCall, kRepeating, kRoutine}) {
            SCOPED_TRACE(testing::Message() << c.how << ", kind " << kind);
            // Gives each of the 15 combinations a scene of its own, named for example "switched
            // off0".
            Load(std::string(c.how) + std::to_string(kind), [](engine::Scene&) {});
            Probe& owner = AddProbe("Owner");
            bool fired = false;
            Trace trace;
            engine::TaskId id = 0;
            if (kind == kCall) id = eng.scheduler.Invoke(&owner, 0.5f, [&] { fired = true; });
            if (kind == kRepeating)
                id = eng.scheduler.InvokeRepeating(&owner, 0.5f, 0.1f, [&] { fired = true; });
            if (kind == kRoutine) id = eng.scheduler.Start(&owner, Steps(eng, trace));
            // Two frames are about 0.067 s, less than the 0.5 s delay and the routine's 0.1 s
            // wait, so the stop comes while the work is still pending.
            Frames(2);
            c.stop(eng, owner, id);
            Frames(1);
            EXPECT_FALSE(eng.scheduler.IsPending(id));
            // Switching a surviving owner back on must not revive what was dropped. A destroyed
            // owner is not touched, as the reference no longer refers to a live probe.
            if (c.ownerLives) {
                owner.object().SetActive(true);
                owner.SetEnabled(true);
            }
            // With the flag set, a routine that had survived would run to its end in the next 30
            // frames. That second is also long enough for both kinds of call.
            trace.flag = true;
            Frames(30);
            EXPECT_FALSE(fired);
            // The routine wrote its "begin" line before it was stopped and nothing after; the
            // calls don't write to the trace.
            EXPECT_EQ(trace.lines.size(), kind == kRoutine ? 1u : 0u);
            if (kind == kRoutine) {
                EXPECT_TRUE(trace.frameFreed) << "the stopped routine's frame is freed";
            }
        }
    }
}

// Here the owner is already off when the call is made. The call is dropped and not held back until
// the owner is switched on, as the count of 0 shows.
TEST_F(SchedulerTest, CallOwnedByASwitchedOffComponentDoesNotFire) {
    Probe& owner = AddProbe("Owner");
    owner.SetEnabled(false);
    bool fired = false;
    eng.scheduler.Invoke(&owner, 0.1f, [&] { fired = true; });
    Frames(10);
    EXPECT_FALSE(fired);
    EXPECT_EQ(eng.scheduler.Count(), 0u);
}

}  // namespace
}  // namespace enginetest
