// `brannock sim` saving often (restarts, a pause with focus loss, purchases), killed with SIGKILL at random
// moments and started again after each kill. After every kill the store must open, pass SQLite's integrity
// check and hold exactly the last save that completed, or the one under way when the kill came: the store
// frames each write to the file with "prefs: saving <digest>" and "prefs: saved <digest>" in the log. The
// kept island must always belong to the kept world number.
// BRANNOCK_SOAK=1 (make soak) runs hundreds of kills instead of a few dozen.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "tests/common/TempDir.h"
#include "workers/IslandProgress.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// What the game's log says about its saves, read on from where the last reading stopped.
class SaveRecord {
  public:
    explicit SaveRecord(fs::path log) : log_(std::move(log)) {}

    // Takes in the complete lines written since the last call.
    void ReadOn() {
        std::ifstream in(log_, std::ios::binary);
        in.seekg(static_cast<std::streamoff>(offset_));
        std::string text(std::istreambuf_iterator<char>(in), {});
        size_t start = 0;
        for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            Take(std::string_view(text).substr(start, end - start));
        offset_ += start;
    }
    // The store was found holding `digest`: the next run starts from it.
    void Settle(const std::string& digest) {
        lastSaved = digest;
        inFlight.reset();
    }

    std::string lastSaved;
    // A save that began and neither completed nor failed.
    std::optional<std::string> inFlight;
    int saves = 0;

  private:
    void Take(std::string_view line) {
        constexpr std::string_view kSaving = "prefs: saving ", kSaved = "prefs: saved ";
        if (auto at = line.find(kSaving); at != line.npos) {
            inFlight = std::string(line.substr(at + kSaving.size()));
        } else if (auto at = line.find(kSaved); at != line.npos) {
            lastSaved = std::string(line.substr(at + kSaved.size()));
            inFlight.reset();
            ++saves;
        } else if (line.find("prefs: cannot save") != line.npos) {
            inFlight.reset();
        }
    }

    fs::path log_;
    size_t offset_ = 0;
};

// Follows the log from its present end (or from the start of a log not yet made), to kill the game right as a
// save begins.
class LogTail {
  public:
    explicit LogTail(fs::path log) : log_(std::move(log)), fd_(open(log_.c_str(), O_RDONLY)) {
        if (fd_ >= 0) lseek(fd_, 0, SEEK_END);
    }
    ~LogTail() {
        if (fd_ >= 0) close(fd_);
    }
    LogTail(const LogTail&) = delete;
    LogTail& operator=(const LogTail&) = delete;

    // Reads until the store has been opened, for at most `limit`; false on the limit.
    bool WaitForTheStore(std::chrono::milliseconds limit) {
        return ReadUntil(limit,
                         [](const std::string& read) { return read.find("prefs: opened ") != read.npos; });
    }
    // Reads until the newest line about saves says one has begun, for at most `limit`; false on the limit.
    bool WaitForASaveToBegin(std::chrono::milliseconds limit) {
        return ReadUntil(limit, [](const std::string& read) {
            size_t saving = read.rfind("prefs: saving "), saved = read.rfind("prefs: saved ");
            return saving != read.npos && (saved == read.npos || saved < saving);
        });
    }

    // Reads until a save has completed, for at most `limit`; false on the limit.
    bool WaitForASaveToComplete(std::chrono::milliseconds limit) {
        return ReadUntil(limit,
                         [](const std::string& read) { return read.find("prefs: saved ") != read.npos; });
    }

  private:
    template <class Done>
    bool ReadUntil(std::chrono::milliseconds limit, Done done) {
        const auto end = std::chrono::steady_clock::now() + limit;
        char buffer[1 << 16];
        while (std::chrono::steady_clock::now() < end) {
            if (fd_ < 0) fd_ = open(log_.c_str(), O_RDONLY);
            ssize_t got = fd_ < 0 ? -1 : read(fd_, buffer, sizeof buffer);
            if (got <= 0) continue;
            pending_.append(buffer, static_cast<size_t>(got));
            if (done(pending_)) {
                pending_.clear();
                return true;
            }
            // Only a line cut at the end of what was read can still matter.
            if (size_t cut = pending_.rfind('\n'); cut != std::string::npos) pending_.erase(0, cut + 1);
        }
        return false;
    }

    fs::path log_;
    int fd_;
    std::string pending_;
};

// Starts the game binary with its output thrown away.
pid_t Spawn(const std::vector<std::string>& args) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, BRANNOCK_BINARY, &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// SQLite's full integrity check of the file, as its first line ("ok" when sound).
std::string IntegrityCheck(const fs::path& file) {
    sqlite3* db = nullptr;
    std::string result = "cannot open";
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        result = "cannot check";
        if (sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &stmt, nullptr) == SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW) {
            result = reinterpret_cast<const char*>(sqlite3_column_text(stmt, 0));
        }
        sqlite3_finalize(stmt);
    }
    sqlite3_close(db);
    return result;
}

bool Soak() {
    const char* soak = std::getenv("BRANNOCK_SOAK");
    return soak && *soak && std::string_view(soak) != "0";
}

