// Headless play end to end: the scripted players, restarts, and the timeline files.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <new>
#include <nlohmann/json.hpp>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/Players.h"
#include "app/Report.h"
#include "app/Timeline.h"
#include "engine/Engine.h"
#include "engine/PlayerPrefs.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "tests/common/Shell.h"
#include "tests/common/SimReport.h"
#include "tests/common/TempDir.h"

namespace {

nlohmann::json Sim(const std::filesystem::path& dir, const std::string& args) {
    return testutil::SimReport(dir, args);
}

std::string ReadAll(const std::filesystem::path& f) {
    std::ifstream in(f);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

constexpr float kFrame = 1.0f / 30.0f;

// The real gameplay scene in this process, on a fresh in-memory store.
std::unique_ptr<engine::Engine> StartGame() {
    auto eng = std::make_unique<engine::Engine>(engine::PlayerPrefs::InMemory(),
                                                std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(*eng);
    eng->LoadScene(scenes::kGamePlay);
    eng->Frame(kFrame);
    return eng;
}

void Play(engine::Engine& eng, double seconds, app::Player* player = nullptr) {
    for (long i = std::lround(seconds / kFrame); i > 0; --i) {
        if (player) player->Act(eng);
        eng.Frame(kFrame);
    }
}

TEST(ScriptedPlayer, RandomTapsOnlyWhatAnOpenPanelLeavesReachable) {
    auto eng = StartGame();
    ASSERT_TRUE(engine::ui::Press(*eng, "SettingsButton"));
    Play(*eng, 1.0);  // the panel has popped in over the main screen
    // The panel stays open: its close button takes no tap.
    eng->Find("SettingsCloseButton", true)->GetComponent<engine::Button>()->interactable = false;
    // The panel's own buttons are within reach; the ones beneath it are not.
    const engine::SceneObject& panel = *eng->Find("SettingPanel", true);
    std::vector<std::string> pressed;
    for (engine::Button* b : eng->FindObjectsOfType<engine::Button>(true))
        if (!panel.IsAncestorOf(b->object()))
            b->AddListener([&pressed, name = b->object().name()] { pressed.push_back(name); });
    int toggled = 0;
    for (engine::Toggle* t : eng->FindObjectsOfType<engine::Toggle>(true))
        t->onValueChanged.push_back([&toggled](bool) { ++toggled; });

    auto player = app::MakePlayer("random", 3);
    Play(*eng, 120, player.get());
    EXPECT_TRUE(pressed.empty()) << "pressed under the panel: " << pressed.front();
    EXPECT_GE(toggled, 10);  // it kept tapping what it could reach: the panel's toggles
}

TEST(HeadlessTimeline, EveryLoadOfTheGameplaySceneIsANewWorld) {
    auto eng = StartGame();
    app::Timeline timeline;
    std::set<uint64_t> worlds;
    for (int world = 1; world <= 4; ++world) {
        app::Snapshot s = app::TakeSnapshot(*eng);
        ASSERT_NE(s.world, 0u);
        worlds.insert(s.world);
        timeline.Observe(world * 100.0, s);
        s.worldCompleted = true;  // as the last site's completion reports it
        timeline.Observe(world * 100.0 + 50, s);
        // The move on: the reset scene, then a new gameplay scene whose owner may reuse the old one's memory.
        eng->LoadScene(scenes::kReset);
        Play(*eng, 0.1);
        ASSERT_EQ(eng->activeSceneName(), scenes::kGamePlay);
    }
    EXPECT_EQ(worlds.size(), 4u);
    EXPECT_EQ(timeline.world(), 4);
    EXPECT_EQ(timeline.worldsCompleted(), 4);
    std::vector<std::string> started;
    for (auto& m : timeline.Milestones())
        if (m["event"].get<std::string>().find("started") != std::string::npos)
            started.push_back(m["event"].get<std::string>());
    EXPECT_EQ(started, (std::vector<std::string>{"world 2 started", "world 3 started", "world 4 started"}));

    // The number holds where an address does not: a scene made in the memory of the one before is another.
    alignas(engine::Scene) unsigned char memory[sizeof(engine::Scene)];
    auto* before = new (memory) engine::Scene(*eng, scenes::kGamePlay);
    const uint64_t first = before->generation();
    before->~Scene();
    auto* after = new (memory) engine::Scene(*eng, scenes::kGamePlay);
    EXPECT_NE(after->generation(), first);
    after->~Scene();
}

class SimTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testutil::MakeTempDir("sim");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::filesystem::path dir;
};

TEST_F(SimTest, GreedyCompletesTheFirstWorldAndKeepsGemsAndLevelInTheNext) {
    {
        auto prefs = engine::PlayerPrefs::Open(dir);
        prefs->SetInt("TotalDiamonds", 40);
        ASSERT_TRUE(prefs->Save());
    }
    auto r = Sim(dir, "--policy greedy --seconds 3600");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_GE(r["worldsCompleted"].get<int>(), 1);
    EXPECT_GE(r["world"].get<int>(), 2);
    EXPECT_EQ(r["totalDiamonds"].get<int>(), 40);
    // The level runs on across worlds while the economy starts over.
    int levelAtFirstCompletion = 0;
    double completedAt = 0;
    for (auto& m : r["milestones"])
        if (m["event"] == "world 1 completed") completedAt = m["time"].get<double>();
    ASSERT_GT(completedAt, 0.0);
    levelAtFirstCompletion = static_cast<int>(completedAt / 30.0) - 1;
    EXPECT_GE(r["currentLevel"].get<int>(), levelAtFirstCompletion);
    bool secondStarted = false;
    for (auto& m : r["milestones"]) secondStarted |= m["event"] == "world 2 started";
    EXPECT_TRUE(secondStarted);
}

TEST_F(SimTest, EveryRestartRestoresWhatTheQuitSaved) {
    auto r = Sim(dir, "--policy greedy --seconds 900 --restart-every 170 --away 5000");
    ASSERT_FALSE(r.is_discarded());
    ASSERT_EQ(r["restartStates"].size(), 5u);
    for (auto& rs : r["restartStates"]) {
        // The speed-finished flag is not saved but worked out at each start, and the purchase that reaches
        // the top speed does not set it yet: a quit right after that purchase comes back with it set.
        auto before = rs["before"], after = rs["after"];
        EXPECT_TRUE(!before["isSpeedMax"].get<bool>() || after["isSpeedMax"].get<bool>()) << rs.dump(1);
        before.erase("isSpeedMax");
        after.erase("isSpeedMax");
        EXPECT_EQ(before, after) << rs.dump(1);
        EXPECT_GT(rs["before"]["earningIndex"].get<int>() + rs["before"]["countIndex"].get<int>(), 2);
    }
}

// The boosters come back a moment after the economy: each restart's state after that moment holds the
// boosters the quit saved, less the time away (the 30 s skipped, the loading screen and the moment itself).
TEST_F(SimTest, WithBuyBoostersTheGreedySpendsItsGemsAndEveryRestartRestoresTheBoosters) {
    {
        auto prefs = engine::PlayerPrefs::Open(dir);
        prefs->SetInt("TotalDiamonds", 200);
        ASSERT_TRUE(prefs->Save());
    }
    auto r = Sim(dir, "--policy greedy --buy-boosters --seconds 1300 --restart-every 400 --away 30");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_LT(r["totalDiamonds"].get<int>(), 15) << "spent on boosters and time warps";
    ASSERT_EQ(r["restartStates"].size(), 3u);
    int boostersCarried = 0;
    for (auto& rs : r["restartStates"]) {
        SCOPED_TRACE(rs.dump(1));
        nlohmann::json before = rs["before"], after = rs["after"];
        for (const char* k : {"activeBoosters", "currentBoosterSpeed", "currentSpeed"}) {
            ASSERT_TRUE(before.contains(k) && after.contains(k)) << k;
        }
        nlohmann::json left = nlohmann::json::array();
        int combined = 0;
        for (auto& b : before["activeBoosters"]) {
            if (b["remainingTime"].get<int>() <= 40) continue;  // may have run out while away
            left.push_back(b);
            combined += b["speed"].get<int>() * b["count"].get<int>();
        }
        ASSERT_EQ(after["activeBoosters"].size(), left.size());
        for (size_t i = 0; i < left.size(); ++i) {
            const auto& a = after["activeBoosters"][i];
            EXPECT_EQ(a["speed"], left[i]["speed"]);
            EXPECT_EQ(a["count"], left[i]["count"]);
            const int used = left[i]["remainingTime"].get<int>() - a["remainingTime"].get<int>();
            EXPECT_GE(used, 30);
            EXPECT_LE(used, 37);
            ++boostersCarried;
        }
        EXPECT_EQ(after["currentBoosterSpeed"].get<int>(), left.empty() ? 1 : combined);
        // The same bought speed, multiplied by what is still running.
        EXPECT_FLOAT_EQ(after["currentSpeed"].get<float>() / after["currentBoosterSpeed"].get<float>(),
                        before["currentSpeed"].get<float>() / before["currentBoosterSpeed"].get<float>());
        for (const char* k : {"activeBoosters", "currentBoosterSpeed", "currentSpeed"}) {
            before.erase(k);
            after.erase(k);
        }
        EXPECT_EQ(before, after);
    }
    EXPECT_GT(boostersCarried, 0);
}

TEST_F(SimTest, SameSeedAndOptionsEndInTheSameState) {
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    const std::string args = "--policy random --seed 42 --seconds 400 --restart-every 150 --pause-at 60:900";
    auto a = Sim(dir / "a", args);
    auto b = Sim(dir / "b", args);
    EXPECT_EQ(a, b);
    auto c = Sim(dir / "a", "--policy greedy --seconds 300");
    EXPECT_NE(a, c);
}

TEST_F(SimTest, APlayersStartReachesTheGameplaySceneFiveSecondsAfterTheLoadingScreenStarts) {
    const struct {
        const char* args;
        const char* scene;
    } cases[] = {
        {"--seconds 0.1", "singletonScene"},
        {"--seconds 5", "singletonScene"},
        {"--seconds 5.1", "GamePlayVivara"},
        {"--start-scene GamePlayVivara --seconds 0.1", "GamePlayVivara"},
        {"--start-scene singletonScene --seconds 5.05", "GamePlayVivara"},
        {"--start-scene ResetScene --seconds 0.1", "GamePlayVivara"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto r = Sim(dir, c.args);
        ASSERT_FALSE(r.is_discarded());
        EXPECT_EQ(r["scene"], c.scene);
        EXPECT_EQ(r.contains("totalMoney"), std::string(c.scene) == "GamePlayVivara");
    }
}

// Seconds from the report's round-trip moment `from` to `to`.
double Between(const nlohmann::json& from, const nlohmann::json& to) {
    auto a = engine::DateTime::ParseRoundTrip(from.get<std::string>());
    auto b = engine::DateTime::ParseRoundTrip(to.get<std::string>());
    EXPECT_TRUE(a && b) << from << " " << to;
    return a && b ? b->SecondsSince(*a) : 0;
}

TEST_F(SimTest, EveryRestartIsANewProcessThatPassesTheLoadingScreenAndCarriesOnlyTheStore) {
    auto r = Sim(dir, "--policy greedy --seconds 130 --restart-every 60");
    ASSERT_FALSE(r.is_discarded());
    EXPECT_EQ(r["scene"], "GamePlayVivara");
    // Three starts, each counted by a session counter of its own.
    EXPECT_EQ(r["session_count"], 3);
    // The launch date is the first start's, read back from the store.
    const nlohmann::json start = "2026-12-22T10:00:00.0000000+00:00";
    EXPECT_NEAR(Between(start, r["launch_date"]), 0.0, 0.1);
    // The economy each quit saved is what the next start restores, once its gameplay scene is in.
    ASSERT_EQ(r["restartStates"].size(), 2u);
    for (auto& rs : r["restartStates"]) {
        EXPECT_EQ(rs["before"], rs["after"]) << rs.dump(1);
        EXPECT_GT(rs["before"]["countIndex"].get<int>(), 1);
    }
    // The reminders of the latest scheduling: the third start's, its counter at 3.
    const auto& reminders = r["pendingReminders"];
    ASSERT_EQ(reminders.size(), 7u);
    const std::map<int, int> days{{1, 5}, {2, 6}, {3, 7}, {4, 1}, {5, 2}, {7, 4}, {8, 15}};
    for (const auto& rem : reminders) {
        const int id = rem["id"];
        ASSERT_TRUE(days.count(id)) << id;
        EXPECT_EQ(rem["delayMs"].get<int64_t>(), days.at(id) * int64_t{86'400'000}) << id;
        EXPECT_NEAR(Between(start, rem["fireTime"]), 120.0 + days.at(id) * 86400.0, 0.1) << id;
    }
}

TEST_F(SimTest, CsvAndSvgAreWellFormed) {
    auto csv = dir / "t.csv", svg = dir / "t.svg";
    auto r = Sim(dir, "--policy greedy --seconds 600 --sample-every 30 --csv " + csv.string() + " --svg " +
                          svg.string());
    ASSERT_FALSE(r.is_discarded());

    std::istringstream lines(ReadAll(csv));
    std::string header, line;
    std::getline(lines, header);
    EXPECT_EQ(header.rfind("gameTime,money,gems,level,", 0), 0u);
    const auto columns = std::count(header.begin(), header.end(), ',');
    int rows = 0;
    double lastTime = -1;
    while (std::getline(lines, line)) {
        EXPECT_EQ(std::count(line.begin(), line.end(), ','), columns) << line;
        double t = std::stod(line.substr(0, line.find(',')));
        EXPECT_GT(t, lastTime);
        lastTime = t;
        ++rows;
    }
    EXPECT_GE(rows, 20);

    std::string s = ReadAll(svg);
    EXPECT_EQ(s.rfind("<svg xmlns=\"http://www.w3.org/2000/svg\"", 0), 0u);
    EXPECT_NE(s.find("</svg>"), std::string::npos);
    EXPECT_EQ(std::count(s.begin(), s.end(), '<'), std::count(s.begin(), s.end(), '>'));
    size_t polylines = 0;
    for (size_t at = s.find("<polyline"); at != std::string::npos; at = s.find("<polyline", at + 1))
        ++polylines;
    EXPECT_EQ(polylines, 4u);
    EXPECT_NE(s.find("money"), std::string::npos);

    // The legend stands clear of the plot: above its frame by more than a line, so that neither the curves
    // nor the top axis labels (which rise above the frame) meet it.
    std::smatch frame;
    ASSERT_TRUE(
        std::regex_search(s, frame, std::regex(R"re(<rect x="[^"]*" y="([^"]*)"[^>]*fill="none")re")));
    const double plotTop = std::stod(frame[1]);
    size_t from = s.find("<g class=\"legend\">"), to = s.find("</g>", from);
    ASSERT_NE(from, std::string::npos);
    const std::string legend = s.substr(from, to - from);
    const std::regex yAttr(R"re(\by[12]?="([^"]*)")re");
    int ys = 0;
    for (std::sregex_iterator it(legend.begin(), legend.end(), yAttr), end; it != end; ++it, ++ys)
        EXPECT_LT(std::stod((*it)[1]), plotTop - 12) << legend;
    EXPECT_EQ(ys, 4 * 3);  // each of the four entries: a line (y1, y2) and its text
}

}  // namespace
