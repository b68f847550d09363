// The authored rewarded videos and timed offers, and what a broken rewards file says.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>

#include "engine/Engine.h"
#include "scenes/Content.h"
#include "scenes/GameScenes.h"
#include "scenes/RewardsData.h"
#include "tests/common/TempDir.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;
using Ads_Integration::RewardType;

// Checks the authored rewards file as it stands, then damages parsed copies of it one fault at a
// time and expects the parser to refuse each with a single line naming the file and the place. The
// last test sends a damaged copy through the content override folder and expects the same kind of
// line from the content check. The fault cases start from the real file, so editing that file can
// change the messages expected here.
constexpr const char* kFile = "rewards.json";

// Reads from the source tree, not from a copy. A file that cannot be opened gives an empty string,
// which the JSON parser then rejects with an exception.
std::string RealText() {
    std::ifstream in(BRANNOCK_SOURCE_DIR "/scenes/content/rewards.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(RewardsContent, TheAuthoredFileOffersAtLeastThreeVideoOffersAndListsTheDoubler) {
    // The last argument lists object names the scene already uses, which offers and their labels
    // may not take.
    const scenes::RewardsData data = scenes::ParseRewards(RealText(), kFile, {"GamePlayCanvas"});
    ASSERT_GE(data.offers.size(), 3u);
    for (const auto& o : data.offers) {
        SCOPED_TRACE(o.name);
        // The doubler has a button of its own, and the parser refuses it as an offer.
        EXPECT_NE(o.reward, RewardType::PermanentEarning);
        EXPECT_FALSE(o.picture.sprite.empty());
        EXPECT_FALSE(o.caption.empty());
        EXPECT_EQ(o.timeToFillAmount, 15.0f);
    }
    EXPECT_GE(data.inLoop.size(), 3u);
    // Listed, the doubler is offered with the remote value at its default.
    EXPECT_NE(std::find(data.videoList.begin(), data.videoList.end(), scenes::kPermanentEarningButton),
              data.videoList.end());
}

// One fault: apply edits the parsed document in place, and message is only a part of the expected
// line, so a case can leave out the offer's name.
struct Breakage {
    const char* what;
    std::function<void(json&)> apply;
    const char* message;  // what the one line carries after the file name
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Breakage. Without it a failing case would be printed as raw bytes.
void PrintTo(const Breakage& b, std::ostream* os) {
    *os << b.what;
}

class BrokenRewardsTest : public testing::TestWithParam<Breakage> {};

TEST_P(BrokenRewardsTest, NamesTheFileTheOfferAndTheFault) {
    // Parsed anew for each case, so one fault cannot leak into the next.
    json doc = json::parse(RealText());
    GetParam().apply(doc);
    try {
        // Two of these names are there for the collision cases: an offer called BonusOffers
        // clashes directly, and one called LevelUp clashes through its label, whose name is the
        // offer's with Title added.
        scenes::ParseRewards(doc.dump(), kFile, {"GamePlayCanvas", "BonusOffers", "LevelUpTitle"});
        FAIL() << "accepted rewards with " << GetParam().what;
    } catch (const scenes::ContentError& e) {
        const std::string message = e.what();
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix.
        EXPECT_EQ(message.rfind("rewards.json: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

// The expected texts depend on the authored file having exactly three offers, three inLoop entries
// and three videoList entries. An appended entry then lands at index 3, and offer 3 is the first
// that does not exist, as the valid ones are 0 to 2. The order of the offers matters too:
// GemChestOffer is the first and GemPouchOffer the second. Adding to the file means updating these
// cases.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenRewardsTest,
    testing::Values(
        Breakage{"no offers", [](json& d) { d["offers"] = json::array(); }, "field offers: empty"},
        Breakage{"nothing to pick from", [](json& d) { d["inLoop"] = json::array(); }, "field inLoop: empty"},
        Breakage{"an index past the offers", [](json& d) { d["inLoop"].push_back(3); },
                 "field inLoop[3]: offer 3 does not exist (there are 3)"},
        Breakage{"a negative index", [](json& d) { d["inLoop"][0] = -1; },
                 "field inLoop[0]: expected an integer"},
        Breakage{"the doubler as an offer", [](json& d) { d["offers"][1]["reward"] = "PermanentEarning"; },
                 "offer \"GemPouchOffer\", field reward: the earning doubler has its own button"},
        Breakage{"the level-up bonus as an offer",
                 [](json& d) { d["offers"][0]["reward"] = "LevelUpX5Bonus"; },
                 "field reward: the level-up bonus is paid through the level-up panel"},
        Breakage{"an unknown reward", [](json& d) { d["offers"][0]["reward"] = "Gold"; },
                 "field reward: \"Gold\" is no reward"},
        Breakage{"two offers of one name", [](json& d) { d["offers"][1]["name"] = d["offers"][0]["name"]; },
                 "the name \"GemChestOffer\" is used twice"},
        Breakage{"an offer named like a scene object",
                 [](json& d) { d["offers"][2]["name"] = "BonusOffers"; },
                 "the name \"BonusOffers\" is already used by an object of the scene"},
        Breakage{"an offer's label named like a scene object",
                 [](json& d) { d["offers"][2]["name"] = "LevelUp"; },
                 "the name \"LevelUpTitle\" is already used by an object of the scene"},
        Breakage{"an empty caption", [](json& d) { d["offers"][0]["caption"] = ""; }, "field caption: empty"},
        Breakage{"a fill of no time", [](json& d) { d["offers"][0]["timeToFillAmount"] = 0; },
                 "field timeToFillAmount"},
        Breakage{"an unknown key", [](json& d) { d["offers"][0]["colour"] = "red"; },
                 "field colour: unknown field"},
        Breakage{"a list entry that is no video button",
                 [](json& d) { d["videoList"].push_back("ShopPanel"); },
                 "field videoList[3]: \"ShopPanel\" is no rewarded-video button"},
        Breakage{"a button listed twice", [](json& d) { d["videoList"].push_back("VideoGemsButton"); },
                 "\"VideoGemsButton\" is listed twice"}));

// A broken file stops the gameplay scene from loading, with the same one line.
TEST(RewardsContent, ABrokenFileStopsTheSceneWithOneLine) {
    testutil::TempDir dir("rewards-content");
    // The whole folder is copied so that the rewards file is the only content that differs from
    // the real one.
    for (auto& f : fs::directory_iterator(BRANNOCK_SOURCE_DIR "/scenes/content"))
        fs::copy_file(f.path(), dir / f.path().filename().string());
    json doc = json::parse(RealText());
    // Becomes the array [0, 7]: index 0 is a valid offer, so the fault is reported for inLoop[1].
    doc["inLoop"] = {0, 7};
    // The temporary stream is closed at the end of this statement, so the text is on disk before
    // the content is checked.
    std::ofstream(dir / kFile, std::ios::trunc) << doc.dump();
    content::SetOverrideDir(dir.path());
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    try {
        scenes::CheckContent(eng);
        // Records the failure without returning, unlike FAIL(), so that the override below is
        // still cleared.
        ADD_FAILURE() << "accepted an offer that is not there";
    } catch (const scenes::ContentError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "rewards.json: field inLoop[1]: offer 7 does not exist (there are 3)");
    }
    // The override outlives the engine and this test, so it is cleared here for the tests that run
    // later in the same process.
    content::SetOverrideDir({});
}

}  // namespace
