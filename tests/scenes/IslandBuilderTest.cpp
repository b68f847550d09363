// The island scene as built from the authored island file.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/Engine.h"
#include "scenes/Content.h"
#include "scenes/GameScenes.h"
#include "scenes/IslandData.h"
#include "tests/common/TempDir.h"
#include "workers/BoatScript.h"
#include "workers/HousePath.h"
#include "workers/Worker.h"
#include "workers/WorkerManager.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

// Registered with the island builder alone, so the tests load the island without the game's other
// scenes.
constexpr const char* kScene = "IslandOnly";

class IslandBuilderTest : public ::testing::Test {
  protected:
    // Preferences in memory and a fake clock keep saved progress and real time out of the tests; a
    // new engine is made for each test.
    engine::Engine eng{engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>()};

    void SetUp() override { eng.RegisterScene(kScene, scenes::BuildIsland); }
    // The override is global to the process. Left in place, it would point later tests at a
    // temporary folder that goes away with this fixture.
    void TearDown() override { content::SetOverrideDir({}); }

    // Serves island.json from a temporary content directory.
    void UseIsland(const json& island) {
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before the loader can look for it.
        std::ofstream(dir_ / "island.json") << island.dump();
        content::SetOverrideDir(dir_.path());
    }

    static json Authored() {
        // Without this reset, the second broken case would start from the first one's island,
        // still served by the override.
        content::SetOverrideDir({});
        return json::parse(content::Read("island.json"));
    }

  private:
    testutil::TempDir dir_{"island"};
};

