// Worker arrival by boat, and the crate row spawner.
#include "WorkerFixture.h"
#include "workers/SpawnBoxes.h"

namespace workers_test {
namespace {

class BoatScriptTest : public WorkerFixture {};

TEST_F(BoatScriptTest, BoatDropsItsWorkerAtTheStopWaitsSailsOnAndReturns) {
    // `boatSpeed` works as a travel time, not a rate: with 4 the worker is enrolled at 4.0 s. The
    // delay of 1 puts departure at 5.0 s, and the boat is back 2 s later.
    Load({.sites = {{.index = 0}}, .boats = {{.boatSpeed = 4, .delay = 1}}});
    BoatScript& boat = *boats[0];
    const engine::Vec3 start = boat.startPoint->position();
    const engine::Vec3 stop = boat.stopPoint->position();
    EXPECT_FALSE(boat.object().activeSelf());

    manager->SpawnBoat();
    EXPECT_TRUE(boat.object().activeInHierarchy());
    EXPECT_TRUE(worker().object().activeInHierarchy());
    EXPECT_TRUE(manager->boatList.empty());

    double enrolledAt = -1, leftAt = -1, backAt = -1;
    engine::Vec3 dropPosition{};
    // Starts as the boat, not null, so the check for a null parent fails if the worker never gets
    // off.
    const engine::SceneObject* parentAfterDrop = &boat.object();
    for (int i = 0; i < 30 * 10; ++i) {
        // Positions on both sides of a step are needed to see the departure: the boat was exactly
        // at the stop before it and is not after it. The negative start values let each time be
        // recorded once, at its first occurrence.
        const engine::Vec3 before = boat.object().position();
        Step();
        const engine::Vec3 now = boat.object().position();
        if (enrolledAt < 0 && manager->workersEnrolled() == 1) {
            enrolledAt = eng().time.time;
            dropPosition = worker().object().position();
            parentAfterDrop = worker().object().parent();
        }
        if (enrolledAt >= 0 && leftAt < 0 && before == stop && now != stop) leftAt = eng().time.time;
        if (leftAt >= 0 && backAt < 0 && now == start) backAt = eng().time.time;
    }
    EXPECT_NEAR(enrolledAt, 4.0, 1e-3);
    EXPECT_NEAR(leftAt, 5.0, 1e-3);
    EXPECT_NEAR(backAt, 7.0, 1e-3);
    EXPECT_EQ(parentAfterDrop, nullptr) << "the worker gets off";
    EXPECT_EQ(dropPosition, (stop + engine::Vec3{0, 0.5f, 0})) << "it keeps the place it had on the boat";
    EXPECT_TRUE(boat.object().activeSelf()) << "the boat stays at its start point";

    // The boat list emptied at the first launch, so this call finds nothing to send, and 30
    // further steps must leave the boat where it is.
    manager->SpawnBoat();
    Step(30);
    EXPECT_EQ(boat.object().position(), start) << "a boat sails once per scene";
}

TEST_F(BoatScriptTest, TheFasterBoatsWorkerIsEnrolledFirstAndTakesTheFirstSite) {
    // The first boat needs 6 s and the second 3 s, so the arrival order is the reverse of the
    // launch order.
    Load({.sites = {{.index = 0}, {.index = 1}},
          .workers = 2,
          .boats = {{.boatSpeed = 6, .delay = 1}, {.boatSpeed = 3, .delay = 1}}});
    manager->SpawnBoat();
    manager->SpawnBoat();
    ASSERT_TRUE(RunUntil([&] { return manager->workersEnrolled() == 2; }, 10));
    // `workerList` follows enrolment while `workers` follows setup, hence index 0 against index 1.
    // Sites go out in enrolment order too.
    EXPECT_EQ(manager->workerList[0], workers[1]);
    EXPECT_EQ(worker(1).path, sites[0].site);
    EXPECT_EQ(worker(0).path, sites[1].site);
}

TEST(SpawnBoxesTest, LaysOutTheRowOnceAtCreation) {
    struct Case {
        int maxBoxes;
        size_t copies;
    };
    // Zero and negative counts must both give an empty row. Each case gets its own engine, so no
    // copies carry over.
    for (const Case& c : {Case{10, 10}, Case{0, 0}, Case{-3, 0}}) {
        SCOPED_TRACE(c.maxBoxes);
        engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
        engine::SceneObject& crate = eng.CreateObject("crate");
        crate.SetPosition({7, 8, 9});
        crate.AddComponent<engine::MeshRenderer>();
        engine::SceneObject& row = eng.CreateObject("row");
        row.SetPosition({100, 0, 0});
        // Configured before the component exists, as a scene builder does.
        row.SetActive(false);
        auto& spawner = row.AddComponent<SpawnBoxes>();
        spawner.box = &crate;
        spawner.maxBoxes = c.maxBoxes;
        // Activation alone must fill the row: the list is checked straight after it, with no frame
        // run in between.
        row.SetActive(true);

        ASSERT_EQ(spawner.boxList.size(), c.copies);
        for (size_t i = 0; i < spawner.boxList.size(); ++i) {
            engine::SceneObject& copy = *spawner.boxList[i];
            EXPECT_EQ(copy.parent(), &row);
            // The first copy stands one spacing away from the row's origin, not on it: 0.572,
            // 1.144, 1.716 and so on. These are local positions, so neither the row's x = 100 nor
            // the crate's own place may show in them.
            EXPECT_NEAR(copy.localPosition().x, 0.572f * static_cast<float>(i + 1), 1e-4f);
            EXPECT_FLOAT_EQ(copy.localPosition().y, 0.572f);
            EXPECT_FLOAT_EQ(copy.localPosition().z, 0.572f);
            EXPECT_NE(copy.GetComponent<engine::MeshRenderer>(), nullptr);
        }
        EXPECT_EQ(crate.position(), (engine::Vec3{7, 8, 9})) << "the template stays where it is";
        EXPECT_TRUE(crate.activeSelf());
    }
}

}  // namespace
}  // namespace workers_test
