// The reminders and the start counters: the delays on each start, the reminder record, rescheduling on pause,
// resume and quit, the session count, and a new engine run starting from the store alone.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "services/AnalyticEvents.h"
#include "services/AndroidPushNotificationManager.h"
#include "services/NotificationScript.h"
#include "services/PendingReminders.h"
#include "services/Preferences.h"
#include "services/PushNotificationManager.h"
#include "tests/common/TempDir.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

// Runs the reminder scheduler and the start counters in an engine on a fake clock, then checks
// what they leave outside themselves: requests held by the recording notification platform, the
// reminder record in a folder, log lines and stored preferences. A test boots an engine, lets
// StartReminders load a scene that creates the components, and moves on through frames, clock
// advances and pause, resume or quit messages. Where a restart matters, a temporary folder carries
// the store from one engine to the next. The log is shared by the whole process, so tests that
// count lines within a loop clear it on each pass.
constexpr int64_t kDay = 86'400'000;

// Both helpers work on the current engine, so a test has to call Boot before either of them; SetUp
// only clears the log.
class RemindersTest : public ServicesTest {
  protected:
    /// Loads `scene` with a reminder scheduler and, when asked, the session and second start counters.
    NotificationScript& StartReminders(const std::string& scene = "Start", bool counters = false) {
        // Set by the scene builder while Load runs, through a captured reference. Load registers a
        // name once per engine, so a second call with the same scene name on one engine would run
        // the old builder and leave this null; use a new name or boot again.
        NotificationScript* made = nullptr;
        Load(scene, [&made, counters](engine::Scene& s) {
            made = &s.Create("NotificationScript").AddComponent<NotificationScript>();
            if (!counters) return;
            s.Create("PushNotificationManager").AddComponent<PushNotificationManager>().notificationScript =
                made;
            s.Create("AndroidPushNotificationManager").AddComponent<AndroidPushNotificationManager>();
        });
        return *made;
    }
    /// The delay in days of every pending reminder, by id.
    std::map<int32_t, int64_t> PendingDays() {
        std::map<int32_t, int64_t> days;
        // Whole-number division drops any part of a day, so this map alone can't show that a delay
        // is exact to the millisecond.
        for (const auto& [id, r] : notifications().pending) days[id] = r.delayMs / kDay;
        return days;
    }
};

TEST_F(RemindersTest, TheDelaysCountFromTheStartCounterWhichCyclesOneToSeven) {
    const struct {
        const char* name;
        std::function<void(engine::PlayerPrefs&)> store;
        int32_t dayCount;
        // The counter expected in the store afterwards: one more than dayCount, except that 7
        // wraps to 1.
        int32_t next;
        // In these rows ids 1 to 7 wait id minus dayCount days, plus 7 when that is not positive.
        // With dayCount 2, id 3 waits 1 day, id 2 waits 0 + 7 = 7 and id 1 waits -1 + 7 = 6. Id 8
        // stays at 15 days whatever the count, and there is no id 6.
        std::map<int32_t, int64_t> days;  // by id
        bool rejected;
    } cases[] = {
        {"first start", nullptr, 1, 2, {{1, 7}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 6}, {8, 15}}, false},
        {"second start",
         [](engine::PlayerPrefs& p) { p.SetInt("dayPassed", 2); },
         2,
         3,
         {{1, 6}, {2, 7}, {3, 1}, {4, 2}, {5, 3}, {7, 5}, {8, 15}},
         false},
        {"seventh start",
         [](engine::PlayerPrefs& p) { p.SetInt("dayPassed", 7); },
         7,
         1,
         {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {7, 7}, {8, 15}},
         false},
        // A counter outside the cycle, or not an int, reads as a first start.
        {"zero",
         [](engine::PlayerPrefs& p) { p.SetInt("dayPassed", 0); },
         1,
         2,
         {{1, 7}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 6}, {8, 15}},
         true},
        {"eight",
         [](engine::PlayerPrefs& p) { p.SetInt("dayPassed", 8); },
         1,
         2,
         {{1, 7}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 6}, {8, 15}},
         true},
        {"text",
         [](engine::PlayerPrefs& p) { p.SetString("dayPassed", "3"); },
         1,
         2,
         {{1, 7}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 6}, {8, 15}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testutil::TempDir dir("reminders");
        {
            // The inner block saves and releases this store before Boot opens the same folder. The
            // first row stores nothing, so it covers a missing counter.
            auto prefs = engine::PlayerPrefs::Open(dir.path());
            if (c.store) c.store(*prefs);
            prefs->Save();
        }
        // SetUp runs once for the whole table, so without this a rejection logged by one row would
        // be counted in the next.
        engine::GetLog().Clear();
        Boot(dir.path());
        NotificationScript& script = StartReminders();
        EXPECT_EQ(script.dayCount, c.dayCount);
        // Opens the folder through a separate store instead of asking the engine's own
        // preferences, so a value that was set but not saved would fail here.
        EXPECT_EQ(engine::PlayerPrefs::Open(dir.path())->GetInt("dayPassed"), c.next) << "stored and flushed";
        EXPECT_EQ(PendingDays(), c.days);
        // 15 days × 86,400,000 ms, checked exactly because PendingDays rounds down.
        EXPECT_EQ(notifications().pending.at(8).delayMs, 1'296'000'000);
        EXPECT_EQ(engine::GetLog().Count("stored dayPassed rejected"), c.rejected ? 1u : 0u);
    }
}

