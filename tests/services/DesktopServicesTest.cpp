// The desktop stand-ins: the events file, the pending-reminders file and its form.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "app/DesktopServices.h"
#include "services/AnalyticEvents.h"
#include "services/PendingReminders.h"
#include "tests/common/TempDir.h"
#include "tests/services/ServicesFixture.h"

namespace servicestest {
namespace {

// Expects one complete JSON value per line; a damaged or blank line throws and fails the test. A
// file that doesn't exist gives an empty list.
std::vector<nlohmann::json> JsonLines(const std::filesystem::path& file) {
    std::vector<nlohmann::json> lines;
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);) lines.push_back(nlohmann::json::parse(line));
    return lines;
}

class DesktopServicesTest : public ServicesTest {
  protected:
    void SetUp() override {
        ServicesTest::SetUp();
        Boot();
        // Has to follow Boot, since it replaces services of the engine that Boot created.
        app::InstallDesktopServices(*eng, dir.path());
    }
    // The title is fixed, so expected entries differ only in id, fire time and message.
    Reminder Make(int32_t id, int64_t delayMs, std::string message) {
        Reminder r;
        r.id = id;
        r.delayMs = delayMs;
        r.title = "Brannock";
        r.message = std::move(message);
        return r;
    }
    // The framework builds a new fixture for each test, so every test starts with its own folder.
    testutil::TempDir dir{"desktop"};
};

TEST_F(DesktopServicesTest, EventsReachTheFileOneLineEachFromTheFrameAfterInitialising) {
    Load("Start", [](engine::Scene& s) { s.Create("AnalyticEvents").AddComponent<AnalyticEvents>(); });
    AnalyticEvents& logger = *AnalyticEvents::Instance;
    logger.LogAd_rewarded_shownEvent("free gems");  // still initialising: dropped
    // The dropped event must not even create the file.
    EXPECT_FALSE(std::filesystem::exists(dir / app::kEventsFile));

    // One frame completes the initialising, and from then on events are written.
    Frames(1);
    clock->Advance(2.5);
    logger.LogAd_rewarded_shownEvent("free gems");
    logger.LogLevel_achievedEvent(10);
    const auto lines = JsonLines(dir / app::kEventsFile);
    // The stamp comes from the wall clock: the 2.5 s step shows as 02.5000000, with seven decimals
    // and the zone offset. The clock stands still between the two calls, so all lines share it.
    const std::string at = "2027-01-01T01:00:02.5000000+01:00";
    // Two calls give three lines, because reaching a level is logged twice: once under a general
    // name with the level as parameter, and once with the level in the name and null parameters.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0],
              (nlohmann::json{
                  {"time", at}, {"name", "ad_rewarded_shown"}, {"params", {{"placement", "free gems"}}}}));
    EXPECT_EQ(lines[1],
              (nlohmann::json{{"time", at}, {"name", "level_achieved"}, {"params", {{"level", 10}}}}));
    EXPECT_EQ(lines[2], (nlohmann::json{{"time", at}, {"name", "level_10_achieved"}, {"params", nullptr}}));
}

TEST_F(DesktopServicesTest, ARemindersFileReplacesByIdAndClearsWhatIsDueByTheWallClock) {
    LocalNotifications& plugin = *platform().localNotifications;
    const std::filesystem::path file = dir / app::kNotificationsFile;
    // 86'400'000 ms is one day, so the delays are one, two and three days.
    plugin.SendNotification(Make(1, 86'400'000, "one"));
    plugin.SendNotification(Make(2, 2 * 86'400'000, "two"));
    plugin.SendNotification(Make(1, 3 * 86'400'000, "one again"));
    // The second send with id 1 removes the earlier entry and appends the new one, which is why id
    // 2 now comes first. Fire times are the current time plus the delay.
    const std::vector<PendingReminder> afterSends{{2, kStart.Plus(2 * 86400.0), "Brannock", "two"},
                                                  {1, kStart.Plus(3 * 86400.0), "Brannock", "one again"}};
    EXPECT_EQ(app::ReadPendingReminders(dir.path()), afterSends);
    // Each hand-over must leave no `.new` file beside the real one.
    EXPECT_FALSE(std::filesystem::exists(file.string() + ".new"));

    plugin.ClearNotifications();  // nothing is due yet
    EXPECT_EQ(app::ReadPendingReminders(dir.path()), afterSends);
    // Now equals the fire time of id 2 exactly, so this checks that being due includes the moment
    // itself. Id 1 has a day left and stays.
    clock->Advance(2 * 86400.0);  // the second is due this very moment
    plugin.ClearNotifications();
    EXPECT_EQ(app::ReadPendingReminders(dir.path()), (std::vector<PendingReminder>{afterSends[1]}));

    // A damaged file is reported once per reading and replaced by the next hand-over.
    std::ofstream(file, std::ios::trunc) << "[{\"id\": 1,";
    engine::GetLog().Clear();
    plugin.SendNotification(Make(5, 1000, "five"));
    // Counted before the file is read again below, so the single line comes from the send alone.
    EXPECT_EQ(engine::GetLog().Count("notifications.json: top: not JSON; its reminders are dropped"), 1u);
    EXPECT_EQ(app::ReadPendingReminders(dir.path()),
              (std::vector<PendingReminder>{{5, clock->Now().Plus(1.0), "Brannock", "five"}}));
}

