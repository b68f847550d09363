// The `brannock` command as a player or a script runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "tests/common/Shell.h"
#include "tests/common/TempDir.h"

namespace {

struct Result {
    int code;
    std::string out;
};

// Runs brannock with arguments through the shell; stderr is folded into the output when `withStderr`. The
// stderr redirection comes first, so that arguments may send stdout elsewhere (">/dev/full").
Result Brannock(const std::string& args, bool withStderr = false) {
    // The arguments are pasted in unquoted, so the shell splits them and handles quotes and
    // redirections itself: '' arrives as an empty argument. Paths with spaces would break apart.
    std::string cmd =
        std::string(withStderr ? "exec 2>&1; " : "exec 2>/dev/null; ") + BRANNOCK_BINARY + " " + args;
    const testutil::ShellResult run = testutil::RunShell(cmd);
    return {run.code, run.out};
}

// Counts newline characters, so a last line without one is not counted; a result of 1 means one
// finished line.
size_t Lines(const std::string& text) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

// Gives each test an empty folder of its own, which serves as the data folder and also holds the
// changed content copies.
class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testutil::MakeTempDir("cli");
        // Removing and recreating the folder makes sure that no save from an earlier run is picked
        // up.
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string D() const { return "--data-dir " + dir.string(); }
    /// A copy of the built-in content in a folder of its own, changed by `edit`.
    std::filesystem::path Content(const std::string& name,
                                  const std::function<void(const std::filesystem::path&)>& edit) const {
        auto content = dir / name;
        // Without copy options, this takes only the files directly in the folder and throws if a
        // target file exists, so `name` must be new within a test.
        std::filesystem::copy(std::filesystem::path(BRANNOCK_SOURCE_DIR) / "scenes" / "content", content);
        edit(content);
        return content;
    }
    std::filesystem::path dir;
};

// A missing or malformed file makes the parse throw, which fails the test instead of handing back
// an empty document.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    return nlohmann::json::parse(std::ifstream(file));
}
// The temporary stream closes at the end of the statement, so the text is written out before a
// command reads the file.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::trunc) << text;
}

TEST_F(CliTest, BadOptionsGiveOneLineAndCodeTwoAndFailedWritesCodeOne) {
    // A regular file stands where a folder is expected, so the data folder can be neither opened
    // nor created there.
    const std::string aFile = (dir / "a-file").string();
    WriteText(aFile, "not a folder");
    struct Case {
        std::string args;
        int code;
    };
    // NaN compares false with every bound, so a range check that only looks for values too small
    // or too large would let it through; hence the separate nan rows.
    const Case cases[] = {
        {"bogus", 2},
        {"sim --seconds -5", 2},
        {"sim --seconds 3.1e17", 2},
        {"sim --seconds 1e308", 2},
        {"sim --seconds ''", 2},
        {"sim --seconds nan", 2},
        {"sim --dt 0", 2},
        {"sim --dt -1", 2},
        {"sim --dt 1e-30", 2},
        {"sim --policy lazy", 2},
        {"sim --start-time yesterday", 2},
        {"sim --restart-every nan", 2},
        {"sim --restart-every 0.01", 2},  // below the frame time: a restart every frame
        {"sim --away nan --restart-every 5", 2},
        {"sim --away 1e9 --restart-every 5", 2},
        {"sim --pause-at 10", 2},
        {"sim --pause-at nan:5", 2},
        {"sim --pause-at 5:nan", 2},
        {"sim --worlds ''", 2},
        {"sim --svg /nonexistent-dir/x.svg", 2},
        {"play --window 12", 2},
        {"play --at nan", 2},
        {"play --click nan,5@1", 2},
        {"sim --start-scene Nowhere", 2},
        {"sim --start-scene ''", 2},
        {"play --start-scene Nowhere", 2},
        {"prefs --data-dir " + aFile, 2},
        {"sim --data-dir " + aFile + " --seconds 1", 2},
        // A full disk loses the output: a failed write, not a bad option.
        {"sim --seconds 1 --csv /dev/full", 1},
        {"sim --seconds 1 --svg /dev/full", 1},
        {"sim --seconds 1 --report >/dev/full", 1},
    };
    for (const Case& c : cases) {
        // Both streams are captured, so the single line allowed is the total of the two. In the
        // ">/dev/full" row stderr was pointed at the capture beforehand, so its message still
        // arrives although stdout is lost.
        Result r = Brannock(D() + " " + c.args, true);
        EXPECT_EQ(r.code, c.code) << c.args << "\n" << r.out;
        EXPECT_EQ(Lines(r.out), 1u) << c.args << "\n" << r.out;
    }
}

