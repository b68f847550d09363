// Each world builds its own island: the world number kept in the store picks the island file, and every
// island file is checked at start, not only the one of the world being played.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "scenes/Content.h"
#include "scenes/GameScenes.h"
#include "scenes/IslandData.h"
#include "services/Preferences.h"
#include "tests/common/TempDir.h"
#include "workers/GenericPath.h"
#include "workers/HousePath.h"
#include "workers/WorkerManager.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr const char* kScene = "IslandOnly";
constexpr const char* kIslandFiles[] = {"island.json", "island_2.json", "island_3.json"};
constexpr const char* kRejected = "stored world_index rejected";

// What the store holds under "world_index" before the start.
using StoredWorld = std::function<void(engine::PlayerPrefs&)>;
StoredWorld Nothing() {
    return [](engine::PlayerPrefs&) {};
}
StoredWorld Whole(int32_t v) {
    return [v](engine::PlayerPrefs& p) { p.SetInt("world_index", v); };
}
StoredWorld Text(std::string v) {
    return [v](engine::PlayerPrefs& p) { p.SetString("world_index", v); };
}

// The island scene of a start on a store holding `stored`.
class WorldStart {
  public:
    explicit WorldStart(const StoredWorld& stored) {
        auto prefs = engine::PlayerPrefs::InMemory();
        stored(*prefs);
        eng_ = std::make_unique<engine::Engine>(std::move(prefs), std::make_unique<engine::FakeClock>());
        eng_->RegisterScene(kScene, scenes::BuildIsland);
        eng_->LoadScene(kScene);
    }
    WorkerManager& owner() { return *WorkerManager::Instance; }

  private:
    std::unique_ptr<engine::Engine> eng_;
};

// Whether the built sites are those of `file` as the content folder holds it: one root per authored site,
// named and placed as authored, with the authored number of lower-wall waypoints.
void ExpectSitesOf(WorkerManager& owner, const std::string& file) {
    const scenes::IslandData island = scenes::ParseIsland(content::Read(file), file);
    ASSERT_EQ(owner.housePath.size(), island.sites.size()) << file;
    for (size_t i = 0; i < island.sites.size(); ++i) {
        SCOPED_TRACE(file + ", site " + std::to_string(i));
        const scenes::SiteData& authored = island.sites[i];
        const HousePath& built = *owner.housePath[i];
        EXPECT_EQ(built.object().name(), "site" + std::to_string(authored.index) + " " + authored.name);
        EXPECT_EQ(built.object().position().x, authored.position.x);
        EXPECT_EQ(built.object().position().z, authored.position.z);
        ASSERT_NE(built.lowerWall, nullptr);
        EXPECT_EQ(built.lowerWall->targetPath.size(), authored.lowerWall.targetPath.size());
    }
}

class WorldIslandsTest : public ::testing::Test {
  protected:
    void TearDown() override { content::SetOverrideDir({}); }

    // A content folder of three islands told apart by their sites: island k is the authored first island
    // with every site renamed "<name> k" and moved k metres along x.
    void UseThreeDistinctIslands() {
        const json authored = json::parse(content::Read("island.json"));
        for (int k = 1; k <= 3; ++k) {
            json island = authored;
            for (json& site : island["sites"]) {
                site["name"] = site["name"].get<std::string>() + " " + std::to_string(k);
                site["position"][0] = site["position"][0].get<double>() + k;
            }
            std::ofstream(dir_ / kIslandFiles[k - 1]) << island.dump();
        }
        content::SetOverrideDir(dir_.path());
    }

    testutil::TempDir dir_{"world-islands"};
};

TEST_F(WorldIslandsTest, TheKeptWorldNumberPicksTheIslandInTurn) {
    UseThreeDistinctIslands();
    struct Case {
        const char* what;
        StoredWorld stored;
        int32_t world;
        const char* file;
        bool rejected = false;
    };
    const Case cases[] = {
        {"a first start", Nothing(), 1, "island.json"},
        {"world 1", Whole(0), 1, "island.json"},
        {"world 2", Whole(1), 2, "island_2.json"},
        {"world 3", Whole(2), 3, "island_3.json"},
        {"world 4 comes round to the first island", Whole(3), 4, "island.json"},
        {"world 8", Whole(7), 8, "island_2.json"},
        {"the last world there is", Whole(Preferences::kMaxWorldIndex), 1'000'000'000, "island.json"},
        {"negative", Whole(-1), 1, "island.json", true},
        {"past the last world", Whole(Preferences::kMaxWorldIndex + 1), 1, "island.json", true},
        {"text", Text("2"), 1, "island.json", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine::GetLog().Clear();
        WorldStart start(c.stored);
        EXPECT_EQ(start.owner().world(), c.world);
        ExpectSitesOf(start.owner(), c.file);
        EXPECT_EQ(engine::GetLog().Count(kRejected), c.rejected ? 1u : 0u);
    }
}

// Whatever islands two and three hold, each world builds its own file of the built-in content.
TEST_F(WorldIslandsTest, EachOfTheFirstThreeWorldsBuildsItsOwnBuiltInIsland) {
    for (int32_t index = 0; index < 3; ++index) {
        SCOPED_TRACE(kIslandFiles[index]);
        WorldStart start(Whole(index));
        ExpectSitesOf(start.owner(), kIslandFiles[index]);
    }
}

// A fault in an edited island the player has not reached yet still stops the start, with one line naming its
// file.
TEST_F(WorldIslandsTest, EveryIslandFileIsCheckedAtStart) {
    for (const auto& f : fs::directory_iterator(BRANNOCK_SOURCE_DIR "/scenes/content"))
        fs::copy_file(f.path(), dir_ / f.path().filename().string());
    content::SetOverrideDir(dir_.path());
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    EXPECT_NO_THROW(scenes::CheckContent(eng));

    for (const char* file : {"island_2.json", "island_3.json"}) {
        SCOPED_TRACE(file);
        const std::string sound = content::Read(file);
        json broken = json::parse(sound);
        broken["sites"][9].erase("endStair");
        std::ofstream(dir_ / file, std::ios::trunc) << broken.dump();
        try {
            scenes::CheckContent(eng);
            ADD_FAILURE() << "started with a broken " << file;
        } catch (const scenes::ContentError& e) {
            const std::string message = e.what();
            EXPECT_EQ(message.rfind(std::string(file) + ": ", 0), 0u) << message;
            EXPECT_NE(message.find("endStair"), std::string::npos) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
        std::ofstream(dir_ / file, std::ios::trunc) << sound;
    }

    fs::remove(dir_ / "island_3.json");
    try {
        scenes::CheckContent(eng);
        ADD_FAILURE() << "started without island_3.json";
    } catch (const scenes::ContentError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("island_3.json: missing from the content folder", 0), 0u)
            << e.what();
    }
}

}  // namespace
