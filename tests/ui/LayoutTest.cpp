// The authored UI layout: every name the game presses is there, and a broken file says what is wrong.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "scenes/Content.h"
#include "scenes/GameScenes.h"
#include "scenes/UiLayoutData.h"
#include "tests/common/TempDir.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

// Each call parses the shipped file again, so a test may change its copy freely without another
// test seeing the change.
json RealLayout() {
    std::ifstream in(BRANNOCK_SOURCE_DIR "/scenes/content/ui_gameplay.json");
    return json::parse(in);
}

// Searches depth first, a widget before its children, and returns a pointer into the given tree,
// so writing through it changes the document itself. The result is null when no widget has the
// name. The cases below dereference it directly, so the widgets they name must exist in the
// shipped layout.
json* FindWidget(json& list, const std::string& name) {
    for (json& w : list) {
        // value() yields an empty string for a widget without a name, where operator[] on this
        // non-const object would add a null "name" to it.
        if (w.value("name", "") == name) return &w;
        if (w.contains("children"))
            if (json* found = FindWidget(w["children"], name)) return found;
    }
    return nullptr;
}

// Loads the real game scene and measures the widgets where the engine puts them, rather than
// reading positions from the file. Half a unit of slack on each side keeps float rounding from
// failing a widget that touches the edge.
TEST(LayoutTest, EveryWidgetFitsTheReferenceScreenAndButtonsAreUnique) {
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    eng.LoadScene(scenes::kGamePlay);
    ASSERT_NE(eng.FindObjectOfType<engine::Canvas>(), nullptr);
    std::set<std::string> names;
    for (engine::Widget* w : eng.FindObjectsOfType<engine::Widget>(true)) {
        const engine::Rect r = w->ScreenRect();
        const std::string& name = w->object().name();
        EXPECT_GE(r.x, -0.5f) << name;
        EXPECT_GE(r.y, -0.5f) << name;
        EXPECT_LE(r.x + r.w, engine::kReferenceWidth + 0.5f) << name;
        EXPECT_LE(r.y + r.h, engine::kReferenceHeight + 0.5f) << name;
        if (dynamic_cast<engine::Button*>(w)) {
            // insert() reports false when the name is already in the set, so the second button of
            // a name fails here. Other widgets do not enter the set.
            EXPECT_TRUE(names.insert(name).second) << name;
        }
    }
    // Keeps the loop from passing merely because it found few buttons or none.
    EXPECT_GE(names.size(), 20u);
}

