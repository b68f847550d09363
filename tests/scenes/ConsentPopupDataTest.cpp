// The consent popup's content: resource paths and their files, the authored popup and pictures, and every
// fault named by file, place and field.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>

#include "scenes/ConsentPopupData.h"

namespace {

using nlohmann::json;
using scenes::ContentError;

// Reads the content straight from the source tree. A file that cannot be opened gives an empty
// string and no error here, so the failure shows up later, in the parser.
std::string Authored(const std::string& file) {
    std::ifstream in(BRANNOCK_SOURCE_DIR "/scenes/content/" + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Slashes become dots and .json is added, so a/b-c/d_e/F9 gives a.b-c.d_e.F9.json. The result is a
// flat file name, and a path that could climb out of the folder, leave a segment empty or clash
// with another path gives nullopt.
TEST(ConsentPopupData, AResourcePathNamesOneFileInsideTheContentFolder) {
    const struct {
        const char* path;
        std::optional<std::string> file;
    } cases[] = {
        {"GDPR/GDPRCanvas", "GDPR.GDPRCanvas.json"},
        {"GDPR/btn_gdpr_ok", "GDPR.btn_gdpr_ok.json"},
        {"a/b-c/d_e/F9", "a.b-c.d_e.F9.json"},
        {"single", "single.json"},
        {"", std::nullopt},
        {"../GDPR/GDPRCanvas", std::nullopt},
        {"GDPR/../ui_loading", std::nullopt},
        {"/GDPR/GDPRCanvas", std::nullopt},
        {"GDPR/", std::nullopt},
        {"GDPR//GDPRCanvas", std::nullopt},
        {"GDPR/a.b", std::nullopt},  // would share a file with "GDPR/a/b"
        {"GDPR\\GDPRCanvas", std::nullopt},
        {"GDPR/GDPR Canvas", std::nullopt},
        {"a/b/c/d/e/f/g/h/i", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(scenes::ResourceFileName(c.path), c.file) << c.path;
    // The characters are valid here, so it is the length alone that gets the path refused.
    EXPECT_EQ(scenes::ResourceFileName(std::string(200, 'a')), std::nullopt);
}

TEST(ConsentPopupData, TheAuthoredPopupStartsGreyAboveEverythingWithItsControlsOnTheScreen) {
    const scenes::ConsentPopupData p =
        scenes::ParseConsentPopup(Authored("GDPR.GDPRCanvas.json"), "GDPR.GDPRCanvas.json");
    EXPECT_EQ(p.sortOrder, scenes::kMaxSortOrder);
    EXPECT_LT(p.panelSize.x, 1125.0f) << "it fits the 1080-wide screen";
    // The popup opens with the grey accept picture. The two picture files checked below hold the
    // normal and the grey sprite under separate resource names.
    EXPECT_EQ(p.accept.picture.sprite, "gdpr_ok_grey");
    // The consent text has to name both purposes; a rewrite of the body that drops one of these
    // words fails here.
    EXPECT_NE(p.body.text.find("analytics"), std::string::npos);
    EXPECT_NE(p.body.text.find("attribution"), std::string::npos);
    EXPECT_EQ(scenes::ParsePicture(Authored("GDPR.btn_gdpr_ok.json"), "GDPR.btn_gdpr_ok.json").sprite,
              "gdpr_ok");
    EXPECT_EQ(
        scenes::ParsePicture(Authored("GDPR.btn_gdpr_ok_grey.json"), "GDPR.btn_gdpr_ok_grey.json").sprite,
        "gdpr_ok_grey");
}

// Each row breaks the authored popup in one place and gives the start of the message that must
// result, so the popup file has to stay valid for the rows to test what they name.
TEST(ConsentPopupData, EveryFaultIsOneLineNamingTheFileThePlaceAndTheField) {
    const std::string file = "GDPR.GDPRCanvas.json";
    const struct {
        const char* name;
        std::function<void(json&)> edit;
        const char* message;
    } cases[] = {
        {"unknown key", [](json& j) { j["colour"] = 1; },
         "GDPR.GDPRCanvas.json: field colour: unknown field"},
        {"no accept button", [](json& j) { j.erase("accept"); },
         "GDPR.GDPRCanvas.json: field accept: missing"},
        {"sort order beyond the limit", [](json& j) { j["sortOrder"] = 5000; },
         "GDPR.GDPRCanvas.json: field sortOrder: expected an integer from -1000 to 1000"},
        {"a panel without width",
         [](json& j) {
             // The braces become a JSON array of two numbers. A width of 0 is refused although the
             // height is fine, because each extent is checked.
             j["panel"]["size"] = {0, 100};
         },
         "GDPR.GDPRCanvas.json: panel, field size: every extent must be above 0"},
        {"an empty title", [](json& j) { j["title"]["text"] = ""; },
         "GDPR.GDPRCanvas.json: title, field text: empty name"},
        {"a font size of nothing", [](json& j) { j["body"]["fontSize"] = 0; },
         "GDPR.GDPRCanvas.json: body, field fontSize: must be above 0"},
        {"an alignment it does not know", [](json& j) { j["body"]["align"] = "middle"; },
         "GDPR.GDPRCanvas.json: body, field align: expected left, center or right, found \"middle\""},
        {"a switch label's unknown key", [](json& j) { j["confirm"]["label"]["bold"] = true; },
         "GDPR.GDPRCanvas.json: confirm, section label, field bold: unknown field"},
        {"a picture without a sprite", [](json& j) { j["accept"]["picture"].erase("sprite"); },
         "GDPR.GDPRCanvas.json: accept, section picture, field sprite: missing"},
        {"a colour out of range",
         [](json& j) {
             // The fourth component is 2, above the upper bound of 1; the other three are in
             // range.
             j["backdrop"] = {0, 0, 0, 2};
         },
         "GDPR.GDPRCanvas.json: field backdrop: expected an array of 4 numbers from 0 to 1"},
        {"a position beyond the limit",
         [](json& j) {
             j["privacyLink"]["pos"] = {0, 1e9};
         },
         "GDPR.GDPRCanvas.json: privacyLink, field pos: expected numbers from -10000 to 10000 reference "
         "units"},
        {"the accept button off the screen",
         [](json& j) {
             // A position of 1000 is far inside the 10000 limit on coordinates, so it takes the
             // separate check against the screen to refuse it.
             j["accept"]["pos"] = {0, 1000};
         },
         "GDPR.GDPRCanvas.json: accept: lies partly off the 1080 x 1920 screen, where a player cannot reach "
         "it"},
        {"a switch off the screen",
         [](json& j) {
             j["consent"]["pos"] = {600, 0};
         },
         "GDPR.GDPRCanvas.json: consent: lies partly off the 1080 x 1920 screen"},
        {"not an object", [](json& j) { j = json::array(); },
         "GDPR.GDPRCanvas.json: expected an object, found array"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Parsed afresh for each row, so that one edit does not carry over into the next.
        json j = json::parse(Authored(file));
        c.edit(j);
        try {
            scenes::ParseConsentPopup(j.dump(), file);
            // Records the failure and goes on, so one wrongly accepted row does not hide the rows
            // after it.
            ADD_FAILURE() << "accepted";
        } catch (const ContentError& e) {
            // Searching backwards from position 0 can match at the very start and nowhere else,
            // which makes this a prefix test. The message may go on after the expected part, for
            // example with the value that was found.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
    // The picture parser gets literal texts instead of edits, since the last row is cut off and
    // could not be produced by dumping a JSON value.
    const struct {
        const char* text;
        const char* message;
    } pictures[] = {
        {R"({"sprite": ""})", "p.json: field sprite: empty name"},
        {R"({"sprite": "ok", "size": 3})", "p.json: field size: unknown field"},
        {R"({"color": [1, 1, 1, 1]})", "p.json: field sprite: missing"},
        {R"({"sprite": "ok", "color": [1, 1]})", "p.json: field color: expected an array of 4 numbers"},
        {R"({"sprite": "ok",)", "p.json: not valid JSON"},
    };
    for (const auto& c : pictures) {
        try {
            scenes::ParsePicture(c.text, "p.json");
            ADD_FAILURE() << c.text << " accepted";
        } catch (const ContentError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

}  // namespace
