// The analytics logger: which logger holds the slot, the launch date, and what each operation hands the SDK.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "services/AnalyticEvents.h"
#include "services/Preferences.h"
#include "tests/common/TempDir.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

using Event = RecordingAppEvents::Event;

// Runs the analytics logger inside a booted engine and compares what reaches the recording SDK
// object with the exact events expected. Each test calls Boot, then StartLogger, which loads a
// scene holding one AnalyticEvents component, and reads the results back through appEvents(). One
// test follows the launch date through Preferences and PlayerPrefs, past a second logger and a
// second boot. The others cover which events each operation sends, and what becomes of calls made
// before the SDK has finished initialising.
class AnalyticEventsTest : public ServicesTest {
  protected:
    /// Loads a scene "Start" holding one logger, or "Again" holding another.
    AnalyticEvents& StartLogger(const std::string& scene = "Start") {
        // Filled in by the callback through its reference capture, so Load has to run the callback
        // before it returns; the dereference below relies on that.
        AnalyticEvents* made = nullptr;
        Load(scene, [&made](engine::Scene& s) {
            made = &s.Create("AnalyticEvents").AddComponent<AnalyticEvents>();
        });
        return *made;
    }
};

TEST_F(AnalyticEventsTest, TheLaunchDateIsSetOnceAsLocalTimeWithItsOffset) {
    // Both boots in this test use this one directory, which is how the date can outlive the first
    // of them.
    testutil::TempDir dir("analytics");
    Boot(dir.path());
    AnalyticEvents& first = StartLogger();
    // One in the morning at an offset of +01:00, which is midnight UTC on 1 January 2027. The text
    // carries seven fractional digits, and the comparison is exact, so the format counts as much
    // as the time.
    const std::string launch = "2027-01-01T01:00:00.0000000+01:00";
    EXPECT_EQ(Preferences::Instance().Launch_date(), launch);
    // Looks the key up in the store of the same directory, so a date known only to Preferences
    // would not pass.
    EXPECT_EQ(engine::PlayerPrefs::Open(dir.path())->GetString("launch_date"), launch) << "saved and flushed";
    EXPECT_EQ(appEvents().initCalls, 1);

    // A second logger, its scene loaded later, leaves the date alone, initialises the SDK once more and goes.
    clock->Advance(3600);
    Frames(1);
    // The clock is now an hour on, so a date written again would read 02:00 instead of 01:00. The
    // returned reference is ignored because this logger is about to go.
    StartLogger("Again");
    Frames(1);
    EXPECT_EQ(AnalyticEvents::Instance.get(), &first);
    // Compares the whole list, so a second logger that stayed alive would fail here even with
    // Instance still pointing at the first.
    EXPECT_EQ(eng->FindObjectsOfType<AnalyticEvents>(true), std::vector<AnalyticEvents*>{&first});
    EXPECT_EQ(appEvents().initCalls, 2);
    EXPECT_EQ(Preferences::Instance().Launch_date(), launch);

    // So does a later start.
    Boot(dir.path());
    // Moved before the logger starts, so that a date taken at this start would fall on 2 January
    // and differ from the saved one.
    clock->Advance(86400);
    StartLogger();
    EXPECT_EQ(Preferences::Instance().Launch_date(), launch);
}

