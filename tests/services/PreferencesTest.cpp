// The tunable values: which setter writes what, what reaches a fresh store on the same file, Reset, the keys
// that are not the field names, and stored values that cannot be taken.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

#include "engine/Engine.h"
#include "services/Preferences.h"
#include "tests/common/TempDir.h"

namespace {

// Every value of the table is saved under its key: 56 ints, 6 floats and 4 texts.
constexpr size_t kSavedKeys = 66;

class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override { engine::GetLog().Clear(); }
    /// A store on the file in `dir`, as a new start (or another process) opens it.
    std::unique_ptr<engine::PlayerPrefs> Reopen() const { return engine::PlayerPrefs::Open(dir.path()); }

    testutil::TempDir dir{"prefs"};
};

TEST_F(PreferencesTest, EachSetterKindReachesAFreshStoreAsItShould) {
    using Get = int32_t (Preferences::*)() const;
    const struct {
        const char* name;
        std::function<void(Preferences&)> set;
        Get get;
        int32_t now;       // the value right after the set
        int32_t reopened;  // what a fresh store on the same file then gives
        bool written;      // whether the set itself wrote every value and flushed the store
    } cases[] = {
        // A remote 0 never overwrites a guarded value, yet everything is still written and flushed.
        {"guarded 0", [](Preferences& p) { p.SetRating_display_1(0); }, &Preferences::Rating_display_1, 70,
         70, true},
        {"guarded 7", [](Preferences& p) { p.SetRating_display_1(7); }, &Preferences::Rating_display_1, 7, 7,
         true},
        {"saving 3", [](Preferences& p) { p.SetLike_game(3); }, &Preferences::Like_game, 3, 3, true},
        {"saving 0", [](Preferences& p) { p.SetBonus_speed(0); }, &Preferences::Bonus_speed, 0, 0, true},
        // Kept in the field only: lost at the next start without a save.
        {"in memory 5", [](Preferences& p) { p.SetIdleMode(5); }, &Preferences::IdleMode, 5, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir caseDir("prefs");
        {
            auto file = engine::PlayerPrefs::Open(caseDir.path());
            Preferences preferences(*file);
            c.set(preferences);
            EXPECT_EQ((preferences.*c.get)(), c.now);
        }  // closing the store drops whatever was not flushed
        auto fresh = engine::PlayerPrefs::Open(caseDir.path());
        EXPECT_EQ(fresh->Entries().size(), c.written ? kSavedKeys : 0u);
        EXPECT_EQ((Preferences(*fresh).*c.get)(), c.reopened);
    }
}

TEST_F(PreferencesTest, AnInMemoryValueReachesTheStoreAtTheNextSaveAnyoneMakes) {
    {
        auto file = Reopen();
        Preferences preferences(*file);
        preferences.SetIdleMode(5);
        preferences.SetTreeCutHits(12);
        preferences.SetGdpr_accepted(1);  // a saving setter carries the in-memory ones along
    }
    auto fresh = Reopen();
    Preferences again(*fresh);
    EXPECT_EQ(again.IdleMode(), 5);
    EXPECT_EQ(again.TreeCutHits(), 12);
    EXPECT_EQ(again.Gdpr_accepted(), 1);
}

TEST_F(PreferencesTest, ThreeValuesLiveUnderKeysOfTheirOwnAndTheStoreOnlyOnesStayOut) {
    auto store = engine::PlayerPrefs::InMemory();
    Preferences preferences(*store);
    preferences.SetBonus_golden_tree(4);
    preferences.SetIsApplyFirebaseAbTesting(5);
    preferences.SetUnlockPercentage(12.5f);
    EXPECT_EQ(store->GetInt("bonus_golden_tree"), 4);
    EXPECT_EQ(store->GetInt("Is_Persistent_Version_1_5"), 5);
    EXPECT_EQ(store->GetFloat("UnlockPercentage"), 12.5f);
    for (const char* field : {"bonusGoldenTree", "_isApplyFirebaseAbTesting", "unlock_percentage"})
        EXPECT_FALSE(store->HasKey(field)) << field;
    // The store-only values are neither saved nor loaded with the rest.
    for (const char* key :
         {"UnlockTime", "BonusSuperLumberJacks", "CanHireMore", "IsFreeGemsTimerCardActive", "FreeGemsTimer"})
        EXPECT_FALSE(store->HasKey(key)) << key;
    preferences.SetCanHireMore(3);
    EXPECT_EQ(store->GetInt("CanHireMore"), 3);
    EXPECT_EQ(preferences.FreeGemsTimer(), 1);
}

TEST_F(PreferencesTest, ResetDeletesEverySystemsKeysFlushesAndReturnsToTheDefaults) {
    auto file = Reopen();
    file->SetString("TotalMoney", R"({"value":5.0,"moneyPrefix":1})");
    file->SetInt("gdpr_agreement", 1);
    file->SetInt("IsSoundOn", 0);
    Preferences preferences(*file);
    preferences.SetRating_frequency(3);  // saves everything, the other keys included
    ASSERT_TRUE(Reopen()->HasKey("TotalMoney"));

    preferences.Reset();
    EXPECT_TRUE(file->Entries().empty());
    EXPECT_TRUE(Reopen()->Entries().empty()) << "the deletion is flushed";
    EXPECT_EQ(preferences.Rating_frequency(), 8);
    EXPECT_EQ(preferences.dailyRewardOrder, "3,5,2,1,4,0,6");
    EXPECT_EQ(preferences.UnlockPercentage(), 10.0f);
}

TEST_F(PreferencesTest, AStoredValueOfTheWrongKindReadsAsTheDefaultWithOneLogLine) {
    const struct {
        const char* key;
        std::function<void(engine::PlayerPrefs&)> store;
        std::function<bool(const Preferences&)> isDefault;
    } cases[] = {
        {"rating_display_1", [](engine::PlayerPrefs& p) { p.SetString("rating_display_1", "90"); },
         [](const Preferences& p) { return p.Rating_display_1() == 70; }},
        {"game_life_time",
         [](engine::PlayerPrefs& p) {
             p.SetFloat("game_life_time", std::numeric_limits<float>::quiet_NaN());
         },
         [](const Preferences& p) { return p.Game_life_time() == 0.0f; }},
        {"UnlockPercentage",
         [](engine::PlayerPrefs& p) {
             p.SetFloat("UnlockPercentage", std::numeric_limits<float>::infinity());
         },
         [](const Preferences& p) { return p.UnlockPercentage() == 10.0f; }},
        {"launch_date", [](engine::PlayerPrefs& p) { p.SetInt("launch_date", 5); },
         [](const Preferences& p) { return p.Launch_date().empty(); }},
        // A counter that the next session would overflow.
        {"session_count",
         [](engine::PlayerPrefs& p) { p.SetInt("session_count", std::numeric_limits<int32_t>::max()); },
         [](const Preferences& p) { return p.Session_count() == 0; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        engine::GetLog().Clear();
        auto store = engine::PlayerPrefs::InMemory();
        c.store(*store);
        Preferences preferences(*store);
        preferences.Load();  // read twice: still one line
        EXPECT_TRUE(c.isDefault(preferences));
        EXPECT_EQ(engine::GetLog().Count(std::string("stored ") + c.key + " rejected"), 1u);
    }
}

TEST_F(PreferencesTest, OneObjectPerEngineRunLoadedFromTheStore) {
    auto first = std::make_unique<engine::Engine>(Reopen(), std::make_unique<engine::FakeClock>());
    Preferences& one = Preferences::Instance();
    EXPECT_EQ(&one, &Preferences::Instance());
    one.SetSession_count(4);
    one.SetIdleMode(9);  // in memory only, and this run saves nothing after it
    first.reset();

    engine::Engine second(Reopen(), std::make_unique<engine::FakeClock>());
    EXPECT_EQ(Preferences::Instance().Session_count(), 4);
    EXPECT_EQ(Preferences::Instance().IdleMode(), 1) << "a new run starts from the store alone";
}

}  // namespace
