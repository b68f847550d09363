// Headless runs give the same results, bit for bit, as the goldens written from an earlier build: the
// timeline CSV, the milestones, the report, the plot and the summary of a few fixed runs. A faster game must
// not be a different game; a change that is meant to alter play rewrites the goldens on purpose:
//   BRANNOCK_WRITE_GOLDEN=1 build/test_app --gtest_filter='Runs/SimResults*'
// with BRANNOCK_GOLDEN_FROM=<path of a brannock binary> to write them from another build, e.g. the one before
// a change that must not alter play.
// An edit of the island or of any other content file changes play too: rewrite the goldens once it is in,
// and read the diff of tests/app/golden to see which runs and which worlds it moved.
// The CSV rows and the milestones are digested per world, so that a change to one world's island shows as
// that world's lines alone.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <nlohmann/json.hpp>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"
#include "tests/common/Shell.h"
#include "tests/common/TempDir.h"

namespace {

struct Case {
    const char* name;  // the golden file's name, and the test's
    const char* args;  // after `sim --start-time … --report --csv … --svg … --summary`
    int gems;          // gems in the save before the run (0: a fresh save)
};

const Case kCases[] = {
    {"FirstWorldGreedy", "--policy greedy --worlds 1 --seconds 7200", 0},
    {"RestartsBoostersVideosGemsTwoWorlds",
     "--policy greedy --restart-every 500 --away 3000 --buy-boosters --watch-videos --claim-gems --worlds 2 "
     "--seconds 5000",
     200},
    {"RandomPlayer", "--policy random --seed 7 --seconds 900", 0},
    {"LongGreedy", "--policy greedy --seconds 7200", 0},
    {"GreedyHourRestarts", "--policy greedy --restart-every 600 --away 60 --seconds 3600", 0},
};

void PrintTo(const Case& c, std::ostream* os) {
    *os << c.name;
}

std::string ReadAll(const std::filesystem::path& f) {
    std::ifstream in(f, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// 64-bit FNV-1a: enough to tell two outputs apart, and short enough to read in a diff.
std::string Digest(const std::string& text) {
    uint64_t h = 14695981039346656037ull;
    for (unsigned char c : text) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

// One line per part: "<part> <count> <digest>", in a fixed order, so that the golden reads as a list of what
// a run produced.
using Parts = std::map<std::string, std::string>;

void Put(Parts& parts, const std::string& part, size_t count, const std::string& text) {
    parts[part] = std::to_string(count) + " " + Digest(text);
}

Parts Digests(const std::string& csv, const nlohmann::json& report, const std::string& svg,
              const std::string& summary) {
    Parts parts;
    // The CSV's rows by their world column (the last one).
    std::istringstream rows(csv);
    std::string line, header;
    std::getline(rows, header);
    Put(parts, "csv header", 1, header);
    std::map<int, std::pair<size_t, std::string>> byWorld;
    while (std::getline(rows, line)) {
        const int world = std::atoi(line.c_str() + line.rfind(',') + 1);
        ++byWorld[world].first;
        byWorld[world].second += line + "\n";
    }
    for (auto& [world, w] : byWorld) Put(parts, "csv world " + std::to_string(world), w.first, w.second);

    // The milestones by the world they happened in: a world starts at its "world N started".
    std::map<int, std::pair<size_t, std::string>> milestones;
    const std::regex started("world ([0-9]+) started");
    int world = 1;
    for (const nlohmann::json& m : report.at("milestones")) {
        const std::string event = m.at("event").get<std::string>();
        std::smatch match;
        if (std::regex_match(event, match, started)) world = std::stoi(match[1]);
        ++milestones[world].first;
        milestones[world].second += m.dump() + "\n";
    }
    for (auto& [w, m] : milestones) Put(parts, "milestones world " + std::to_string(w), m.first, m.second);

    Put(parts, "report", report.size(), report.dump());
    Put(parts, "svg", 1, svg);
    Put(parts, "summary", 1, summary);
    return parts;
}

std::string Format(const Parts& parts) {
    std::string out;
    for (auto& [part, value] : parts) out += part + ": " + value + "\n";
    return out;
}

Parts ParseGolden(const std::string& text) {
    Parts parts;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        const size_t colon = line.find(": ");
        if (line.empty() || line[0] == '#' || colon == std::string::npos) continue;
        parts[line.substr(0, colon)] = line.substr(colon + 2);
    }
    return parts;
}

class SimResults : public ::testing::TestWithParam<Case> {};

TEST_P(SimResults, MatchTheGolden) {
    const Case& c = GetParam();
    testutil::TempDir dir("simresults");
    if (c.gems > 0) {
        auto prefs = engine::PlayerPrefs::Open(dir / "data");
        prefs->SetInt("TotalDiamonds", c.gems);
        ASSERT_TRUE(prefs->Save());
    }
    const std::string args = "sim --start-time 2026-12-22T10:00:00Z --report --summary --csv " +
                             (dir / "t.csv").string() + " --svg " + (dir / "t.svg").string() + " " + c.args;
    const bool write = std::getenv("BRANNOCK_WRITE_GOLDEN") != nullptr;
    const char* from = std::getenv("BRANNOCK_GOLDEN_FROM");
    const std::string binary = write && from ? from : BRANNOCK_BINARY;
    const std::string cmd = binary + " --data-dir " + (dir / "data").string() + " " + args + " 2>" +
                            (dir / "summary.txt").string();
    const testutil::ShellResult run = testutil::RunShell(cmd);
    ASSERT_EQ(run.code, 0) << cmd;
    const nlohmann::json report = nlohmann::json::parse(run.out, nullptr, false);
    ASSERT_FALSE(report.is_discarded()) << run.out;
    const Parts got =
        Digests(ReadAll(dir / "t.csv"), report, ReadAll(dir / "t.svg"), ReadAll(dir / "summary.txt"));

    const std::filesystem::path golden =
        std::filesystem::path(BRANNOCK_SOURCE_DIR) / "tests/app/golden" / (std::string(c.name) + ".txt");
    if (write) {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream out(golden, std::ios::trunc);
        out << "# brannock " << c.args << "\n# part: count digest\n" << Format(got);
        ASSERT_TRUE(out.good()) << golden;
        return;
    }
    const Parts want = ParseGolden(ReadAll(golden));
    ASSERT_FALSE(want.empty()) << "no golden at " << golden << "; BRANNOCK_WRITE_GOLDEN=1 writes it";
    std::string differ;
    for (auto& [part, value] : want) {
        auto it = got.find(part);
        if (it == got.end())
            differ += "  " + part + ": missing (golden " + value + ")\n";
        else if (it->second != value)
            differ += "  " + part + ": " + it->second + " (golden " + value + ")\n";
    }
    for (auto& [part, value] : got)
        if (!want.count(part)) differ += "  " + part + ": " + value + " (not in the golden)\n";
    EXPECT_TRUE(differ.empty()) << "brannock " << c.args << " differs from " << golden << " in:\n" << differ;
}

INSTANTIATE_TEST_SUITE_P(Runs, SimResults, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
