// The authored booster and time-warp options, and what a broken options file says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "scenes/BoosterOptionsData.h"
#include "scenes/Content.h"
#include "scenes/GameScenes.h"
#include "tests/common/TempDir.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// The tests read the authored options, hand them to the parser and check either the values that
// come back or the text of the error thrown. The parameterized test parses the real file into
// JSON, applies one fault, turns the document back into text and expects a ContentError about it.
// The last test takes the longer way, through a content folder on disk and CheckContent, with the
// folder override set before the check and cleared at the end.
constexpr const char* kFile = "booster_options.json";

// Reads from the source tree, so the tests see the file as authored. If it cannot be opened the
// result is an empty string, on which json::parse throws.
std::string RealText() {
    std::ifstream in(BRANNOCK_SOURCE_DIR "/scenes/content/booster_options.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(BoosterOptions, TheAuthoredOptionsSellAtLeastThreeBoostersAndTheThreeTimeWarps) {
    // The 3 is the number of booster buttons; the parser refuses a list longer than that. Together
    // with the size check below, this pins the authored list to exactly three.
    const scenes::BoosterOptionsData options = scenes::ParseBoosterOptions(RealText(), kFile, 3);
    ASSERT_GE(options.boosters.size(), 3u);
    for (const auto& o : options.boosters) {
        EXPECT_GE(o.multiplier, 2);
        EXPECT_GT(o.gems, 0) << "a free booster would be bought without end";
    }
    // ASSERT, because the lines below index the list and would read past its end if it were
    // shorter.
    ASSERT_EQ(options.timeWarps.size(), 3u);
    EXPECT_EQ(options.timeWarps[0].minutes, 30);
    EXPECT_EQ(options.timeWarps[1].minutes, 60);
    EXPECT_EQ(options.timeWarps[2].minutes, 120);
}

struct Breakage {
    const char* what;
    std::function<void(json&)> apply;
    const char* message;  // what the one line carries after the file name
};

// GoogleTest finds this overload by argument lookup and uses it to print the parameter; without it
// a failing case would show the raw bytes of the struct.
void PrintTo(const Breakage& b, std::ostream* os) {
    *os << b.what;
}

class BrokenOptionsTest : public testing::TestWithParam<Breakage> {};

TEST_P(BrokenOptionsTest, NamesTheFileTheOptionAndTheFault) {
    // Each case parses its own copy, so one fault never carries over into the next.
    json doc = json::parse(RealText());
    GetParam().apply(doc);
    try {
        scenes::ParseBoosterOptions(doc.dump(), kFile, 3);
        FAIL() << "accepted options with " << GetParam().what;
    } catch (const scenes::ContentError& e) {
        const std::string message = e.what();
        // rfind with position 0 matches only at the start, so this is a prefix test.
        EXPECT_EQ(message.rfind("booster_options.json: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// Each entry holds one fault and a piece of the expected message, matched as a substring. The
// numeric faults sit just outside a limit where there is one: 101 against a highest multiplier of
// 100, 1441 against 1440 minutes. Options are counted from 0 in the messages, so a fault in
// boosters[1] reads "booster 1".
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenOptionsTest,
    testing::Values(
        Breakage{"a multiplier of 1", [](json& d) { d["boosters"][1]["multiplier"] = 1; },
                 "booster 1, field multiplier: expected an integer from 2 to 100"},
        Breakage{"a multiplier past the highest", [](json& d) { d["boosters"][0]["multiplier"] = 101; },
                 "booster 0, field multiplier"},
        Breakage{"no minutes", [](json& d) { d["boosters"][2].erase("minutes"); },
                 "booster 2, field minutes: missing"},
        Breakage{"a duration past a day", [](json& d) { d["boosters"][0]["minutes"] = 1441; },
                 "field minutes: expected an integer from 1 to 1440"},
        Breakage{"a negative price", [](json& d) { d["timeWarps"][1]["gems"] = -1; },
                 "time warp 1, field gems"},
        Breakage{"a fractional price", [](json& d) { d["boosters"][0]["gems"] = 1.5; },
                 "expected an integer, found number"},
        Breakage{"an icon without a size", [](json& d) { d["boosters"][0]["icon"].erase("size"); },
                 "booster 0, field icon.size: missing"},
        Breakage{"an empty sprite", [](json& d) { d["boosters"][1]["headerIcon"]["sprite"] = ""; },
                 "field headerIcon.sprite: empty name"},
        Breakage{"an unknown key", [](json& d) { d["boosters"][0]["colour"] = "red"; },
                 "booster 0, field colour: unknown field"},
        Breakage{"one option too many for the buttons",
                 [](json& d) { d["boosters"].push_back(d["boosters"][0]); },
                 "field boosters: 4 options, but the main screen has 3 booster buttons"},
        Breakage{"the time warps out of order",
                 [](json& d) { std::swap(d["timeWarps"][0], d["timeWarps"][1]); },
                 "time warp 0, field minutes: must be 30"},
        Breakage{"a missing time warp", [](json& d) { d["timeWarps"].erase(2); },
                 "field timeWarps: 2 options, but the shop has 3 time-warp buttons"},
        Breakage{"no time warps at all", [](json& d) { d.erase("timeWarps"); }, "field timeWarps: missing"}));

// A broken file stops the gameplay scene from loading, with the same one line.
TEST(BoosterOptions, ABrokenFileStopsTheSceneWithOneLine) {
    // The whole content folder is copied, so the options file is the only thing wrong with it and
    // the authored files stay untouched.
    testutil::TempDir dir("booster-options");
    for (auto& f : fs::directory_iterator(BRANNOCK_SOURCE_DIR "/scenes/content"))
        fs::copy_file(f.path(), dir / f.path().filename().string());
    json doc = json::parse(RealText());
    doc["boosters"][0]["multiplier"] = 0;
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // CheckContent reads it.
    std::ofstream(dir / kFile, std::ios::trunc) << doc.dump();
    content::SetOverrideDir(dir.path());
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    try {
        scenes::CheckContent(eng);
        ADD_FAILURE() << "accepted a booster of x0";
    } catch (const scenes::ContentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "booster_options.json: booster 0, field multiplier: expected an integer from 2 to 100");
    }
    // The same engine is checked again with the file gone. A different message is expected, so the
    // result of the first check must not be kept.
    fs::remove(dir / kFile);
    try {
        scenes::CheckContent(eng);
        // ADD_FAILURE lets the test go on, whereas FAIL would return at once and leave the
        // override set.
        ADD_FAILURE() << "loaded without the options file";
    } catch (const scenes::ContentError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("booster_options.json: missing from the content folder", 0), 0u)
            << e.what();
    }
    // The override is not tied to the engine and would outlast this test, while its folder is
    // temporary.
    content::SetOverrideDir({});
}

}  // namespace
