// Progress that survives restarts, end to end through `brannock sim`: the island carries on after each
// restart, and time away is paid on the welcome-back panel.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/common/Shell.h"
#include "tests/common/SimReport.h"
#include "tests/common/TempDir.h"

namespace {

nlohmann::json Sim(const std::filesystem::path& dir, const std::string& args) {
    return testutil::SimReport(dir, args);
}

TEST(ProgressSimTest, AGreedyPlayerRestartingEveryFiveMinutesCompletesAWorldWithinThreeHours) {
    const testutil::TempDir dir("progress-sim");
    const nlohmann::json r =
        Sim(dir.path(), "--policy greedy --seconds 10800 --restart-every 300 --worlds 1");
    ASSERT_TRUE(r.is_object());
    EXPECT_EQ(r["worldsCompleted"], 1);
    double completedAt = -1;
    for (const auto& m : r["milestones"])
        if (m["event"] == "world 1 completed") completedAt = m["time"];
    EXPECT_GT(completedAt, 0.0);
    EXPECT_LT(completedAt, 10800.0);
    EXPECT_GE(r["restarts"].get<int>(), 3) << "the world took several sessions";
    // The latest start found the island half built, or just completed.
    EXPECT_GT(r["islandRestored"]["blocks"].get<int>(), 0);
}

TEST(ProgressSimTest, TimeAwayIsOfferedAtThePayPerBlockForFifteenBlocksAMinuteUpToTenHours) {
    struct Case {
        double away;
        bool shown, capped;
        double amount;
    };
    // The idle player buys nothing, so a block pays 500 throughout.
    const Case cases[] = {
        {30, false, false, 0},
        {7200, true, false, 1800 * 500.0},
        {43200, true, true, 9000 * 500.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.away);
        const testutil::TempDir dir("progress-away");
        const nlohmann::json r =
            Sim(dir.path(), "--policy idle --seconds 400 --restart-every 300 --away " +
                                std::to_string(c.away) + " --start-scene GamePlayVivara");
        ASSERT_TRUE(r.is_object());
        const nlohmann::json& offline = r["offlineEarnings"];
        EXPECT_DOUBLE_EQ(offline["awaySeconds"].get<double>(), c.away);
        EXPECT_EQ(offline["capped"], c.capped);
        EXPECT_DOUBLE_EQ(offline["offeredValue"].get<double>(), c.amount);
        EXPECT_DOUBLE_EQ(offline["collectedValue"].get<double>(), 0.0);
        EXPECT_EQ(r["openPanels"].size(), c.shown ? 1u : 0u);
        // The island carried on from where the first session left it.
        EXPECT_GT(r["islandRestored"]["blocks"].get<int>(), 0);
    }
}

}  // namespace