// One fault and the message it must cause. The three hooks act at successive stages: on the parsed
// JSON, on its text, and on the folder. A hook may be empty, as the test checks each before
// calling it. Faults that a parsed document cannot hold, such as a number beyond a double, belong
// in the text stage.
struct Breakage {
    const char* what;
    std::function<void(json&)> apply;                  // on the real layout
    const char* message;                               // what the one line must carry after the file name
    std::function<void(std::string&)> edit = {};       // then on its text
    std::function<void(const fs::path&)> onDisk = {};  // then on the content folder
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// Breakage. A failing case is then listed by its description instead of its raw bytes.
void PrintTo(const Breakage& b, std::ostream* os) {
    *os << b.what;
}

// A widget nested `levels` deep below a plain top-level widget, as text (the JSON library's own writer
// recurses, so a deep tree is spelt out by hand).
std::string DeepTree(size_t levels) {
    // The closing parts are identical, so they can be appended while the opening ones are, with no
    // reversing. DeepTree(2) nests Deep0, Deep1 and DeepEnd, which makes levels + 1 widgets in one
    // chain.
    std::string open, close;
    for (size_t i = 0; i < levels; ++i) {
        open += "{\"name\":\"Deep" + std::to_string(i) + "\",\"children\":[";
        close += "]}";
    }
    return open + "{\"name\":\"DeepEnd\"}" + close;
}

// The real layout's text with a placeholder widget replaced by `tree`.
void PutTree(std::string& text, const std::string& tree) {
    // Must match dump()'s compact output exactly, without spaces. If the text lacks it, find()
    // returns npos and replace() throws std::out_of_range, so AddPlaceholder has to run before the
    // document is dumped.
    const std::string placeholder = "{\"name\":\"Placeholder\"}";
    text.replace(text.find(placeholder), placeholder.size(), tree);
}

// The name is the sole key, so the widget is dumped as exactly the text PutTree looks for. Another
// key here would break that match.
void AddPlaceholder(json& d) {
    d["widgets"].push_back({{"name", "Placeholder"}});
}

// Gives each case its own copy of the content folder, so a fault can be written to disk while the
// shipped files stay as they are and the rest of the content remains valid.
class BrokenLayoutTest : public testing::TestWithParam<Breakage> {
  protected:
    void SetUp() override {
        for (auto& f : fs::directory_iterator(BRANNOCK_SOURCE_DIR "/scenes/content"))
            fs::copy_file(f.path(), dir / f.path().filename(), fs::copy_options::overwrite_existing);
    }
    // The override is set outside the fixture and would outlast it, leaving later tests pointed at
    // this case's folder.
    void TearDown() override { content::SetOverrideDir({}); }
    testutil::TempDir dir{"ui-layout"};
};

// The stages run in a fixed order. A text edit has to follow dump(), which would otherwise discard
// it, and the folder hook has to follow the write, which would otherwise put the file back. The
// override is set before the scene loads, as loading is what must throw.
TEST_P(BrokenLayoutTest, NamesTheFileTheWidgetAndTheFault) {
    json doc = RealLayout();
    if (GetParam().apply) GetParam().apply(doc);
    std::string text = doc.dump();
    if (GetParam().edit) GetParam().edit(text);
    // The temporary stream closes at the end of this statement, so the text is fully on disk
    // before the folder hook or the loader touches the file.
    std::ofstream(dir / "ui_gameplay.json") << text;
    if (GetParam().onDisk) GetParam().onDisk(dir.path());
    content::SetOverrideDir(dir.path());
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    try {
        eng.LoadScene(scenes::kGamePlay);
        // Reached only when the load did not throw. An exception of another type is not caught
        // below and fails the test too.
        FAIL() << "accepted a layout with " << GetParam().what;
    } catch (const scenes::ContentError& e) {
        const std::string message = e.what();
        // rfind() with position 0 can match only at the start, so this checks a prefix: the
        // message must open with the file name.
        EXPECT_EQ(message.rfind("ui_gameplay.json: ", 0), 0u) << message;
        EXPECT_NE(message.find(GetParam().message), std::string::npos) << message;
        EXPECT_EQ(message.find('\n'), std::string::npos) << message;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenLayoutTest,
    testing::Values(
        Breakage{"a missing button",
                 [](json& d) {
                     // Looks at the top level only, so the button must sit there for the case to
                     // remove anything. Reading a missing key of a const object is undefined, so
                     // each top-level widget needs a name.
                     d["widgets"].erase(
                         std::remove_if(d["widgets"].begin(), d["widgets"].end(),
                                        [](const json& w) { return w["name"] == "SettingsButton"; }),
                         d["widgets"].end());
                 },
                 "widget \"SettingsButton\": missing (the game needs it)"},
        Breakage{"a name used twice",
                 [](json& d) { (*FindWidget(d["widgets"], "MusicLabel"))["name"] = "SoundLabel"; },
                 "widget \"SoundLabel\", field name: the name \"SoundLabel\" is used twice"},
        Breakage{"a name the island already uses",
                 [](json& d) { (*FindWidget(d["widgets"], "MusicLabel"))["name"] = "WorkerManager"; },
                 "field name: the name \"WorkerManager\" is already used by an object of the scene"},
        Breakage{"a misspelt key", [](json& d) { (*FindWidget(d["widgets"], "LevelText"))["colour"] = 1; },
                 "widget \"LevelText\", field colour: unknown field"},
        Breakage{"a label where a button belongs",
                 [](json& d) {
                     // The name stays and the widget remains a well-formed label, so the complaint
                     // is about its kind and not about a missing widget.
                     json& w = *FindWidget(d["widgets"], "NextWorldButton");
                     w.erase("button");
                     w["text"] = {{"text", "Next world"}};
                 },
                 "widget \"NextWorldButton\": must be a button"},
        Breakage{"a widget without a size",
                 [](json& d) { FindWidget(d["widgets"], "TotalMoneyText")->erase("size"); },
                 "widget \"TotalMoneyText\", field size: missing"},
        Breakage{"a bad colour",
                 [](json& d) {
                     (*FindWidget(d["widgets"], "GemIcon"))["image"]["color"] = {1, 2, 0, 1};
                 },
                 "widget \"GemIcon\", field image.color: expected an array of 4 numbers from 0 to 1"},
        Breakage{"a top level that is not an object", [](json& d) { d = "{"; },
                 "expected an object, found string"},
        // Hostile content: refused at once with one line, never a crash or a screen nobody can use.
        Breakage{"a tree 30000 deep", AddPlaceholder,
                 "widget \"Deep31\", field children: nested deeper than 32 levels below the canvas",
                 [](std::string& text) { PutTree(text, DeepTree(30000)); }},
        Breakage{"a number beyond a double", nullptr, "not valid JSON: number overflow parsing '1e400'",
                 [](std::string& text) {
                     // Has to match the shipped price as dump() writes it, so a change of that
                     // price must be made here as well.
                     const std::string price = "\"levelUpGemPrice\":10";
                     text.replace(text.find(price), price.size(), "\"levelUpGemPrice\":1e400");
                 }},
        Breakage{
            "huge coordinates",
            [](json& d) {
                (*FindWidget(d["widgets"], "LevelText"))["pos"] = {1e38, 0};
            },
            "widget \"LevelText\", field pos: expected numbers from -10000 to 10000 reference units, found "
            "1e+38"},
        Breakage{"a huge font",
                 [](json& d) { (*FindWidget(d["widgets"], "LevelText"))["text"]["fontSize"] = 1e30; },
                 "widget \"LevelText\", field text.fontSize: expected a number from 0 to 10000"},
        Breakage{"a sort order beyond an int", [](json& d) { d["canvas"]["sortOrder"] = 10000000000LL; },
                 "field canvas.sortOrder: expected an integer from -1000 to 1000"},
        Breakage{"a gem price beyond an int", [](json& d) { d["settings"]["levelUpGemPrice"] = 1e10; },
                 "field settings.levelUpGemPrice: expected an integer"},
        Breakage{"text that is not JSON", nullptr, "not valid JSON: parse error at line 1, column 12",
                 [](std::string& text) { text = "{\"canvas\": "; }},
        Breakage{"a missing file",
                 nullptr,
                 "missing from the content folder",
                 {},
                 [](const fs::path& dir) { fs::remove(dir / "ui_gameplay.json"); }},
        Breakage{"a folder in place of the file", nullptr, "is not a file", {}, [](const fs::path& dir) {
                     // The file has to go first, since a directory cannot be created where a
                     // regular file stands.
                     fs::remove(dir / "ui_gameplay.json");
                     fs::create_directory(dir / "ui_gameplay.json");
                 }}));

// The deepest tree the limit allows loads; one level more does not.
TEST(LayoutLimits, DepthStopsAtTheLimit) {
    // With the limit of 32 given in the message above, DeepTree(31) ends at level 32 and loads.
    // DeepTree(32) gives Deep31, already at level 32, a child at level 33 and is refused.
    for (size_t extra : {0, 1}) {
        json doc = RealLayout();
        AddPlaceholder(doc);
        std::string text = doc.dump();
        // The placeholder is level 1; DeepTree(n) puts its last widget n levels further down.
        PutTree(text, DeepTree(scenes::kMaxUiDepth - 1 + extra));
        if (extra == 0) {
            // Calls the parser directly, so no scene or engine has a part in the result.
            EXPECT_NO_THROW(scenes::ParseUiLayout(text, "ui_gameplay.json"));
        } else {
            EXPECT_THROW(scenes::ParseUiLayout(text, "ui_gameplay.json"), scenes::ContentError);
        }
    }
}

// The parsed form keeps the file's order (parents first), the defaults and the settings.
TEST(LayoutLimits, ParsedFormFollowsTheFile) {
    std::ifstream in(BRANNOCK_SOURCE_DIR "/scenes/content/ui_gameplay.json");
    std::stringstream text;
    text << in.rdbuf();
    const scenes::UiLayoutData layout = scenes::ParseUiLayout(text.str(), "ui_gameplay.json");
    EXPECT_EQ(layout.canvasName, "GamePlayCanvas");
    ASSERT_FALSE(layout.widgets.empty());
    // A parent's index is lower than its child's, so one pass from front to back meets parents
    // first. The first widget can therefore only have a negative parent index, meaning none.
    for (size_t i = 0; i < layout.widgets.size(); ++i)
        EXPECT_LT(layout.widgets[i].parent, static_cast<int>(i)) << layout.widgets[i].name;
    ASSERT_TRUE(layout.settings.levelUpGemPrice.has_value());
    EXPECT_EQ(*layout.settings.levelUpGemPrice, 10);
    auto find = [&](const std::string& name) {
        for (const auto& w : layout.widgets)
            if (w.name == name) return &w;
        // A lambda with a deduced return type needs the same type from each return. A bare nullptr
        // would not match the pointer returned above and would not compile.
        return static_cast<const scenes::UiWidgetData*>(nullptr);
    };
    const auto* label = find("StoreCoinButtonLabel");
    ASSERT_NE(label, nullptr);
    // The parent is an index into the same list, so the label must be a child widget for the cast
    // to give a usable position.
    EXPECT_EQ(layout.widgets[static_cast<size_t>(label->parent)].name, "StoreCoinButton");
    ASSERT_TRUE(label->text.has_value());
    EXPECT_EQ(label->text->align, scenes::UiAlign::Center);
    EXPECT_FLOAT_EQ(label->text->color.a, 1.0f);
    EXPECT_FLOAT_EQ(find("TotalMoneyText")->text->fontSize, 56.0f);
    EXPECT_EQ(find("TotalMoneyText")->text->align, scenes::UiAlign::Left);
    EXPECT_FALSE(find("LevelButton")->active);
}

}  // namespace
