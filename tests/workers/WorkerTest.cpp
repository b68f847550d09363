// The worker's state machine on small sites built in code.
#include <algorithm>
#include <map>
#include <set>

#include "WorkerFixture.h"

namespace workers_test {
namespace {

using engine::Vec3;

// Drives the worker's state machine over small islands and checks what it does on the way, not
// just where it ends. Most tests load a layout, enrol a worker with the manager and run frames
// until it is idle, sampling positions, animations or painted blocks between frames. Because of
// that sampling, times are compared with a tolerance of about one frame, and events are found as
// changes from one sample to the next. Tests with several cases call Load in each, so pointers
// from an earlier case must not be kept.
class WorkerTest : public WorkerFixture {
  protected:
    /// Every block of the fixture in the order it got its final material.
    std::vector<Block*> paintOrder;
    std::set<std::string> animations;

    // Must run between every two frames, or blocks painted in the meantime are listed in layout
    // order instead of the order they were painted. A block is added once, when it is first seen
    // with the final material.
    void Watch() {
        animations.insert(worker().animator()->state);
        for (auto& s : sites)
            for (auto& sec : s.sections)
                for (Block* b : sec)
                    if (Painted(b) && std::find(paintOrder.begin(), paintOrder.end(), b) == paintOrder.end())
                        paintOrder.push_back(b);
    }
    bool RunWatching(const std::function<bool()>& done, float seconds = 600.0f) {
        return RunUntil(
            [&] {
                Watch();
                return done();
            },
            seconds);
    }
    void Enrol(size_t i = 0) { manager->AddToList(worker(i)); }
};

struct SectionCase {
    const char* name;
    bool isRoof, hasDoor, hasWindows;
    int sectionsBuilt;
    const char* paintAnimation;
};

TEST_F(WorkerTest, BuildsTheSectionsOfASiteInTheFixedOrderAndStopsWhereTheFlagsSay) {
    // A roof overrides the door and window flags and ends after one section. Windows are built
    // only if there is a door too: without one the site ends after the two walls.
    const SectionCase cases[] = {
        {"roof", true, true, true, 1, "RoofTop"},
        {"windows without a door", false, false, true, 2, "Paint"},
        {"door without windows", false, true, false, 3, "Paint"},
        {"door and windows", false, true, true, 4, "Paint"},
    };
    for (const SectionCase& c : cases) {
        SCOPED_TRACE(c.name);
        paintOrder.clear();
        animations.clear();
        FixtureLayout layout{
            .sites = {{.index = 0, .isRoof = c.isRoof, .hasDoor = c.hasDoor, .hasWindows = c.hasWindows}}};
        Load(layout);
        manager->AddToList(worker());
        // Gives up after 9000 frames, 300 seconds of game time, so a stuck worker fails the checks
        // below instead of hanging the test.
        for (int i = 0; i < 30 * 300 && worker().workerState != WorkerState::None; ++i) {
            Watch();
            eng().Frame(kFrame);
        }
        // The loop leaves right after the frame that made the worker idle, so what that frame
        // changed is still to be recorded.
        Watch();

        std::vector<Block*> expected;
        for (int k = 0; k < c.sectionsBuilt; ++k)
            expected.insert(expected.end(), sites[0].sections[k].begin(), sites[0].sections[k].end());
        EXPECT_EQ(paintOrder, expected);
        for (int k = c.sectionsBuilt; k < 4; ++k)
            for (Block* b : sites[0].sections[k])
                EXPECT_FALSE(b->object().activeSelf()) << "an unbuilt section shows";
        EXPECT_EQ(worker().workerState, WorkerState::None);
        EXPECT_EQ(worker().completionCount, c.sectionsBuilt);
        EXPECT_EQ(worker().animator()->state, "Chil");
        EXPECT_TRUE(animations.count(c.paintAnimation));
        EXPECT_EQ(animations.count(c.isRoof ? "Paint" : "RoofTop"), 0u);
        HousePath& h = *sites[0].site;
        for (engine::SceneObject* prop : {h.woodenStool, h.woodenStoolForDoor, h.woodenStoolForWindow})
            EXPECT_FALSE(prop->activeSelf()) << prop->name() << " stays after the site";
        for (engine::SceneObject* bucket : sites[0].buckets) EXPECT_FALSE(bucket->activeSelf());
        EXPECT_FALSE(manager->worldCompleted()) << "only the site with index 9 completes the world";
    }
}

TEST_F(WorkerTest, PaintToolSlidesDownOnWallsAndUpOnRoofsForAFixedTimeWhateverTheSpeed) {
    Load({.sites = {{.index = 0, .blocks = 1}, {.index = 1, .isRoof = true, .blocks = 1}}, .economy = true});
    Enrol();
    struct Slide {
        double shownAt = -1, paintedAt = -1;
        float firstY = 0, lastY = 0;
        bool monotonic = true;
    };
    std::map<Block*, Slide> slides;
    Block* wall = sites[0].sections[0][0];
    Block* roof = sites[1].sections[0][0];
    RunUntil([&] {
        for (Block* b : {wall, roof}) {
            Slide& s = slides[b];
            engine::SceneObject* tool = worker().startPoint;
            // While the tool hangs under a block, its local height is the slide itself. Sampling
            // stops with the first sample that finds the block painted, and the height in that
            // sample is the end position compared below.
            if (tool->parent() == &b->object() && s.paintedAt < 0) {
                const float y = tool->localPosition().y;
                if (s.shownAt < 0) {
                    s.shownAt = eng().time.time;
                    s.firstY = y;
                } else if ((b == wall) ? y > s.lastY : y < s.lastY) {
                    // A wall may only go down and a roof only up; an unchanged height passes.
                    s.monotonic = false;
                }
                s.lastY = y;
                if (Painted(b)) s.paintedAt = eng().time.time;
            }
        }
        // The second slide runs at four times the walking speed: the slide must not care.
        if (slides[wall].paintedAt >= 0) economy()->currentSpeed = 8.0f;
        return slides[roof].paintedAt >= 0;
    });
    const float dt = kFrame;
    // The first sample can fall a frame into the slide. The whole way is 1.15 units in 1.875 s,
    // about 0.02 per frame at an even pace, so 0.05 leaves room for that.
    EXPECT_NEAR(slides[wall].firstY, 0.6f, 0.05f);
    EXPECT_FLOAT_EQ(slides[wall].lastY, -0.55f);
    EXPECT_NEAR(slides[roof].firstY, -0.6f, 0.05f);
    EXPECT_FLOAT_EQ(slides[roof].lastY, 0.55f);
    EXPECT_TRUE(slides[wall].monotonic);
    EXPECT_TRUE(slides[roof].monotonic);
    // The wall is painted at the starting speed and the roof at 8, yet both must take the same
    // time, so the duration cannot come from the walking speed.
    for (Block* b : {wall, roof}) EXPECT_NEAR(slides[b].paintedAt - slides[b].shownAt, 1.875, dt);
}

TEST_F(WorkerTest, WaypointIsReachedOnlyBelowATenthAndSpeedChangesActAtOnce) {
    Load({.sites = {{.index = 0}}, .economy = true});
    Worker& w = worker();
    w.object().SetPosition({0, 0, 0});
    EXPECT_FALSE(w.IsReached({0.1f, 0, 0}));
    EXPECT_TRUE(w.IsReached({0.0999f, 0, 0}));

    w.object().SetPosition({0, 0, -20});  // far from the first waypoint at (0, 0, -1)
    Enrol();
    Step();
    const float before = w.object().position().z;
    Step();
    const float slow = w.object().position().z - before;
    economy()->currentSpeed *= 3.0f;
    Step();
    // Only this frame's share: at speed 2 a frame covers about 0.067, and at the tripled speed of
    // 6 about 0.2. A speed read once at the start would give 0.067 again.
    const float fast = w.object().position().z - before - slow;
    EXPECT_NEAR(slow, 2.0f * kFrame, 1e-4f);
    EXPECT_NEAR(fast, 3.0f * slow, 1e-4f);
}

TEST_F(WorkerTest, EachFinishedBlockPaysOnceBeforeTheWorkerMovesOn) {
    Load({.sites = {{.index = 0, .hasDoor = true, .hasWindows = true}}, .economy = true});
    std::vector<Block*> all;
    for (auto& sec : sites[0].sections) all.insert(all.end(), sec.begin(), sec.end());
    int calls = 0;
    // Added after Load, which clears the event. It fires while a frame is running, so the checks
    // see the worker and the block as they are at the moment of payment.
    EventManagerScript::OnMoneyUpdated.Add(this, [&] {
        Worker& w = worker();
        // Reads the current block through lowerWall for all sections, so this holds only if that
        // record shows the section now being built: at the fifth payment it must yield the first
        // door block.
        Block* current = w.path->lowerWall->targetObject.at(static_cast<size_t>(w.currentWorkingIndex));
        EXPECT_EQ(w.workerState, WorkerState::Work);
        EXPECT_FALSE(Painted(current)) << "paid after the block changed";
        EXPECT_EQ(current, all.at(static_cast<size_t>(calls)));
        ++calls;
    });
    Enrol();
    ASSERT_TRUE(RunUntil([&] { return AllIdle(); }));
    EXPECT_EQ(calls, 8);
    EXPECT_EQ(worker().earningEffect->GetComponent<engine::ParticleSystem>()->plays, 8);
    EXPECT_EQ(manager->blocksPainted(), 8);
    EXPECT_DOUBLE_EQ(economy()->totalMoney.ToDouble(), 8 * 500.0);
}

TEST_F(WorkerTest, DropShowsOnEveryThirdPaintStepAcrossSites) {
    Load({.sites = {{.index = 0, .isRoof = true},
                    {.index = 1, .isRoof = true},
                    {.index = 2, .isRoof = true, .blocks = 3}}});
    Enrol();
    std::vector<int> dropsAt;
    bool wasShown = false;
    ASSERT_TRUE(RunUntil([&] {
        const bool shown = worker().paintDrop->activeSelf();
        // Notes the moments the drop appears, not the frames it stays on, so it has to be hidden
        // again between step 3 and step 6 for both to be listed.
        if (shown && !wasShown) dropsAt.push_back(worker().paintSteps());
        wasShown = shown;
        return AllIdle();
    }));
    EXPECT_EQ(worker().paintSteps(), 7);
    EXPECT_EQ(dropsAt, (std::vector<int>{3, 6})) << "step 3 is the first block of the second site";
    EXPECT_FALSE(worker().paintDrop->activeSelf());
}

TEST_F(WorkerTest, FirstFarSiteIsReachedOverTheSecondApproachPathOnce) {
    struct Case {
        const char* name;
        std::vector<SiteLayout> sites;
        int secondWalks;  // times the worker walked the second approach path
    };
    const Case cases[] = {
        {"first site beyond the second stone", {{.index = 3, .upStair = true}, {.index = 4}}, 1},
        {"near site, then far sites", {{.index = 2}, {.index = 3, .upStair = true}, {.index = 4}}, 1},
        {"near sites only", {{.index = 0}, {.index = 2, .upStair = true}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureLayout layout{.sites = c.sites};
        Load(layout);
        Worker& w = worker();
        manager->AddToList(w);

        // When each waypoint of the two approach paths and the first entry waypoint was first reached.
        std::map<const engine::SceneObject*, double> reached;
        // Keeps only the first arrival, using the same 0.1 distance as the worker, so the times
        // can be compared to prove the order of the route.
        auto note = [&](const engine::SceneObject* wp) {
            if (!reached.count(wp) && Vec3::Distance(w.object().position(), wp->position()) < 0.1f)
                reached[wp] = eng().time.time;
        };
        int walks = 0;
        bool atSecondEnd = false;
        HousePath* far = nullptr;
        // Takes site 3 where there is one, otherwise the first site with an up stair. Each case
        // has such a site, so far is not null below.
        for (auto& s : sites)
            if (s.site->index == 3 || (s.site->upStair && !far)) far = s.site;
        bool stairShownBeforeEntry = false;
        // Fetched before the first frame, because the lowerWall record shows other sections later
        // on.
        const engine::SceneObject* farEntry = far->lowerWall->entryPath.front();
        for (int i = 0; i < 30 * 600 && w.workerState != WorkerState::None; ++i) {
            for (auto* wp : firstPath) note(wp);
            for (auto* wp : secondPath) note(wp);
            note(farEntry);
            const bool atEnd = Vec3::Distance(w.object().position(), secondPath.back()->position()) < 0.1f;
            // Counts arrivals rather than frames: standing at the end for several frames is one
            // walk, and coming back would be a second.
            if (atEnd && !atSecondEnd) ++walks;
            atSecondEnd = atEnd;
            if (far->upStair && !reached.count(farEntry) && far->upStair->object().activeSelf())
                stairShownBeforeEntry = true;
            eng().Frame(kFrame);
        }
        EXPECT_EQ(walks, c.secondWalks);
        EXPECT_EQ(w.workerState, WorkerState::None);
        if (c.secondWalks) {
            EXPECT_TRUE(w.oneTimeUSed);
            ASSERT_TRUE(reached.count(secondPath.back()));
            EXPECT_LT(reached[secondPath.front()], reached[secondPath.back()]);
            EXPECT_LT(reached[secondPath.back()], reached[farEntry]) << "entered before the second path";
            if (c.sites.front().index >= 3) {
                EXPECT_LT(reached[firstPath.back()], reached[secondPath.front()]);
            }
            EXPECT_TRUE(stairShownBeforeEntry);
            EXPECT_TRUE(Painted(far->upStair)) << "the up stair gets its final look when the walk ends";
            EXPECT_FALSE(far->upStair->object().child(0).activeSelf());
        } else {
            EXPECT_FALSE(w.oneTimeUSed);
            EXPECT_FALSE(reached.count(secondPath.front()));
        }
    }
}

TEST_F(WorkerTest, OnlyTheLastSiteFinishedWithNothingQueuedCompletesTheWorld) {
    struct Case {
        const char* name;
        std::vector<SiteLayout> sites;
        bool completes;
    };
    // Both conditions are needed: the finished site has index 9 and the queue is empty. In the
    // second case site 10 finishes last with an empty queue, and the world still does not
    // complete.
    const Case cases[] = {
        {"site 9 last",
         {{.index = 8, .isRoof = true, .blocks = 1},
          {.index = 9, .isRoof = true, .blocks = 1, .endStair = true}},
         true},
        {"site 9 with a site still queued",
         {{.index = 9, .isRoof = true, .blocks = 1}, {.index = 10, .isRoof = true, .blocks = 1}},
         false},
        {"another site last", {{.index = 0, .isRoof = true, .blocks = 1}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureLayout layout{.sites = c.sites};
        Load(layout);
        manager->AddToList(worker());
        bool endStairShownAtHandOver = false;
        for (int i = 0; i < 30 * 300 && worker().workerState != WorkerState::None; ++i) {
            eng().Frame(kFrame);
            HousePath* p = worker().path;
            if (p && p->endStair && worker().workerState == WorkerState::Come) endStairShownAtHandOver = true;
            // Looks at the first leg after one finished site, on the way to the new site's first
            // entry waypoint. The result is kept with |=, so one frame with the stair showing is
            // enough.
            if (p && p->endStair && worker().sitesFinished() == 1 && worker().currentIndex == 0 &&
                worker().workerState == WorkerState::EntryPoint)
                endStairShownAtHandOver |= p->endStair->object().activeSelf();
        }
        EXPECT_EQ(worker().workerState, WorkerState::None);
        EXPECT_EQ(worker().animator()->state, "Chil");
        EXPECT_EQ(manager->worldCompleted(), c.completes);
        EXPECT_EQ(particle->activeSelf(), c.completes);
        if (c.sites.back().endStair) {
            EXPECT_TRUE(endStairShownAtHandOver);
        }
    }
}

TEST_F(WorkerTest, AFaultySiteIdlesItsWorkerWithOneErrorWhileTheOthersWorkOn) {
    struct Case {
        const char* name;
        std::function<void()> breakIt;
    };
    const Case cases[] = {
        {"fewer blocks than target points", [this] { sites[0].site->lowerWall->targetObject.pop_back(); }},
        {"site taken away", [this] { worker(0).path = nullptr; }},
        {"no exit waypoint", [this] { sites[0].site->lowerWall->exitPath.clear(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FixtureLayout layout{.sites = {{.index = 0, .isRoof = true}, {.index = 1, .isRoof = true}},
                             .workers = 2};
        Load(layout);
        manager->AddToList(worker(0));
        manager->AddToList(worker(1));
        // Called after Load and enrolment, so it reaches the current case's island and a worker
        // that already has its site.
        c.breakIt();
        // Runs the full 120 seconds, well past the point where the faulty worker goes idle, so an
        // error logged on each frame would show in the count.
        for (int i = 0; i < 30 * 120; ++i) eng().Frame(kFrame);
        EXPECT_EQ(worker(0).workerState, WorkerState::None);
        EXPECT_EQ(engine::GetLog().Count("Worker 'Worker0'"), 1u);
        EXPECT_EQ(worker(1).workerState, WorkerState::None);
        EXPECT_EQ(worker(1).blocksPainted(), 2) << "the healthy worker finished its site";
        EXPECT_EQ(worker(1).animator()->state, "Chil");
    }
}

}  // namespace
}  // namespace workers_test
