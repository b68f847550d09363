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
#include "tests/common/TempDir.h"

namespace {

using nlohmann::json;
namespace fs = std::filesystem;

json RealLayout() {
    std::ifstream in(BRANNOCK_SOURCE_DIR "/scenes/content/ui_gameplay.json");
    return json::parse(in);
}

json* FindWidget(json& list, const std::string& name) {
    for (json& w : list) {
        if (w.value("name", "") == name) return &w;
        if (w.contains("children"))
            if (json* found = FindWidget(w["children"], name)) return found;
    }
    return nullptr;
}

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
            EXPECT_TRUE(names.insert(name).second) << name;
        }
    }
    EXPECT_GE(names.size(), 20u);
}

struct Breakage {
    const char* what;
    std::function<void(json&)> apply;
    const char* message;
};

void PrintTo(const Breakage& b, std::ostream* os) {
    *os << b.what;
}

class BrokenLayoutTest : public testing::TestWithParam<Breakage> {
  protected:
    void SetUp() override {
        dir = testutil::MakeTempDir("ui-layout");
        fs::create_directories(dir);
        for (auto& f : fs::directory_iterator(BRANNOCK_SOURCE_DIR "/scenes/content"))
            fs::copy_file(f.path(), dir / f.path().filename(), fs::copy_options::overwrite_existing);
    }
    void TearDown() override {
        content::SetOverrideDir({});
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_P(BrokenLayoutTest, NamesTheFileTheWidgetAndTheFault) {
    json doc = RealLayout();
    GetParam().apply(doc);
    std::ofstream(dir / "ui_gameplay.json") << doc.dump();
    content::SetOverrideDir(dir);
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    try {
        eng.LoadScene(scenes::kGamePlay);
        FAIL() << "accepted a layout with " << GetParam().what;
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("ui_gameplay.json: "), std::string::npos) << e.what();
        EXPECT_NE(std::string(e.what()).find(GetParam().message), std::string::npos) << e.what();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenLayoutTest,
    testing::Values(
        Breakage{"a missing button",
                 [](json& d) {
                     d["widgets"].erase(
                         std::remove_if(d["widgets"].begin(), d["widgets"].end(),
                                        [](const json& w) { return w["name"] == "SettingsButton"; }),
                         d["widgets"].end());
                 },
                 "widget \"SettingsButton\": is missing"},
        Breakage{"a name used twice",
                 [](json& d) { (*FindWidget(d["widgets"], "MusicLabel"))["name"] = "SoundLabel"; },
                 "the name \"SoundLabel\" is used twice"},
        Breakage{"a misspelt key", [](json& d) { (*FindWidget(d["widgets"], "LevelText"))["colour"] = 1; },
                 "widget \"LevelText\": unknown key \"colour\""},
        Breakage{"a label where a button belongs",
                 [](json& d) {
                     json& w = *FindWidget(d["widgets"], "NextWorldButton");
                     w.erase("button");
                     w["text"] = {{"text", "Next world"}};
                 },
                 "widget \"NextWorldButton\": must be a button"},
        Breakage{"a widget without a size",
                 [](json& d) { FindWidget(d["widgets"], "TotalMoneyText")->erase("size"); },
                 "widget \"TotalMoneyText\": \"size\" is missing"},
        Breakage{"a bad colour",
                 [](json& d) {
                     (*FindWidget(d["widgets"], "GemIcon"))["image"]["color"] = {1, 2, 0, 1};
                 },
                 "widget \"GemIcon\" image: \"color\" must be [r, g, b, a] from 0 to 1"},
        Breakage{"a top level that is not an object", [](json& d) { d = "{"; },
                 "top level: must be an object"}));

TEST(BrokenLayoutText, SaysItIsNotJson) {
    const fs::path dir = testutil::MakeTempDir("ui-layout-text");
    fs::create_directories(dir);
    for (auto& f : fs::directory_iterator(BRANNOCK_SOURCE_DIR "/scenes/content"))
        fs::copy_file(f.path(), dir / f.path().filename(), fs::copy_options::overwrite_existing);
    std::ofstream(dir / "ui_gameplay.json") << "{\"canvas\": ";
    content::SetOverrideDir(dir);
    engine::Engine eng(engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    EXPECT_THROW(
        {
            try {
                eng.LoadScene(scenes::kGamePlay);
            } catch (const std::runtime_error& e) {
                EXPECT_NE(std::string(e.what()).find("ui_gameplay.json: not valid JSON"), std::string::npos);
                throw;
            }
        },
        std::runtime_error);
    content::SetOverrideDir({});
    fs::remove_all(dir);
}

}  // namespace