TEST(KillTest, EveryKillLeavesTheLastSaveThatCompleted) {
    const int kills = Soak() ? 400 : 30;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto uniform = [&random](double low, double high) {
        return std::uniform_real_distribution<double>(low, high)(random);
    };

    testutil::TempDir dir("kill");
    const fs::path file = dir / "prefs.sqlite";
    SaveRecord record(dir / "brannock.log");
    {
        // The runs play the second world, so that every save holds a world number and that world's island;
        // settings the runs never write (the interface size, the 3D detail) must come through every kill as
        // they were stored.
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        prefs->SetInt("world_index", 1);
        prefs->SetInt("UiScale", 150);
        prefs->SetInt("RenderScale", 50);
        ASSERT_TRUE(prefs->Save());
        record.Settle(prefs->Digest());
    }
    int landedInSave = 0, heldTheSaveUnderWay = 0;
    std::set<std::string> states;

    for (int kill = 1; kill <= kills; ++kill) {
        SCOPED_TRACE("kill " + std::to_string(kill));
        char restartEvery[32], pauseAt[32];
        std::snprintf(restartEvery, sizeof restartEvery, "%.2f", uniform(0.3, 2.0));
        std::snprintf(pauseAt, sizeof pauseAt, "%.2f:%.0f", uniform(0.0, 3.0), uniform(0.0, 600.0));
        LogTail tail(dir / "brannock.log");
        const pid_t pid = Spawn({"brannock", "--data-dir", dir.path().string(), "sim", "--seconds", "100000",
                                 "--policy", "greedy", "--seed", std::to_string(kill), "--restart-every",
                                 restartEvery, "--pause-at", pauseAt, "--away", kill % 3 ? "0" : "120",
                                 // Restarts come sooner than the loading screen's 5 s: straight to the game.
                                 "--start-scene", "GamePlayVivara"});
        ASSERT_GT(pid, 0);
        // A quarter of the kills come at any moment from the start, a quarter at any moment once the store is
        // open (a sanitized build takes long to start), half right as a save begins: a save takes a fraction
        // of a millisecond, and a moment at random seldom falls into one.
        auto sleepUpTo = [&](double microseconds) {
            std::this_thread::sleep_for(
                std::chrono::microseconds(static_cast<int64_t>(uniform(0, microseconds))));
        };
        if (kill % 4 == 1) {
            sleepUpTo(300e3);
        } else if (kill % 4 == 3) {
            // After a save has landed, so that a slow (sanitized) start still moves the save on.
            tail.WaitForTheStore(std::chrono::milliseconds(5000));
            tail.WaitForASaveToComplete(std::chrono::milliseconds(5000));
            sleepUpTo(300e3);
        } else {
            tail.WaitForTheStore(std::chrono::milliseconds(5000));
            sleepUpTo(150e3);
            tail.WaitForASaveToBegin(std::chrono::milliseconds(2000));
            const auto until = std::chrono::steady_clock::now() +
                               std::chrono::microseconds(static_cast<int64_t>(uniform(0.0, 300.0)));
            while (std::chrono::steady_clock::now() < until) {
            }
        }
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the run ended by itself: " << status;

        record.ReadOn();
        if (fs::exists(file)) {
            ASSERT_EQ(IntegrityCheck(file), "ok");
        }
        engine::GetLog().Clear();
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        ASSERT_EQ(prefs->File(), file);
        for (const engine::LogLine& line : engine::GetLog().Lines())
            EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
        EXPECT_EQ(prefs->GetIntInRange("UiScale", 100, 100, 150), 150);
        EXPECT_EQ(prefs->GetIntInRange("RenderScale", 0, 0, 100), 50);
        const std::string digest = prefs->Digest();
        // The kept island is of the kept world, or of the world before it while the first start of the next
        // one is still to come.
        const int32_t worldIndex = prefs->GetInt("world_index", -1);
        EXPECT_GE(worldIndex, 1) << "the world number went back";
        if (const std::string text = prefs->GetString("IslandProgress"); !text.empty()) {
            std::string why;
            const std::optional<IslandProgress> island = IslandProgress::Parse(text, why);
            ASSERT_TRUE(island) << why;
            const bool nextWorldDue = prefs->GetInt("IsFirstTimeStart", 0) == 0;
            EXPECT_TRUE(island->world == worldIndex + 1 || (nextWorldDue && island->world == worldIndex))
                << "island of world " << island->world << " kept in world " << worldIndex + 1;
        }
        if (record.inFlight) {
            ++landedInSave;
            heldTheSaveUnderWay += digest == *record.inFlight;
            ASSERT_TRUE(digest == record.lastSaved || digest == *record.inFlight)
                << "store " << digest << ", last completed save " << record.lastSaved << ", under way "
                << *record.inFlight;
        } else {
            ASSERT_EQ(digest, record.lastSaved) << "the store must hold the last completed save";
        }
        record.Settle(digest);
        states.insert(digest);
    }

    for (const auto& item : fs::directory_iterator(dir.path()))
        EXPECT_EQ(item.path().filename().string().find(".corrupt-"), std::string::npos) << item.path();
    // The runs must have saved, and moved the save on, for the kills to prove anything. A sanitized build on
    // a busy machine starts slowly, so the early kills often come before any save.
    EXPECT_GT(record.saves, kills / 4);
    EXPECT_GT(states.size(), 3u);
    std::printf(
        "[ kills    ] %d kills (seed %u): %d saves completed, %d kills during a save (%d kept it), "
        "%zu different saves held\n",
        kills, seed, record.saves, landedInSave, heldTheSaveUnderWay, states.size());
}

}  // namespace
