/*
 * Exercises Log from outside: each test writes to its own instance, then checks the lines kept in
 * memory, the file or captured stderr. OpenFile and SetVerbose affect only the lines logged after
 * them, so the tests place calls on both sides of the switch. Files live in a TempDir per test and
 * are read back with ReadAll.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "engine/Log.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Copies the stream's buffer in one go, so newlines arrive untouched. A file that cannot be opened
// gives an empty string, not a failure.
std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(LogTest, KeepsRecentLinesInOrderWithTheirLevel) {
    Log log;
    log.Debug("worker 3 arrived");
    log.Error("worker 3 lost: no site");
    log.Debug("3 3 3");

    ASSERT_EQ(log.Lines().size(), 3u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Debug);
    EXPECT_EQ(log.Lines()[1].level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[1].text, "worker 3 lost: no site");
    EXPECT_TRUE(log.Contains("no site"));
    EXPECT_FALSE(log.Contains("boat"));
    // All three texts contain a 3. The last holds it three times, so counting occurrences would
    // give 5 instead of 3.
    EXPECT_EQ(log.Count("3"), 3u) << "a line counts once however often it holds the fragment";
    EXPECT_EQ(log.Count("worker"), 2u);

    log.Clear();
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_FALSE(log.Contains("worker"));
}

TEST(LogTest, DropsTheOldestLinesBeyondTheBound) {
    Log log;
    for (size_t i = 0; i < Log::kKeptLines + 5; ++i) log.Debug("line " + std::to_string(i));
    ASSERT_EQ(log.Lines().size(), Log::kKeptLines);
    EXPECT_EQ(log.Lines().front().text, "line 5");
    EXPECT_EQ(log.Lines().back().text, "line " + std::to_string(Log::kKeptLines + 4));
}

TEST(LogTest, FileGetsEveryLaterLineAppendedVerbatim) {
    testutil::TempDir dir("log");
    const fs::path file = dir / "data" / "brannock.log";
    {
        Log log;
        log.Debug("before the file");
        log.OpenFile(file);
        // Braces and percent signs would be altered or misread if the text were ever used as a
        // format string.
        log.Debug("price {} of {0} at 100%s");
        log.Error("save failed");
    }
    {
        Log log;  // a later run appends
        log.OpenFile(file);
        log.Debug("second run");
    }
    // Both logs have been destroyed by now, so nothing can still sit in their buffers.
    std::string text = ReadAll(file);
    EXPECT_EQ(text.find("before the file"), std::string::npos);
    EXPECT_NE(text.find("[debug] price {} of {0} at 100%s\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[error] save failed\n"), std::string::npos) << text;
    EXPECT_LT(text.find("save failed"), text.find("second run"));
}

TEST(LogTest, UnopenableFileIsLoggedAndTheLogGoesOn) {
    testutil::TempDir dir("log");
    // The temporary stream closes at the end of the statement. A regular file in the parent
    // position makes the path below it impossible to create, even for root.
    std::ofstream(dir / "blocker") << "a file where a folder should be";
    const fs::path file = dir / "blocker" / "brannock.log";

    Log log;
    log.OpenFile(file);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
    EXPECT_TRUE(log.Contains(file.string()));
    log.Debug("still here");
    EXPECT_TRUE(log.Contains("still here"));
}

TEST(LogTest, VerboseEchoesToStderrUntilTurnedOff) {
    Log log;
    ::testing::internal::CaptureStderr();
    log.Debug("silent before");
    log.SetVerbose(true);
    log.Error("loud");
    log.SetVerbose(false);
    log.Debug("silent after");
    std::string echoed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(echoed.find("loud"), std::string::npos);
    EXPECT_EQ(echoed.find("silent"), std::string::npos) << echoed;
    EXPECT_EQ(log.Count("silent"), 2u);
}

TEST(LogTest, NotifyReachesStderrOnceWhetherOrNotTheLogEchoes) {
    for (bool verbose : {false, true}) {
        SCOPED_TRACE(verbose ? "verbose" : "quiet");
        Log log;
        log.SetVerbose(verbose);
        ::testing::internal::CaptureStderr();
        log.Notify("progress will not be saved");
        std::string told = ::testing::internal::GetCapturedStderr();
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines()[0].level, LogLevel::Error);
        size_t first = told.find("progress will not be saved");
        ASSERT_NE(first, std::string::npos);
        // Searching again from one past the first hit finds a second copy, which an echo on top of
        // the notice would produce.
        EXPECT_EQ(told.find("progress will not be saved", first + 1), std::string::npos) << told;
    }
}

}  // namespace
}  // namespace engine