TEST(PendingRemindersTest, TheFileFormReadsBackAndEveryFaultIsNamedWithItsPlace) {
    // The values strain the form: a fraction of a second, offsets of both signs, a negative id, an
    // empty title, quotes inside a text and a non-ASCII letter. The LL suffix keeps the
    // multiplication from overflowing an int.
    const std::vector<PendingReminder> reminders{
        {8, {1798761600LL * 1000000 + 123456, -330}, "Brannock", "It's been a while, \"boss\"."},
        {-1, {0, 840}, "", "ü"}};
    const std::string text = PendingRemindersJson(reminders);
    EXPECT_EQ(ParsePendingReminders(text, "n.json"), reminders);
    // An empty array is a valid file without reminders, unlike the empty text in the cases below.
    EXPECT_EQ(ParsePendingReminders("[]", "n.json"), std::vector<PendingReminder>{});

    // Holds three sound members without id or braces, so a case can add just the fault it is
    // about.
    const std::string ok = R"("fireTime": "2027-01-01T01:00:00.0000000+01:00", "title": "t", "message": "m")";
    // The ids 2147483648 and -2147483649 lie one past either end of the 32-bit range. A repeated
    // id is reported at its second place, [1], and a well-formed but impossible date such as 30
    // February is refused too.
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "n.json: top: not JSON"},
        {"{}", "n.json: top: expects an array"},
        {"[1]", "n.json: [0]: expects an object"},
        {"[{" + ok + "}]", "n.json: [0]: missing \"id\""},
        {R"([{"id": 1, "extra": 0, )" + ok + "}]", "n.json: [0]: unknown key \"extra\""},
        {R"([{"id": 1.5, )" + ok + "}]", "n.json: [0].id: expects a whole number"},
        {R"([{"id": 2147483648, )" + ok + "}]", "n.json: [0].id: expects a 32-bit whole number"},
        {R"([{"id": -2147483649, )" + ok + "}]", "n.json: [0].id: expects a 32-bit whole number"},
        {R"([{"id": 1, )" + ok + R"(}, {"id": 1, )" + ok + "}]", "n.json: [1].id: id 1 appears twice"},
        {R"([{"id": 1, "fireTime": "2027-02-30T00:00:00Z", "title": "t", "message": "m"}])",
         "n.json: [0].fireTime: expects a date and time"},
        {R"([{"id": 1, "fireTime": 5, "title": "t", "message": "m"}])",
         "n.json: [0].fireTime: expects a text"},
        {R"([{"id": 1, "fireTime": "2027-01-01T01:00:00Z", "title": null, "message": "m"}])",
         "n.json: [0].title: expects a text"},
        {R"([{"id": 1, "fireTime": "2027-01-01T01:00:00Z", "title": "t"}])",
         "n.json: [0]: missing \"message\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            ParsePendingReminders(c.text, "n.json");
            // Reached only if parsing did not throw, which means the fault was accepted.
            ADD_FAILURE() << "accepted";
        } catch (const PendingRemindersError& e) {
            // Only the start of the message is compared, so further detail after the place and the
            // fault is allowed.
            EXPECT_EQ(std::string(e.what()).rfind(c.error, 0), 0u) << e.what();
        }
    }
}

}  // namespace
}  // namespace servicestest