TEST_F(CliTest, CommonOptionsWorkBeforeAndAfterTheSubcommand) {
    {
        // The store goes out of scope before the command opens the same folder, and the explicit
        // Save puts the value on disk for the other process.
        auto prefs = engine::PlayerPrefs::Open(dir);
        prefs->SetInt("TotalDiamonds", 40);
        ASSERT_TRUE(prefs->Save());
    }
    auto broken = Content("broken", [](const std::filesystem::path& c) {
        auto j = ReadJson(c / "island.json");
        j["sites"][5]["upperWall"]["entryPath"] = nlohmann::json::array();
        WriteText(c / "island.json", j.dump());
    });
    const std::string brokenDir = "--content-dir " + broken.string();
    // `common` is kept apart from the other two so that the loop can put it on either side of the
    // subcommand.
    struct Case {
        std::string subcommand, common, rest;
        int code;
        std::string output;  // a part of stdout and stderr
    };
    // The rows share one data folder, so a later row sees whatever earlier runs stored there.
    const Case cases[] = {
        // The save in the data dir is the one listed.
        {"prefs", D(), "", 0, "TotalDiamonds\tint\t40"},
        {"prefs", D(), "get TotalDiamonds", 0, "40"},
        // The run uses the save (its gems, once the gameplay scene is in after the loading screen) and logs
        // to
        // stderr.
        {"sim", D() + " --verbose", "--seconds 6 --report", 0, "\"totalDiamonds\":40"},
        {"sim", D() + " --verbose", "--seconds 1", 0, "prefs:"},
        // The content folder is read: its fault stops the start, before any window opens.
        {"sim", D() + " " + brokenDir, "--seconds 1", 2, "entryPath"},
        {"play", D() + " " + brokenDir, "", 2, "entryPath"},
    };
    for (const Case& c : cases) {
        // The second row, for example, runs as "--data-dir X prefs get TotalDiamonds" and then as
        // "prefs --data-dir X get TotalDiamonds"; both must give the same code and output.
        for (const std::string& args :
             {c.common + " " + c.subcommand + " " + c.rest, c.subcommand + " " + c.common + " " + c.rest}) {
            Result r = Brannock(args, true);
            EXPECT_EQ(r.code, c.code) << args << "\n" << r.out;
            EXPECT_NE(r.out.find(c.output), std::string::npos) << args << "\n" << r.out;
        }
    }
}

TEST_F(CliTest, EveryContentFaultExitsTwoWithOneLineNamingTheFileAndThePlace) {
    using Edit = std::function<void(const std::filesystem::path&)>;
    struct Case {
        const char* name;
        Edit edit;
        std::vector<std::string> parts;  // what the line names
    };
    const Case cases[] = {
        {"island field",
         [](const std::filesystem::path& c) {
             // Editing the parsed document keeps the file valid JSON, so the failure comes from
             // the check of the content and not from the parser.
             auto j = ReadJson(c / "island.json");
             // Index 5 here matches "site 5" in the expected line: the message counts sites from
             // zero.
             j["sites"][5]["upperWall"]["entryPath"] = nlohmann::json::array();
             WriteText(c / "island.json", j.dump());
         },
         {"island.json", "site 5", "upperWall", "entryPath"}},
        {"island missing",
         [](const std::filesystem::path& c) { std::filesystem::remove(c / "island.json"); },
         {"island.json"}},
        {"island not JSON",
         [](const std::filesystem::path& c) { WriteText(c / "island.json", "{\"sites\": [1,"); },
         {"island.json"}},
        {"layout limit",
         [](const std::filesystem::path& c) {
             auto j = ReadJson(c / "ui_gameplay.json");
             // The expected line names this widget as TopBar, so the first widget of the built-in
             // layout has to be that one.
             j["widgets"][0]["size"] = {-1, 160};
             WriteText(c / "ui_gameplay.json", j.dump());
         },
         {"ui_gameplay.json", "TopBar", "size"}},
        {"layout not JSON",
         [](const std::filesystem::path& c) { WriteText(c / "ui_gameplay.json", "widgets"); },
         {"ui_gameplay.json"}},
        // The start-up scene's content is checked at start too, though its scene comes later.
        {"loading screen limit",
         [](const std::filesystem::path& c) {
             auto j = ReadJson(c / "ui_loading.json");
             // Zero is still a whole number, so this row tests the range of the count and not its
             // type.
             j["dots"]["count"] = 0;
             WriteText(c / "ui_loading.json", j.dump());
         },
         {"ui_loading.json", "dots", "count"}},
        {"loading screen missing",
         [](const std::filesystem::path& c) { std::filesystem::remove(c / "ui_loading.json"); },
         {"ui_loading.json"}},
        {"booster option limit",
         [](const std::filesystem::path& c) {
             auto j = ReadJson(c / "booster_options.json");
             // As with the sites, index 1 must come back as "booster 1".
             j["boosters"][1]["multiplier"] = 1;
             WriteText(c / "booster_options.json", j.dump());
         },
         {"booster_options.json", "booster 1", "multiplier"}},
        {"booster options missing",
         [](const std::filesystem::path& c) { std::filesystem::remove(c / "booster_options.json"); },
         {"booster_options.json"}},
    };
    for (const Case& c : cases) {
        // The row's position in the table names the folder: content-0, content-1 and so on. This
        // needs `c` to be a reference into the array, and it keeps the copies from colliding.
        auto content = Content(std::string("content-") + std::to_string(&c - cases), c.edit);
        // The order of the redirections matters: stderr first takes over the captured stream, then
        // stdout is thrown away. What is counted below is therefore stderr alone.
        Result r = Brannock(D() + " --content-dir " + content.string() + " sim --seconds 5 2>&1 >/dev/null");
        EXPECT_EQ(r.code, 2) << c.name << "\n" << r.out;
        EXPECT_EQ(Lines(r.out), 1u) << c.name << "\n" << r.out;
        for (const std::string& part : c.parts)
            EXPECT_NE(r.out.find(part), std::string::npos) << c.name << ": " << part << " in " << r.out;
    }
}

