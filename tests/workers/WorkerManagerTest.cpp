// Site hand-out, enrolment and world completion.
#include "WorkerFixture.h"

namespace workers_test {
namespace {

// Checks how WorkerManager hands out sites, enrols workers and finishes the world, using islands
// made by the fixture. Workers join through AddToList, which takes a site off the housePath queue;
// after that the tests run frames and read back counters, flags and object states. Timed effects
// are measured on the fake clock. A separate test without the fixture covers how a block passes
// its final material on to linked blocks.
class WorkerManagerTest : public WorkerFixture {};

TEST_F(WorkerManagerTest, SitesGoOutInQueueOrderAndTheFirstToFinishTakesTheNext) {
    // Roof sites have one section, so the counts are exact: 6 + 1 + 6 + 1 gives the 14 blocks
    // checked below. The one-block site 1 frees worker 1 first, who then gets site 3.
    Load({.sites = {{.index = 0, .isRoof = true, .blocks = 6},
                    {.index = 1, .isRoof = true, .blocks = 1},
                    {.index = 2, .isRoof = true, .blocks = 6},
                    {.index = 3, .isRoof = true, .blocks = 1}},
          .workers = 3});
    for (Worker* w : workers) manager->AddToList(*w);
    ASSERT_EQ(manager->workersEnrolled(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(manager->workerList[i], workers[i]);
        EXPECT_EQ(workers[i]->path, sites[i].site);
        EXPECT_EQ(workers[i]->comingPath, firstPath);
        EXPECT_EQ(workers[i]->workerState, WorkerState::Come);
        EXPECT_EQ(workers[i]->animator()->state, "Walk");
        EXPECT_EQ(workers[i]->maskPlane->materials, sites[i].site->usedMaterial);
    }
    ASSERT_EQ(manager->housePath.size(), 1u);

    ASSERT_TRUE(RunUntil([&] { return worker(1).sitesFinished() == 1; }));
    EXPECT_EQ(worker(1).path, sites[3].site);
    EXPECT_EQ(worker(1).maskPlane->materials, sites[3].site->usedMaterial);
    EXPECT_FALSE(manager->HasNextPath());

    ASSERT_TRUE(RunUntil([&] { return AllIdle(); }));
    EXPECT_EQ(manager->sitesFinished(), 4);
    EXPECT_EQ(manager->blocksPainted(), 14);
    // The queue is empty, but no site has index 9, so the world stays open.
    EXPECT_FALSE(manager->worldCompleted());
}

TEST_F(WorkerManagerTest, AWorkerArrivingToAnEmptyQueueIsNeitherEnrolledNorDriven) {
    Load({.sites = {{.index = 0}}, .workers = 2});
    manager->AddToList(worker(0));
    const engine::Vec3 before = worker(1).object().position();
    manager->AddToList(worker(1));
    EXPECT_EQ(manager->workersEnrolled(), 1u);
    EXPECT_EQ(worker(1).path, nullptr);
    EXPECT_FALSE(manager->HasNextPath());

    // Puts back an old site so that the check below proves the call clears it, rather than finding
    // the null already there.
    worker(1).path = sites[0].site;
    manager->GetNextWorkPoint(worker(1));
    EXPECT_EQ(worker(1).path, nullptr) << "an empty queue hands out nothing";

    const size_t tweens = eng().tweens.Count();
    manager->SpawnBoat();  // no boats in this scene
    EXPECT_EQ(eng().tweens.Count(), tweens);
    // Two seconds of frames, in which an enrolled worker would have walked off.
    Step(60);
    EXPECT_EQ(worker(1).object().position(), before);
}

TEST_F(WorkerManagerTest, CompletionRaisesThePointShowsTheParticleHidesObjectsAndOffersTheNextWorld) {
    // Two workers: the one on site 9 completes the world while the other still builds site 8.
    Load({.sites = {{.index = 8, .isRoof = true, .blocks = 8}, {.index = 9, .isRoof = true, .blocks = 1}},
          .workers = 2,
          .upgradePanel = true});
    // Eight blocks at 1.875 s of sliding each take at least 15 s, against a single block on site
    // 9, so worker 0 is still busy when the world completes.
    manager->AddToList(worker(0));
    manager->AddToList(worker(1));
    ASSERT_TRUE(RunUntil([&] { return manager->worldCompleted(); }));
    // Later times are measured from here: the objects go at 5 s and the panel shows at 7 s, each
    // within one frame.
    const double start = eng().time.time;
    EXPECT_EQ(worker(1).workerState, WorkerState::None);
    EXPECT_NE(worker(0).workerState, WorkerState::None) << "the other worker is still on site 8";
    EXPECT_TRUE(particle->activeSelf()) << "the particle shows in the frame completion starts";
    EXPECT_TRUE(particle->GetComponent<engine::ParticleSystem>()->playing);

    ASSERT_TRUE(RunUntil([&] { return !hidden[0]->activeSelf(); }, 10));
    const double hiddenAt = eng().time.time;
    EXPECT_FALSE(hidden[1]->activeSelf());
    EXPECT_NEAR(hiddenAt - start, 5.0, kFrame);
    EXPECT_FLOAT_EQ(point->localPosition().y, manager->object().position().y + 20.0f);

    EXPECT_FALSE(nextWorldPanel->activeSelf());
    ASSERT_TRUE(RunUntil([&] { return nextWorldPanel->activeSelf(); }, 10));
    EXPECT_NEAR(eng().time.time - start, 7.0, kFrame);

    ASSERT_TRUE(RunUntil([&] { return AllIdle(); }));
    EXPECT_EQ(worker(0).blocksPainted(), 8) << "the late worker finished its own site";
}

TEST(BlockTest, FinalMaterialReachesEveryLinkedBlockDepthFirst) {
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    engine::Material painted{"painted", {0.2f, 0.4f, 0.6f, 1}};
    engine::Material ghost{"ghost", {1, 1, 1, 0.5f}, true};
    std::vector<Block*> blocks;
    for (const char* name : {"a", "b", "c", "d"}) {
        engine::SceneObject& o = eng.CreateObject(name);
        o.AddComponent<engine::MeshRenderer>().sharedMaterial = &ghost;
        Block& b = o.AddComponent<Block>();
        b.defaultMaterialAfterPaint = &painted;
        o.SetActive(false);  // not created yet, as an unpainted block is
        blocks.push_back(&b);
    }
    // Block d hangs off b, not a, so it is reached only if the update follows links of links.
    blocks[0]->otherObjects = {blocks[1], blocks[2]};
    blocks[1]->otherObjects = {blocks[3]};
    // Copied by value, since the blocks hold pointers to the originals and a write through one of
    // them would otherwise go unseen.
    const engine::Material ghostBefore = ghost, paintedBefore = painted;
    blocks[0]->UpdateMaterial();
    for (Block* b : blocks) {
        SCOPED_TRACE(b->object().name());
        auto* r = b->object().GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(r->hasOwnMaterial());
        EXPECT_EQ(*r->material(), painted);
        EXPECT_NE(r->material(), &painted) << "each block paints its own copy, not the shared final look";
        EXPECT_EQ(r->sharedMaterial, &ghost) << "the block still knows the shared unpainted look";
    }
    // The shared looks are left alone: every other block that uses them keeps its look.
    EXPECT_EQ(ghost, ghostBefore);
    EXPECT_EQ(painted, paintedBefore);
}

}  // namespace
}  // namespace workers_test
