// The store's revision moves at every change of what it holds, so that a reader that polls a setting only
// when the revision moved (the game's sound settings) never misses a change.
#include <gtest/gtest.h>

#include <functional>

#include "engine/PlayerPrefs.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

TEST(PrefsRevision, MovesAtEveryChangeAndStaysOverReads) {
    const struct {
        const char* what;
        std::function<void(PlayerPrefs&)> change;
    } changes[] = {
        {"a new int", [](PlayerPrefs& p) { p.SetInt("new", 1); }},
        {"the same value again", [](PlayerPrefs& p) { p.SetInt("IsSoundOn", 1); }},
        {"another type", [](PlayerPrefs& p) { p.SetFloat("IsSoundOn", 0.5f); }},
        {"a text", [](PlayerPrefs& p) { p.SetString("IsSoundOn", "off"); }},
        {"a delete", [](PlayerPrefs& p) { p.DeleteKey("IsSoundOn"); }},
        {"a delete of every key", [](PlayerPrefs& p) { p.DeleteAll(); }},
    };
    for (const auto& c : changes) {
        auto prefs = PlayerPrefs::InMemory();
        prefs->SetInt("IsSoundOn", 1);
        const uint64_t before = prefs->revision();
        prefs->GetIntInRange("IsSoundOn", 1, 0, 1);
        prefs->GetString("IsSoundOn");
        prefs->HasKey("absent");
        EXPECT_EQ(prefs->revision(), before) << c.what << ": reads change nothing";
        c.change(*prefs);
        EXPECT_NE(prefs->revision(), before) << c.what;
    }
}

TEST(PrefsRevision, AStoreReadFromItsFileHasMovedFromAFreshOne) {
    testutil::TempDir dir("prefsrevision");
    {
        auto prefs = PlayerPrefs::Open(dir / "data");
        prefs->SetInt("IsSoundOn", 0);
        ASSERT_TRUE(prefs->Save());
    }
    auto fresh = PlayerPrefs::InMemory();
    auto reopened = PlayerPrefs::Open(dir / "data");
    EXPECT_EQ(reopened->GetIntInRange("IsSoundOn", 1, 0, 1), 0);
    EXPECT_NE(reopened->revision(), fresh->revision());
}

}  // namespace
}  // namespace engine
