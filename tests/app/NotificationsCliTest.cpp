// `brannock notifications`: the pending reminders as a player's data directory holds them.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/DesktopServices.h"
#include "services/PendingReminders.h"
#include "tests/common/Shell.h"
#include "tests/common/TempDir.h"

namespace {

// Writes a reminders file into a temporary data directory, runs the built binary on it through a
// shell, and compares the exit code and text with exact expectations. The test takes one directory
// through three states in order: no file, a sound file, then a malformed one written over it.
struct Result {
    int code;
    std::string out;
};

// Runs brannock with arguments; stderr is folded into the output when `withStderr`.
Result Brannock(const std::string& args, bool withStderr = false) {
    // An `exec` with only a redirection changes stderr for the rest of the shell line, so the
    // choice holds for the binary whatever arguments follow.
    std::string cmd =
        std::string(withStderr ? "exec 2>&1; " : "exec 2>/dev/null; ") + BRANNOCK_BINARY + " " + args;
    const testutil::ShellResult run = testutil::RunShell(cmd);
    return {run.code, run.out};
}

TEST(NotificationsCliTest, ListsThePendingRemindersSoonestFirstInEitherSpelling) {
    testutil::TempDir dir("notifications-cli");
    const std::string d = "--data-dir " + dir.path().string();
    EXPECT_EQ(Brannock("notifications " + d).out, "") << "no file: nothing pending";

    // 1798761600 s is 2027-01-01T00:00Z, held in microseconds with an offset of 60 minutes. Local
    // time therefore reads 01:00+01:00, and one day later gives the 2027-01-02T01:00 expected
    // below.
    const engine::DateTime day{1798761600LL * 1000000, 60};
    // In file order: not the order they fire in; two fire at the same moment.
    const std::string file = PendingRemindersJson({{8, day.Plus(15 * 86400.0), "Brannock", "fifteen"},
                                                   {3, day.Plus(86400.0), "Brannock", "tomorrow"},
                                                   {2, day.Plus(2 * 86400.0), "Brannock", "later"},
                                                   {1, day.Plus(86400.0), "Brannock", "also tomorrow"}});
    std::ofstream(dir / app::kNotificationsFile) << file;
    // Reminders 3 and 1 fire at the same moment and 3 stands first in the file, yet 1 is listed
    // first: file order does not settle a tie.
    const std::string expected =
        "2027-01-02T01:00:00.0000000+01:00\t1\tBrannock\talso tomorrow\n"
        "2027-01-02T01:00:00.0000000+01:00\t3\tBrannock\ttomorrow\n"
        "2027-01-03T01:00:00.0000000+01:00\t2\tBrannock\tlater\n"
        "2027-01-16T01:00:00.0000000+01:00\t8\tBrannock\tfifteen\n";
    for (const std::string& args : {"notifications " + d, d + " notifications"}) {
        SCOPED_TRACE(args);
        const Result r = Brannock(args);
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, expected);
    }

    std::ofstream(dir / app::kNotificationsFile, std::ios::trunc) << R"([{"id": "one"}])";
    const Result broken = Brannock("notifications " + d, true);
    EXPECT_EQ(broken.code, 1);
    EXPECT_EQ(broken.out,
              "brannock: " + (dir / app::kNotificationsFile).string() + ": [0].id: expects a whole number\n");
}

}  // namespace