TEST_F(IslandBuilderTest, BuildsTheOwnerFirstThenSitesBoatsAndCamera) {
    eng.LoadScene(kScene);
    engine::Scene& scene = *eng.activeScene();
    WorkerManager* owner = WorkerManager::Instance.get();
    ASSERT_NE(owner, nullptr);
    EXPECT_EQ(&scene.root(0), &owner->object()) << "the owner must exist before the economy asks for boats";

    ASSERT_EQ(owner->housePath.size(), 10u);
    // Collects the looks of all the sites, so an insertion that fails means that a material has
    // turned up a second time.
    std::set<const engine::Material*> revealLooks;
    for (size_t i = 0; i < owner->housePath.size(); ++i) {
        const HousePath& site = *owner->housePath[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(site.index, static_cast<int>(i));
        ASSERT_FALSE(site.usedMaterial.empty());
        // Each site paints with its own copies of the unpainted looks: the shared look it was made from,
        // under the site's name, so that one site's reveal plane never moves another's.
        const std::string prefix = "island/site" + std::to_string(i) + "/";
        for (engine::Material* m : site.usedMaterial) {
            EXPECT_TRUE(revealLooks.insert(m).second) << "shared between sites";
            ASSERT_EQ(m->name.rfind(prefix, 0), 0u) << m->name;
            // Drops the site's prefix to find the source look: for site 3, island/site3/ghost is
            // compared with island/ghost.
            const engine::Material& shared = eng.materials.at("island/" + m->name.substr(prefix.size()));
            EXPECT_NE(&shared, m);
            engine::Material renamed = shared;
            // The name is the one difference allowed, so it is evened out before the materials are
            // compared as a whole.
            renamed.name = m->name;
            EXPECT_EQ(*m, renamed) << m->name << " differs from the look it copies";
        }
        if (!site.isRoof) {
            ASSERT_NE(site.woodenStool, nullptr);
            EXPECT_FALSE(site.woodenStool->activeSelf());
        }
        const GenericPath& wall = *site.lowerWall;
        // Block i is painted from target point i. Spare blocks are fine, but a target point
        // without a block would leave the worker nothing to paint.
        ASSERT_GE(wall.targetObject.size(), wall.targetPath.size());
        for (const Block* b : wall.targetObject) {
            EXPECT_FALSE(b->object().activeSelf()) << "a block shows before its paint step";
            // Before painting, a block wears one of its own site's copies, so moving the reveal
            // plane of that site affects it and no other site.
            const engine::Material* look = b->object().GetComponent<engine::MeshRenderer>()->material();
            EXPECT_NE(std::find(site.usedMaterial.begin(), site.usedMaterial.end(), look),
                      site.usedMaterial.end());
            // The final look is the shared one, which every site's blocks of that look use alike.
            ASSERT_NE(b->defaultMaterialAfterPaint, nullptr);
            const std::string& final = b->defaultMaterialAfterPaint->name;
            EXPECT_EQ(final.rfind(prefix, 0), std::string::npos) << final;
            // Compares addresses, not contents: the block must point at the engine's own entry and
            // not at an equal copy.
            EXPECT_EQ(&eng.materials.at(final), b->defaultMaterialAfterPaint) << final;
        }
        if (wall.paintBucket) {
            EXPECT_FALSE(wall.paintBucket->activeSelf());
        }
    }
    const HousePath& last = *owner->housePath.back();
    ASSERT_NE(last.endStair, nullptr);
    EXPECT_FALSE(last.endStair->otherObjects.empty()) << "the stair's steps follow its first block";

    ASSERT_EQ(owner->boatList.size(), 8u);
    std::set<Worker*> riders;
    for (BoatScript* boat : owner->boatList) {
        ASSERT_NE(boat->worker, nullptr);
        // The set catches two boats that share a worker.
        EXPECT_TRUE(riders.insert(boat->worker).second);
        EXPECT_EQ(boat->worker->object().parent(), &boat->object());
        EXPECT_FALSE(boat->object().activeSelf());
        EXPECT_GT(boat->boatSpeed, 0.0f);
        Worker& w = *boat->worker;
        ASSERT_NE(w.startPoint, nullptr);
        ASSERT_NE(w.maskPlane, nullptr);
        EXPECT_EQ(w.maskPlane->plane, w.startPoint) << "the reveal must follow the paint tool";
        EXPECT_NE(w.object().GetComponent<engine::Animator>(), nullptr);
        EXPECT_NE(w.paintEffect, nullptr);
        EXPECT_NE(w.paintDrop, nullptr);
        EXPECT_NE(w.earningEffect, nullptr);
        EXPECT_LE(w.particleSystems.size(), 2u);
    }

    EXPECT_FALSE(owner->pathFirstStone.empty());
    EXPECT_FALSE(owner->pathToSecondStone.empty());
    ASSERT_NE(owner->point, nullptr);
    ASSERT_NE(owner->particle, nullptr);
    EXPECT_FALSE(owner->particle->activeSelf());
    EXPECT_FALSE(owner->objectsToHide.empty());
    // They must be visible at the start, or hiding them later would change nothing.
    for (engine::SceneObject* o : owner->objectsToHide) EXPECT_TRUE(o->activeSelf());

    engine::Camera* camera = engine::Camera::Main(eng);
    ASSERT_NE(camera, nullptr);
    // The centre of the view lands on the island, not on the open sea.
    const engine::Ray ray = engine::physics::ScreenPointToRay(*camera, {540, 960});
    // The view has to point downwards, or the division below would give no point in front of the
    // camera.
    ASSERT_LT(ray.direction.y, 0.0f);
    // Distance along the ray to height 0. From height 18 with a downward part of -0.6 it is 18 /
    // 0.6 = 30.
    const float t = -ray.origin.y / ray.direction.y;
    const engine::Vec3 ground = ray.origin + ray.direction * t;
    EXPECT_LT(std::hypot(ground.x, ground.z), 50.0f);
}

// The builder must let the parser's ContentError out through LoadScene. The same engine serves all
// the cases, so a load that failed must not keep the next one from being tried.
TEST_F(IslandBuilderTest, ContentOutsideTheLimitsStopsTheSceneLoad) {
    struct Case {
        const char* name;
        std::function<void(json&)> breakIt;
        const char* mentions;
    };
    // The last column is a piece of text the message must contain. Boats and sites are numbered
    // from 0, so boat 3 is the fourth entry.
    const Case cases[] = {
        {"empty first approach path", [](json& j) { j["pathFirstStone"] = json::array(); }, "pathFirstStone"},
        {"boat without a worker", [](json& j) { j["boats"][3].erase("worker"); }, "boat 3"},
        {"last site without its end stair", [](json& j) { j["sites"][9].erase("endStair"); }, "endStair"},
        {"unknown field", [](json& j) { j["sites"][5]["colour"] = "red"; }, "colour"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json island = Authored();
        c.breakIt(island);
        // Written after the edit, since the scene builder reads the content through the override
        // and not from this JSON value.
        UseIsland(island);
        try {
            eng.LoadScene(kScene);
            ADD_FAILURE() << "loaded";
        } catch (const scenes::ContentError& e) {
            const std::string message = e.what();
            // The message names the content file as the loader knows it, not the temporary path it
            // was served from.
            EXPECT_EQ(message.rfind("island.json: ", 0), 0u) << message;
            EXPECT_NE(message.find(c.mentions), std::string::npos) << message;
        }
    }
}

}  // namespace