TEST_F(RemindersTest, EveryReminderCarriesTheGamesLookAndTwoActionsThatReachTheLiveScheduler) {
    Boot();
    NotificationScript& script = StartReminders();
    EXPECT_EQ(notifications().clearCalls, 1);
    // The loop below visits only what is pending and would pass on an empty map; this count is
    // what requires all seven.
    EXPECT_EQ(notifications().sendCalls, 7);
    const std::map<int32_t, std::string> messages{
        {1, "Lets cut some trees!"},
        {2, "Cut, Debark, Chisel and craft! your timberland awaits!"},
        {3, "Come, tap and unlock new machines"},
        {4, "Lets craft some planks and get rich!"},
        {5, "Your business is booming boss, please come back!"},
        {7, "These lumberjacks need your supervision! come back boss!"},
        {8, "It's been a while, we miss you boss."}};
    for (const auto& [id, r] : notifications().pending) {
        SCOPED_TRACE(id);
        EXPECT_EQ(r.message, messages.at(id));
        EXPECT_EQ(r.title, "Brannock");
        EXPECT_EQ(r.color, (Color32{255, 68, 68, 255}));
        EXPECT_TRUE(r.sound && r.vibration && r.lights);
        EXPECT_EQ(r.largeIcon, "app_icon");
        EXPECT_EQ(r.soundName, "boing");
        EXPECT_EQ(r.channel, "default");
        // An assertion that stops the test, because the next lines index both actions.
        ASSERT_EQ(r.actions.size(), 2u);
        EXPECT_EQ(r.actions[0].identifier, "background");
        EXPECT_EQ(r.actions[0].title, "In Background");
        EXPECT_FALSE(r.actions[0].foreground);
        EXPECT_EQ(r.actions[1].identifier, "foreground");
        EXPECT_EQ(r.actions[1].title, "In Foreground");
        EXPECT_TRUE(r.actions[1].foreground);
    }
    EXPECT_TRUE(engine::GetLog().Contains("Push notifications are called"));
    EXPECT_TRUE(engine::GetLog().Contains("Notification"));

    // The plugin may hand an action over once the scheduler is gone; then nothing is called.
    auto action = notifications().pending.at(3).actions[1].receiver;
    // The receiver was copied out of the pending entry, so it can still be called after the
    // scheduler has been destroyed. The log count staying at 1 shows the second call reached
    // nothing.
    action("foreground");
    EXPECT_EQ(engine::GetLog().Count("Got action foreground"), 1u);
    eng->Destroy(script.object());
    Frames(1);
    action("foreground");
    EXPECT_EQ(engine::GetLog().Count("Got action foreground"), 1u);
}

