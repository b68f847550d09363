// The `brannock` command as a player or a script runs it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/common/TempDir.h"

namespace {

struct Result {
    int code;
    std::string out;
};

// Runs brannock with arguments; stderr is folded into the output when `withStderr`.
Result Brannock(const std::string& args, bool withStderr = false) {
    std::string cmd = std::string(BRANNOCK_BINARY) + " " + args + (withStderr ? " 2>&1" : " 2>/dev/null");
    FILE* p = popen(cmd.c_str(), "r");
    std::string out;
    std::array<char, 4096> buf;
    while (size_t n = fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    int status = pclose(p);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class CliTest : public ::testing::Test {
  protected:
    void SetUp() override {
        dir = testutil::MakeTempDir("cli");
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    std::string D() const { return "--data-dir " + dir.string(); }
    std::filesystem::path dir;
};

TEST_F(CliTest, BadOptionsGiveOneLineAndCodeTwo) {
    const char* cases[] = {
        "bogus",
        "sim --seconds -5",
        "sim --dt 0",
        "sim --dt -1",
        "sim --policy lazy",
        "sim --start-time yesterday",
        "sim --pause-at 10",
        "sim --svg /nonexistent-dir/x.svg",
        "play --window 12",
    };
    for (const char* c : cases) {
        Result r = Brannock(D() + " " + c, true);
        EXPECT_EQ(r.code, 2) << c << "\n" << r.out;
        EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << c << "\n" << r.out;
    }
}

TEST_F(CliTest, BrokenContentStopsTheLoadWithCodeTwoAndNamesTheField) {
    auto content = dir / "content";
    std::filesystem::copy(std::filesystem::path(BRANNOCK_SOURCE_DIR) / "scenes" / "content", content);
    auto island = content / "island.json";
    auto j = nlohmann::json::parse(std::ifstream(island));
    j["sites"][5]["upperWall"]["entryPath"] = nlohmann::json::array();
    std::ofstream(island) << j.dump();
    Result r = Brannock(D() + " --content-dir " + content.string() + " sim --seconds 5", true);
    EXPECT_EQ(r.code, 2);
    EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1) << r.out;
    for (const char* part : {"island.json", "site 5", "upperWall", "entryPath"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << " in " << r.out;
}

TEST_F(CliTest, VersionAndHelp) {
    Result v = Brannock("--version");
    EXPECT_EQ(v.code, 0);
    EXPECT_NE(v.out.find("brannock"), std::string::npos);
    Result h = Brannock("--help");
    EXPECT_EQ(h.code, 0);
    EXPECT_NE(h.out.find("sim"), std::string::npos);
}

TEST_F(CliTest, FirstStartThenResumedStartAgainstTheRealStore) {
    Result first = Brannock(D() + " sim --seconds 120 --start-time 2026-12-22T10:00:00Z --report");
    ASSERT_EQ(first.code, 0) << first.out;
    auto a = nlohmann::json::parse(first.out);
    for (const char* k :
         {"gameTime", "totalMoney", "totalMoneyValue", "totalDiamonds", "earningIndex", "speedIndex",
          "countIndex", "currentEarningAmount", "currentEarningUpgradePrice", "currentSpeedUpgradePrice",
          "currentEmployeeCountPrice", "totalEmployeesUnlocked", "currentSpeed", "boostFactor",
          "permanentEarningFactor", "isSpeedMax", "isEmployeeCountMax"})
        EXPECT_TRUE(a.contains(k)) << k;
    EXPECT_NEAR(a["gameTime"].get<double>(), 120.0, 0.05);
    EXPECT_GT(a["totalMoneyValue"].get<double>(), 0.0);

    Result list = Brannock(D() + " prefs");
    ASSERT_EQ(list.code, 0);
    EXPECT_NE(list.out.find("IsFirstTimeStart\tint\t1"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("TotalMoney\tstring\t"), std::string::npos) << list.out;

    // The second run resumes the money the first one saved on quit, and earns on top.
    Result second = Brannock(D() + " sim --seconds 60 --start-time 2026-12-22T11:00:00Z --report");
    ASSERT_EQ(second.code, 0);
    auto b = nlohmann::json::parse(second.out);
    EXPECT_GE(b["totalMoneyValue"].get<double>(), a["totalMoneyValue"].get<double>());

    Result get = Brannock(D() + " prefs get IsFirstTimeStart");
    EXPECT_EQ(get.code, 0);
    EXPECT_EQ(get.out, "1\n");
    EXPECT_EQ(Brannock(D() + " prefs get NoSuchKey").code, 1);
}

TEST_F(CliTest, SameSeedSameEnd) {
    std::string args =
        " sim --seconds 300 --policy random --seed 7 --start-time 2026-12-22T10:00:00Z --report";
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    Result a = Brannock("--data-dir " + (dir / "a").string() + args);
    Result b = Brannock("--data-dir " + (dir / "b").string() + args);
    ASSERT_EQ(a.code, 0);
    ASSERT_EQ(b.code, 0);
    EXPECT_EQ(a.out, b.out);
}

}  // namespace
