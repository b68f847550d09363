// Content parsed once per engine run: a cached answer for the same text, a fresh parse for an edited one,
// nothing kept of a text that fails.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <string_view>

#include "engine/Engine.h"
#include "scenes/Content.h"
#include "scenes/ContentCache.h"
#include "scenes/ContentError.h"
#include "scenes/GameScenes.h"
#include "tests/common/TempDir.h"

namespace {

std::unique_ptr<engine::Engine> MakeEngine() {
    return std::make_unique<engine::Engine>(engine::PlayerPrefs::InMemory(),
                                            std::make_unique<engine::FakeClock>());
}

// A parse that counts its calls and fails on a text that says so.
struct Parsed {
    std::string text;
};
struct Other {
    std::string text;
};
int calls = 0;
template <class T>
T Parse(std::string_view text, std::string_view file) {
    ++calls;
    if (text == "bad") throw scenes::ContentError(std::string(file) + ": bad");
    return {std::string(text)};
}

TEST(ContentCache, ParsesEachTextOfAFileOnceUnderItsContext) {
    auto eng = MakeEngine();
    scenes::ContentCache& cache = scenes::ContentCache::Of(*eng);
    calls = 0;
    auto first = cache.Get<Parsed>("a.json", "one", Parse<Parsed>);
    EXPECT_EQ(cache.Get<Parsed>("a.json", std::string("one"), Parse<Parsed>), first) << "same text";
    EXPECT_EQ(calls, 1);

    const struct {
        const char* what;
        std::shared_ptr<const void> got;
    } fresh[] = {
        {"another file", cache.Get<Parsed>("b.json", "one", Parse<Parsed>)},
        {"another context", cache.Get<Parsed>("a.json", "one", Parse<Parsed>, 7)},
        {"another parsed form", cache.Get<Other>("a.json", "one", Parse<Other>)},
        {"an edited text", cache.Get<Parsed>("a.json", "two", Parse<Parsed>)},
        {"a text of the same length", cache.Get<Parsed>("a.json", "onf", Parse<Parsed>)},
    };
    for (const auto& f : fresh) EXPECT_NE(f.got, first) << f.what;
    EXPECT_EQ(calls, 6);
    EXPECT_EQ(first->text, "one") << "a form handed out outlives its replacement";
    // An edit replaces the file's form: however often a file is edited, one form of it is kept.
    EXPECT_EQ(cache.size(), 4u);
    EXPECT_EQ(cache.Get<Parsed>("a.json", "one", Parse<Parsed>)->text, "one");
    EXPECT_EQ(cache.parses(), 7u);
    EXPECT_EQ(cache.size(), 4u);

    // A new engine run starts from nothing.
    auto next = MakeEngine();
    EXPECT_EQ(scenes::ContentCache::Of(*next).size(), 0u);
}

TEST(ContentCache, ATextThatFailsIsNeverKept) {
    auto eng = MakeEngine();
    scenes::ContentCache& cache = scenes::ContentCache::Of(*eng);
    calls = 0;
    for (int attempt = 0; attempt < 2; ++attempt)
        EXPECT_THROW(cache.Get<Parsed>("a.json", "bad", Parse<Parsed>), scenes::ContentError);
    EXPECT_EQ(calls, 2) << "each attempt parses again";
    EXPECT_EQ(cache.size(), 0u);
    auto good = cache.Get<Parsed>("a.json", "good", Parse<Parsed>);
    // A broken edit of a file that parsed before throws, and the earlier form stays for its earlier text.
    EXPECT_THROW(cache.Get<Parsed>("a.json", "bad", Parse<Parsed>), scenes::ContentError);
    EXPECT_EQ(cache.Get<Parsed>("a.json", "good", Parse<Parsed>), good);
    EXPECT_EQ(calls, 4);
}

// The start-up check parses every file, the scenes after it parse none, and an edit in the content folder
// reaches the next build.
TEST(ContentCache, TheStartUpCheckParsesForEveryBuildAndEditsStillApply) {
    auto eng = MakeEngine();
    scenes::RegisterAll(*eng);
    scenes::CheckContent(*eng);
    const scenes::ContentCache& cache = scenes::ContentCache::Of(*eng);
    const size_t parsed = cache.parses();
    EXPECT_GE(parsed, 6u);  // island, layouts, options, rewards, consent
    for (int world = 0; world < 2; ++world) {
        eng->LoadScene(scenes::kGamePlay);
        eng->Frame(1.0f / 30.0f);
    }
    EXPECT_EQ(cache.parses(), parsed);

    testutil::TempDir dir("contentcache");
    for (const auto& f : std::filesystem::directory_iterator(BRANNOCK_SOURCE_DIR "/scenes/content"))
        std::filesystem::copy(f.path(), dir / f.path().filename().string());
    std::ofstream(dir / "ui_gameplay.json", std::ios::app) << "\n";  // the same layout, another text
    content::SetOverrideDir(dir.path());
    eng->LoadScene(scenes::kGamePlay);
    EXPECT_EQ(cache.parses(), parsed + 1) << "the edited layout alone";
    std::ofstream(dir / "ui_gameplay.json", std::ios::trunc) << "{";
    try {
        scenes::CheckContent(*eng);
        ADD_FAILURE() << "the broken layout was not read";
    } catch (const scenes::ContentError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ui_gameplay.json", 0), 0u) << e.what();
    }
    content::SetOverrideDir({});
}

}  // namespace