TEST_F(RemindersTest, PauseResumeAndQuitReplaceEveryPendingReminderFromThatMoment) {
    testutil::TempDir dir("reminders");
    Boot();
    // Installed after Boot, which makes the engine, and before the scheduler exists, so the very
    // first hand-over already lands in the record in this folder.
    app::InstallDesktopServices(*eng, dir.path());
    NotificationScript& script = StartReminders();
    auto fileTimes = [&] {
        std::map<int32_t, engine::DateTime> times;
        for (const PendingReminder& r : app::ReadPendingReminders(dir.path())) times[r.id] = r.fireTime;
        return times;
    };
    // Counted from a first start.
    auto expected = [](const engine::DateTime& from) {
        // One table serves every moment below, because pausing, resuming and quitting move the due
        // times but not the count the delays are based on.
        const std::map<int32_t, int> days{{1, 7}, {2, 1}, {3, 2}, {4, 3}, {5, 4}, {7, 6}, {8, 15}};
        std::map<int32_t, engine::DateTime> times;
        // Plus takes seconds here, while the platform's delays are in milliseconds.
        for (const auto& [id, d] : days) times[id] = from.Plus(d * 86400.0);
        return times;
    };
    EXPECT_EQ(fileTimes(), expected(kStart));
    // What the scheduler itself keeps of its latest hand-over.
    std::map<int32_t, engine::DateTime> kept;
    for (const auto& r : script.latestScheduling()) kept[r.id] = r.fireTime;
    EXPECT_EQ(kept, expected(kStart));

    const struct {
        const char* name;
        std::function<void(engine::Engine&)> send;
        const char* logLine;
    } moments[] = {
        {"pause", [](engine::Engine& e) { e.SendPause(true); }, "notification application pause"},
        {"resume", [](engine::Engine& e) { e.SendPause(false); }, "notification application pause"},
        {"quit", [](engine::Engine& e) { e.SendQuit(); }, "notification application quit"},
    };
    for (const auto& m : moments) {
        SCOPED_TRACE(m.name);
        // The three moments fall 20, 40 and 60 hours after the start. Id 2, due at hour 24 at
        // first, must therefore move to hours 44, 64 and 84; a record left from the previous
        // moment would not match.
        clock->Advance(20 * 3600.0);
        engine::GetLog().Clear();
        m.send(*eng);
        // Pause and resume log the same text, so the count of one relies on the log being cleared
        // before each message.
        EXPECT_EQ(engine::GetLog().Count(m.logLine), 1u);
        EXPECT_EQ(fileTimes(), expected(clock->Now()));
    }
}

TEST_F(RemindersTest, ADuplicateSchedulerStillCountsAndSchedulesAndThenGoes) {
    Boot();
    NotificationScript& first = StartReminders();
    // Needs a scene name of its own, or Load would reuse the first builder.
    StartReminders("Again");
    Frames(1);
    EXPECT_EQ(NotificationScript::Instance.get(), &first);
    EXPECT_EQ(eng->FindObjectsOfType<NotificationScript>(true), std::vector<NotificationScript*>{&first});
    EXPECT_EQ(eng->prefs().GetInt("dayPassed"), 3);
    EXPECT_EQ(notifications().clearCalls, 2);
    EXPECT_EQ(notifications().sendCalls, 14);
    // The first scheduler gave id 1 a delay of 7 days; with the second start's count it is 1 - 2 +
    // 7 = 6, so the pending set is the duplicate's.
    EXPECT_EQ(PendingDays().at(1), 6) << "the duplicate counted the second start";
    EXPECT_EQ(first.dayCount, 1) << "the live one keeps the count it read";
}

TEST_F(RemindersTest, SessionsAndTheSecondCounterAdvanceAndANewRunStartsFromTheStoreAlone) {
    testutil::TempDir dir("reminders");
    Boot(dir.path());
    StartReminders("Start", true);
    Frames(1);
    EXPECT_EQ(Preferences::Instance().Session_count(), 1);
    EXPECT_EQ(engine::GetLog().Count("this is user session count 1"), 1u);
    EXPECT_EQ(engine::GetLog().Count("Enabling push notification at session"), 0u);
    AndroidPushNotificationManager& android = *AndroidPushNotificationManager::Instance;
    EXPECT_EQ(android.dayCount, 1);
    EXPECT_EQ(engine::GetLog().Count("1\n"), 1u);
    eng->SendPause(true);
    eng->SendPause(false);
    // Creation read 1, then pause and resume each moved the count by one. The store holds the
    // value for the next step, 4.
    EXPECT_EQ(android.dayCount, 3);
    EXPECT_EQ(eng->prefs().GetInt("dayPassedAndroid"), 4);
    EXPECT_EQ(eng->prefs().GetInt("dayPassed"), 2) << "the reminder counter moves only at creation";
    eng->SendQuit();

    // The folder is opened before Boot releases the old engine, so the new run depends on what was
    // saved by the quit above. The android reference dies with that engine; from here on go
    // through Instance.
    Boot(dir.path());
    EXPECT_FALSE(NotificationScript::Instance);
    EXPECT_FALSE(AndroidPushNotificationManager::Instance);
    EXPECT_TRUE(notifications().pending.empty()) << "a new run has a platform of its own";
    StartReminders("Start", true);
    Frames(1);
    EXPECT_EQ(Preferences::Instance().Session_count(), 2);
    EXPECT_EQ(engine::GetLog().Count("Enabling push notification at session 2"), 1u);
    EXPECT_EQ(NotificationScript::Instance->dayCount, 2);
    EXPECT_EQ(AndroidPushNotificationManager::Instance->dayCount, 4);
}

}  // namespace
}  // namespace servicestest