TEST_F(CliTest, VersionAndHelp) {
    // Stderr is dropped here, so the version and the help text must come on stdout to be found.
    Result v = Brannock("--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_NE(v.out.find("brannock"), std::string::npos);
    Result h = Brannock("--help");
    EXPECT_EQ(h.code, 0);
    EXPECT_NE(h.out.find("sim"), std::string::npos);
}

TEST_F(CliTest, FirstStartThenResumedStartAgainstTheRealStore) {
    // The fixed start times put the two runs exactly one hour apart, whatever the real clock says.
    Result first = Brannock(D() + " sim --seconds 120 --start-time 2026-12-22T10:00:00Z --report");
    ASSERT_EQ(first.code, 0) << first.out;
    // The whole of stdout is parsed, so a stray line beside the report would throw here.
    auto a = nlohmann::json::parse(first.out);
    for (const char* k : {"gameTime",
                          "totalMoney",
                          "totalMoneyValue",
                          "totalDiamonds",
                          "earningIndex",
                          "speedIndex",
                          "countIndex",
                          "currentEarningAmount",
                          "currentEarningUpgradePrice",
                          "currentSpeedUpgradePrice",
                          "currentEmployeeCountPrice",
                          "totalEmployeesUnlocked",
                          "currentSpeed",
                          "boostFactor",
                          "permanentEarningFactor",
                          "isSpeedMax",
                          "isEmployeeCountMax",
                          "currentBoosterSpeed",
                          "activeBoosters",
                          "pendingTimeWarp"})
        EXPECT_TRUE(a.contains(k)) << k;
    // A new save has no booster running, so the speed factor is the neutral 1 and the list is
    // empty. The pending time warp is compared as text, not as a number.
    EXPECT_EQ(a["currentBoosterSpeed"], 1);
    EXPECT_EQ(a["activeBoosters"], nlohmann::json::array());
    EXPECT_EQ(a["pendingTimeWarp"], "0");
    // The run need not stop at exactly 120 seconds; 0.05 either way is accepted.
    EXPECT_NEAR(a["gameTime"].get<double>(), 120.0, 0.05);
    EXPECT_GT(a["totalMoneyValue"].get<double>(), 0.0);

    // Listing the store from a separate process shows that the run's values reached the disk.
    Result list = Brannock(D() + " prefs");
    ASSERT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("IsFirstTimeStart\tint\t1"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("TotalMoney\tstring\t"), std::string::npos) << list.out;

    // The second run resumes the money the first one saved on quit, and earns on top.
    Result second = Brannock(D() + " sim --seconds 60 --start-time 2026-12-22T11:00:00Z --report");
    ASSERT_EQ(second.code, 0);
    auto b = nlohmann::json::parse(second.out);
    // Equal amounts pass too, so this shows that the saved money was not lost, not how much the
    // second run earned.
    EXPECT_GE(b["totalMoneyValue"].get<double>(), a["totalMoneyValue"].get<double>());

    Result get = Brannock(D() + " prefs get IsFirstTimeStart");
    EXPECT_EQ(get.code, 0);
    // `get` prints the bare value and a newline, without the key and type that the listing shows.
    EXPECT_EQ(get.out, "1\n");
    EXPECT_EQ(Brannock(D() + " prefs get NoSuchKey").code, 1);
}

TEST_F(CliTest, SameSeedSameEnd) {
    // Seed and start time are both fixed, so neither chance nor the clock should make the two
    // reports differ.
    std::string args =
        " sim --seconds 300 --policy random --seed 7 --start-time 2026-12-22T10:00:00Z --report";
    // Each run needs its own data folder; in a shared one the second would resume the first one's
    // save and end elsewhere.
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    Result a = Brannock("--data-dir " + (dir / "a").string() + args);
    Result b = Brannock("--data-dir " + (dir / "b").string() + args);
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    // The reports are compared as text, so even a change in number formatting or field order
    // between the runs would fail.
    EXPECT_EQ(a.out, b.out);
}

}  // namespace
