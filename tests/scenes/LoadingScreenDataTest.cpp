// The loading screen's content file: the authored one, and every fault named by file, place and field.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "scenes/LoadingScreenData.h"

namespace {

using nlohmann::json;
using scenes::ContentError;
using scenes::ParseLoadingScreen;

// Checks ParseLoadingScreen, which turns JSON text and a file label into a LoadingScreenData or
// throws ContentError. Authored reads the content file from the source tree afresh on each call;
// its text is both the input that must parse and the base that the fault cases edit. The authored
// file therefore has to stay free of faults, or a case may report something other than its own
// edit. A file that can't be opened gives empty text here, so the trouble only shows once that
// text is parsed.
std::string Authored() {
    std::ifstream in(BRANNOCK_SOURCE_DIR "/scenes/content/ui_loading.json");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LoadingScreenData, TheAuthoredScreenShowsTheNameAndThreeDotsAboveTheGameplayScreen) {
    const scenes::LoadingScreenData screen = ParseLoadingScreen(Authored(), "ui_loading.json");
    EXPECT_EQ(screen.title.text, "Brannock");
    EXPECT_EQ(screen.dots.count, 3);
    EXPECT_FLOAT_EQ(screen.dots.timeToBlink, 0.5f);
    EXPECT_GT(screen.sortOrder, 0) << "the gameplay screen's canvas draws at 0";
    EXPECT_FLOAT_EQ(screen.background.a, 1.0f) << "nothing of the scene below shows through";
}

TEST(LoadingScreenData, LeftOutValuesReadAsTheDefaults) {
    // The five values checked below are the ones left out here. The background and the title's
    // size have to be given, since the fault table expects each to be reported as missing.
    const scenes::LoadingScreenData screen = ParseLoadingScreen(
        R"({"background": [0, 0, 0, 1], "title": {"text": "B", "pos": [540, 800], "size": [100, 50]},
            "dots": {"count": 2, "pos": [540, 1000]}})",
        "ui_loading.json");
    EXPECT_EQ(screen.sortOrder, 100);
    EXPECT_FLOAT_EQ(screen.title.fontSize, 48.0f);
    EXPECT_FLOAT_EQ(screen.dots.size, 30.0f);
    EXPECT_FLOAT_EQ(screen.dots.spacing, 60.0f);
    EXPECT_FLOAT_EQ(screen.dots.timeToBlink, 0.5f);
}

TEST(LoadingScreenData, EveryFaultIsOneLineNamingTheFileThePlaceAndTheField) {
    // Each edit changes a good document in place, and the message is the whole expected text, so
    // rewording an error in the parser means changing its row here. The two timeToBlink rows
    // differ on purpose: 0 breaks the rule of being above 0, while 60 breaks the upper limit of
    // 10.
    const struct {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    } cases[] = {
        {"unknown key", [](json& j) { j["colour"] = 1; }, "ui_loading.json: field colour: unknown field"},
        {"no background", [](json& j) { j.erase("background"); },
         "ui_loading.json: field background: missing"},
        {"background out of range",
         [](json& j) {
             // The count of four is right, so only the 2 is at fault. Plain numbers in braces
             // become a JSON array.
             j["background"] = {0, 0, 2, 1};
         },
         "ui_loading.json: field background: expected an array of 4 numbers from 0 to 1"},
        {"sort order beyond the limit", [](json& j) { j["sortOrder"] = 5000; },
         "ui_loading.json: field sortOrder: expected an integer from -1000 to 1000"},
        {"no name", [](json& j) { j["title"]["text"] = ""; },
         "ui_loading.json: title, field text: empty name"},
        {"title without size", [](json& j) { j["title"].erase("size"); },
         "ui_loading.json: title, field size: missing"},
        {"flat title",
         [](json& j) {
             // One zero extent is enough to fail, even with a good width of 960.
             j["title"]["size"] = {960, 0};
         },
         "ui_loading.json: title, field size: every extent must be above 0"},
        {"font of size 0", [](json& j) { j["title"]["fontSize"] = 0; },
         "ui_loading.json: title, field fontSize: must be above 0"},
        {"title far off",
         [](json& j) {
             // The x of 540 is within the limits, so the message quotes the y, written as 1e+09.
             j["title"]["pos"] = {540, 1e9};
         },
         "ui_loading.json: title, field pos: expected numbers from -10000 to 10000 reference units, found "
         "1e+09"},
        {"no dots", [](json& j) { j["dots"]["count"] = 0; },
         "ui_loading.json: dots, field count: expected an integer from 1 to 12"},
        {"a fraction of a dot", [](json& j) { j["dots"]["count"] = 2.5; },
         "ui_loading.json: dots, field count: expected an integer, found number"},
        {"dots that never blink", [](json& j) { j["dots"]["timeToBlink"] = 0; },
         "ui_loading.json: dots, field timeToBlink: must be above 0 seconds"},
        {"dots that blink once a minute", [](json& j) { j["dots"]["timeToBlink"] = 60; },
         "ui_loading.json: dots, field timeToBlink: expected a number from 0 to 10"},
        {"dots as a list", [](json& j) { j["dots"] = json::array(); },
         "ui_loading.json: dots: expected an object, found array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed anew for each case, so one edit never carries over into the next.
        json j = json::parse(Authored());
        c.edit(j);
        try {
            ParseLoadingScreen(j.dump(), "ui_loading.json");
            // Reached only when no exception was thrown. The failure isn't fatal, so the remaining
            // cases still run.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()), c.message);
        }
    }
    // Text cut off after a key isn't JSON at all, and it too must come out as ContentError, not as
    // the JSON library's own exception. Only the type is checked, not the message.
    EXPECT_THROW(ParseLoadingScreen("{\"title\": ", "ui_loading.json"), ContentError);
}

}  // namespace