TEST_F(AnalyticEventsTest, EachOperationSendsItsEventOrNothing) {
    // Wraps a single pair in a filled optional, which keeps an event with parameters distinct from
    // one sent with none, written as std::nullopt.
    auto with = [](const char* key, EventValue value) {
        return std::optional<EventParams>(EventParams{{key, value}});
    };
    // An empty sent list means that nothing may reach the SDK. A null logLine means that the log
    // isn't checked, not that it must be silent. In the roll cases the six arguments are joined
    // with underscores, and an empty one keeps its place: -3, 0, "", "b", "c", "d" gives
    // "-3_0__b_c_d".
    const struct {
        const char* name;
        std::function<void(AnalyticEvents&)> call;
        std::vector<Event> sent;
        const char* logLine;  // a debug line written once, when given
    } cases[] = {
        {"rewarded",
         [](AnalyticEvents& a) { a.LogAd_rewarded_shownEvent("free gems"); },
         {{"ad_rewarded_shown", with("placement", "free gems")}},
         nullptr},
        {"bonus",
         [](AnalyticEvents& a) { a.LogBonus_displayedEvent("SpeedBonus"); },
         {{"bonus_displayed", with("bonus", "SpeedBonus")}},
         nullptr},
        {"interstitial",
         [](AnalyticEvents& a) { a.LogAd_interstitial_shownEvent(); },
         {{"ad_interstitial_shown", with("placement", "level_up")}},
         nullptr},
        {"procedure",
         [](AnalyticEvents& a) { a.Log_procedure_shownEvent("p"); },
         {{"procedure_complete", with("placement", "p")}},
         nullptr},
        {"panel",
         [](AnalyticEvents& a) { a.LogJoinABTestPanelEvent("Shop"); },
         {{"JoinPanel", with("Panel", "Shop")}},
         nullptr},
        {"tutorial",
         [](AnalyticEvents& a) { a.LogTutorialCompleted("step", "2"); },
         {{"tutorial_step", with("state", "2")}},
         "tutorial_step2"},
        // The level goes in as an integer; 10 and 15 also send their own event, without parameters.
        {"level 10",
         [](AnalyticEvents& a) { a.LogLevel_achievedEvent(10); },
         {{"level_achieved", with("level", 10)}, {"level_10_achieved", std::nullopt}},
         "level_achieved 10"},
        {"level 11",
         [](AnalyticEvents& a) { a.LogLevel_achievedEvent(11); },
         {{"level_achieved", with("level", 11)}},
         "level_achieved 11"},
        {"level 15",
         [](AnalyticEvents& a) { a.LogLevel_achievedEvent(15); },
         {{"level_achieved", with("level", 15)}, {"level_15_achieved", std::nullopt}},
         nullptr},
        {"roll",
         [](AnalyticEvents& a) { a.LogManagerRoll(3, 1, "a", "b", "c", "d"); },
         {{"Result", with("Result", "3_1_a_b_c_d")}},
         nullptr},
        {"roll negative",
         [](AnalyticEvents& a) { a.LogManagerRoll(-3, 0, "", "b", "c", "d"); },
         {{"Result", with("Result", "-3_0__b_c_d")}},
         nullptr},
        {"launch",
         [](AnalyticEvents& a) { a.LogApp_LaunchEvent(); },
         {{"app_launch", std::nullopt}},
         nullptr},
        {"48h",
         [](AnalyticEvents& a) { a.LogRewarded_10th_first_48hEvent(); },
         {{"10th_rv_first_48h", std::nullopt}},
         nullptr},
        {"selling",
         [](AnalyticEvents& a) { a.LogSellingOneTime(); },
         {{"selling_field_1", std::nullopt}},
         nullptr},
        // Built without a map, so the SDK never sees them.
        {"shop", [](AnalyticEvents& a) { a.LogShopImpression("gems"); }, {}, nullptr},
        {"free gems", [](AnalyticEvents& a) { a.LogFreeGemsCollect(10); }, {}, nullptr},
        {"3 upgrades", [](AnalyticEvents& a) { a.LogX_upgradesEvent(3); }, {}, nullptr},
        {"400 upgrades",
         [](AnalyticEvents& a) { a.LogX_upgradesEvent(400); },
         {},
         "400_upgrades event called"},
        {"smart button", [](AnalyticEvents& a) { a.LogSbutton_X_upgradesEvent(5); }, {}, nullptr},
    };
    Boot();
    // One logger serves the whole table, so the cases are kept apart only by the clearing at the
    // top of the loop.
    AnalyticEvents& logger = StartLogger();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, events from earlier cases would pile up and the comparison of the full
        // list would fail.
        appEvents().events.clear();
        engine::GetLog().Clear();
        c.call(logger);
        // Order and number both matter: level 10 must send level_achieved first and
        // level_10_achieved second, while level 11 must send just the first kind.
        EXPECT_EQ(appEvents().events, c.sent);
        if (c.logLine) {
            EXPECT_EQ(engine::GetLog().Count(c.logLine), 1u);
        }
    }
    // Only the listed counts make a line at all.
    engine::GetLog().Clear();
    // The table's row for 3 has no logLine, so its log went unchecked there; this call covers it.
    logger.LogX_upgradesEvent(3);
    // The text is what follows the number in a line such as "400_upgrades event called", so the
    // check doesn't hang on how a line for 3 would begin.
    EXPECT_EQ(engine::GetLog().Count("_upgrades"), 0u);
}

TEST_F(AnalyticEventsTest, AnEventBeforeTheSdkHasFinishedInitialisingIsDropped) {
    Boot();
    // Has to be set before StartLogger, because initialisation is asked for as the logger starts.
    appEvents().holdInitialization = true;
    AnalyticEvents& logger = StartLogger();
    logger.LogAd_rewarded_shownEvent("levelup x5");
    logger.LogApp_LaunchEvent();
    // With the SDK ready, level 10 would send two events, so the three calls together would have
    // made four.
    logger.LogLevel_achievedEvent(10);
    EXPECT_TRUE(appEvents().events.empty());

    // Completes the held initialisation; the same logger then sends without being started again.
    appEvents().FinishInitialization();
    logger.LogAd_rewarded_shownEvent("levelup x5");
    // Exactly one event is expected, the one sent after initialisation. Had the earlier calls been
    // queued, the list would hold five.
    EXPECT_EQ(appEvents().events,
              (std::vector<Event>{{"ad_rewarded_shown", EventParams{{"placement", "levelup x5"}}}}))
        << "nothing dropped earlier comes back";
}

}  // namespace
}  // namespace servicestest
