// The world number through `brannock sim`: the move to the next world counts it on in the store, and the
// restarts after the move, and a new process after them, carry on in that world's island.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "engine/PlayerPrefs.h"
#include "tests/common/Shell.h"
#include "tests/common/SimReport.h"
#include "tests/common/TempDir.h"
#include "workers/IslandProgress.h"

namespace {

nlohmann::json Sim(const std::filesystem::path& dir, const std::string& args) {
    return testutil::SimReport(dir, args);
}

// The stored world number and the world the kept island was taken in.
struct StoredWorld {
    int32_t worldIndex;
    std::optional<int32_t> islandWorld;
    std::string why;
};

StoredWorld Stored(const std::filesystem::path& dir) {
    auto prefs = engine::PlayerPrefs::Open(dir);
    StoredWorld s{prefs->GetInt("world_index", -1), std::nullopt, {}};
    if (auto island = IslandProgress::Parse(prefs->GetString("IslandProgress"), s.why))
        s.islandWorld = island->world;
    return s;
}

TEST(WorldsSimTest, TheNextWorldIsKeptAcrossRestartsAndANewProcess) {
    const testutil::TempDir dir("worlds-sim");
    // The greedy player completes the first island in under half an hour and moves on at once; restarts every
    // five minutes come before and after the move.
    const nlohmann::json first = Sim(dir.path(), "--policy greedy --seconds 2700 --restart-every 300");
    ASSERT_TRUE(first.is_object());
    ASSERT_EQ(first["worldsCompleted"], 1);
    ASSERT_EQ(first["world"], 2);
    double movedAt = -1;
    for (const auto& m : first["milestones"])
        if (m["event"] == "world 2 started") movedAt = m["time"];
    ASSERT_GT(movedAt, 0.0);
    int restartsInWorld2 = 0;
    for (const auto& rs : first["restartStates"]) restartsInWorld2 += rs["time"].get<double>() > movedAt;
    EXPECT_GE(restartsInWorld2, 2) << "the move must come early enough for restarts after it";
    // The latest restart found world 2's island part built.
    EXPECT_EQ(first["islandRestored"]["world"], 2);
    EXPECT_GT(first["islandRestored"]["blocks"].get<int>(), 0);

    StoredWorld stored = Stored(dir.path());
    EXPECT_EQ(stored.worldIndex, 1);
    EXPECT_EQ(stored.islandWorld, 2) << stored.why;

    // A new process: still world 2, its island as the quit left it, nothing set aside.
    const nlohmann::json again = Sim(dir.path(), "--policy idle --seconds 10");
    ASSERT_TRUE(again.is_object());
    EXPECT_EQ(again["islandRestored"]["world"], 2);
    EXPECT_GT(again["islandRestored"]["blocks"].get<int>(), 0);
    stored = Stored(dir.path());
    EXPECT_EQ(stored.worldIndex, 1);
    EXPECT_EQ(stored.islandWorld, 2) << stored.why;
    std::ifstream log(dir / "brannock.log");
    const std::string lines(std::istreambuf_iterator<char>(log), {});
    EXPECT_NE(lines.find("prefs: saved"), std::string::npos) << "the log is the game's";
    EXPECT_EQ(lines.find("rejected"), std::string::npos) << lines;
}

}  // namespace
