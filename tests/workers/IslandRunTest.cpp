// The authored island in the real gameplay scene: one worker builds it all and completes the world.
#include <gtest/gtest.h>

#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "engine/Engine.h"
#include "scenes/GameScenes.h"
#include "workers/HousePath.h"
#include "workers/Worker.h"
#include "workers/WorkerManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;

TEST(IslandRunTest, OneWorkerBuildsEverySiteInOrderAndCompletesTheWorld) {
    // The log is shared between tests, so it is cleared for the fault count at the end to cover
    // this run only.
    engine::GetLog().Clear();
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    eng.LoadScene(scenes::kGamePlay);
    WorkerManager* owner = WorkerManager::Instance.get();
    ASSERT_NE(owner, nullptr);
    // A copy, so changes to the owner's queue during the run do not alter what is counted below.
    const std::vector<HousePath*> sites = owner->housePath;
    ASSERT_EQ(sites.size(), 10u);
    EXPECT_EQ(owner->boatList.size(), 7u) << "a first start brings one worker";

    size_t blocks = 0;
    for (HousePath* s : sites) {
        // Adds up the blocks that will really be built. A roof has only its lowerWall section. A
        // house adds the upper wall, then a door if it has one, and windows only if it has a door
        // as well.
        std::vector<GenericPath*> built{s->lowerWall.get()};
        if (!s->isRoof) built.push_back(s->upperWall.get());
        if (!s->isRoof && s->hasDoor) built.push_back(s->door.get());
        if (!s->isRoof && s->hasDoor && s->hasWindows) built.push_back(s->windows.get());
        for (GenericPath* g : built) blocks += g->targetPath.size();
    }

    std::vector<int> taken;
    // Minus one means not seen yet. Each time is taken once, on the first frame that shows the
    // change.
    double completedAt = -1, hiddenAt = -1, offeredAt = -1;
    GamePlayGui* gui = GamePlayGui::Instance.get();
    ASSERT_NE(gui, nullptr);
    ASSERT_NE(gui->nextWorldPanel, nullptr);
    // Four hours at 30 frames a second, 432000 frames, so a worker that gets stuck ends the test
    // instead of hanging it.
    const int maxFrames = 30 * 60 * 60 * 4;
    for (int i = 0; i < maxFrames && offeredAt < 0; ++i) {
        eng.Frame(kFrame);
        if (owner->workersEnrolled() == 1) {
            const HousePath* p = owner->workerList[0]->path;
            // Notes a site only when it differs from the one before, which gives one entry per
            // visit. A site taken twice, or out of order, would show up in the list.
            if (p && (taken.empty() || taken.back() != p->index)) taken.push_back(p->index);
        }
        if (completedAt < 0 && owner->worldCompleted()) completedAt = eng.time.time;
        if (hiddenAt < 0 && completedAt >= 0 && !owner->objectsToHide.front()->activeSelf())
            hiddenAt = eng.time.time;
        if (gui->nextWorldPanel->activeSelf()) offeredAt = eng.time.time;
    }
    ASSERT_GE(offeredAt, 0) << "the world was not completed within four hours of game time";
    EXPECT_EQ(taken, (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(owner->sitesFinished(), 10);
    EXPECT_EQ(owner->blocksPainted(), static_cast<int64_t>(blocks));
    // One block's pay each; the running total is rebuilt in normal form after every addition.
    EXPECT_NEAR(Managers::GameManager::Instance->totalMoney.ToDouble(), 500.0 * static_cast<double>(blocks),
                1e-3);
    EXPECT_EQ(owner->workerList[0]->workerState, WorkerState::None);
    EXPECT_TRUE(owner->particle->activeSelf());
    for (engine::SceneObject* o : owner->objectsToHide) EXPECT_FALSE(o->activeSelf()) << o->name();
    // Times are sampled once per frame, so each delay may be off by one frame: hiding comes 5 s
    // after completion and the offer 7 s after.
    EXPECT_NEAR(hiddenAt - completedAt, 5.0, kFrame);
    EXPECT_NEAR(offeredAt - completedAt, 7.0, kFrame);
    EXPECT_EQ(engine::GetLog().Count("Worker '"), 0u) << "no worker hit a content fault";
}

}  // namespace
