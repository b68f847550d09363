// The store's backups (taken at each open, the newest five kept, the start from the newest sound one when the
// store is damaged) and the replacement of the whole store in one transaction.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <chrono>
#include <fstream>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "engine/StoreBackup.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// Runs the store against real SQLite files in a temporary folder and tells the saves apart by a
// number kept under "generation". Opening the store copies it before the new start writes, so a
// backup holds the generation of the start before. The tests read that number straight from the
// copies to see which were kept, then damage files on purpose and look at what the next open
// starts from. The log is shared by the whole process, so tests clear it before the part whose
// error lines they count.
size_t ErrorLines() {
    size_t count = 0;
    for (const LogLine& line : GetLog().Lines()) count += line.level == LogLevel::Error;
    return count;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and the
// next step sees all its bytes.
void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
}

std::string ReadBytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The int under "generation" in a database file read as it lies, or -1.
int Generation(const fs::path& file) {
    sqlite3* db = nullptr;
    int generation = -1;
    // With immutable=1 SQLite takes no locks, makes no companion files and ignores a journal
    // beside the file. The number therefore has to be in the copy itself to be found.
    const std::string uri = "file:" + file.string() + "?immutable=1";
    if (sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) == SQLITE_OK) {
        sqlite3_stmt* stmt = nullptr;
        if (sqlite3_prepare_v2(db, "SELECT value FROM prefs WHERE key = 'generation'", -1, &stmt, nullptr) ==
                SQLITE_OK &&
            sqlite3_step(stmt) == SQLITE_ROW)
            generation = sqlite3_column_int(stmt, 0);
        // The statement has to go before the connection: sqlite3_close refuses with SQLITE_BUSY
        // while one is left. Finalizing a null statement, as after a failed prepare, does nothing.
        sqlite3_finalize(stmt);
    }
    // Reached after a failed open too, since SQLite usually hands out a handle even then and it
    // must be released.
    sqlite3_close(db);
    return generation;
}

class BackupTest : public ::testing::Test {
  protected:
    void SetUp() override { GetLog().Clear(); }

    fs::path File() const { return dir_ / "prefs.sqlite"; }
    fs::path Folder() const { return BackupFolder(dir_); }

    // One start of the game that moves the save on to `generation`, with enough filler for several pages.
    void Start(int generation) {
        // The copy is taken here, before the writes below, so Start(3) after Start(2) leaves a
        // backup of generation 2. A first start finds no save and leaves none.
        auto prefs = PlayerPrefs::Open(dir_);
        prefs->SetInt("generation", generation);
        // 400 values of 60 characters are 24000 bytes before keys, which takes the file past the
        // six pages the torn-page case needs. The filler is the same at every start.
        for (int i = 0; i < 400; ++i)
            prefs->SetString("filler" + std::to_string(i), std::string(60, 'a' + i % 26));
        // A failed assertion returns from Start alone; the calling test goes on.
        ASSERT_TRUE(prefs->Save());
    }

    // Follows the order of ListBackups, newest first.
    std::vector<int> BackupGenerations() const {
        std::vector<int> generations;
        for (const fs::path& backup : ListBackups(Folder())) generations.push_back(Generation(backup));
        return generations;
    }

    testutil::TempDir temp_{"backup"};
    // Initialised from temp_, so it must stay declared after it.
    const fs::path dir_ = temp_.path();
};

TEST_F(BackupTest, EachOpenCopiesTheStoreAsItWasAndTheNewestFiveStay) {
    {
        auto first = PlayerPrefs::Open(dir_);
        EXPECT_TRUE(first->BackupFile().empty()) << "no save yet, nothing to copy";
    }
    EXPECT_FALSE(fs::exists(Folder()));
    fs::create_directories(Folder());
    // Has the prefix and the ending of a backup but no time in between, so pruning must leave it
    // alone.
    WriteBytes(Folder() / "prefs-mine.sqlite", "a player's own file");
    WriteBytes(Folder() / "notes.txt", "kept");
    // A copy cut short by a kill a while ago goes; one that may still be under way stays.
    const fs::path stale = Folder() / "prefs-20260101T000000.000Z.sqlite.partial";
    // Both names carry old times; what separates the two is the last write, which is set back five
    // minutes for the stale one below.
    const fs::path recent = Folder() / "prefs-20260101T000001.000Z.sqlite.partial";
    WriteBytes(stale, "half");
    WriteBytes(recent, "half");
    fs::last_write_time(stale, fs::file_time_type::clock::now() - std::chrono::minutes(5));

    // Starts 1 to 7 copy generations 0 to 6, and keeping five leaves 6 down to 2.
    for (int generation = 0; generation < 8; ++generation) Start(generation);
    EXPECT_THAT(BackupGenerations(), ::testing::ElementsAre(6, 5, 4, 3, 2));
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(recent));
    EXPECT_EQ(ReadBytes(Folder() / "prefs-mine.sqlite"), "a player's own file");
    EXPECT_TRUE(fs::exists(Folder() / "notes.txt"));
    size_t files = 0;
    for (const auto& item : fs::directory_iterator(Folder())) {
        ++files;
        // A copy needs no companion files, and reading it makes none.
        EXPECT_FALSE(item.path().string().ends_with("-wal") || item.path().string().ends_with("-shm"))
            << item.path();
    }
    // Five backups, and the three that stay beside them: the player's file, the notes and the
    // recent partial copy.
    EXPECT_EQ(files, 5u + 3u);

    // A look at the store takes no copy; a store still open elsewhere is copied with what its journal holds.
    auto writer = PlayerPrefs::Open(dir_);
    EXPECT_EQ(Generation(writer->BackupFile()), 7);
    writer->SetInt("generation", 8);
    ASSERT_TRUE(writer->Save());
    // Shows that the writer's journal is still there, so the next copy has to take in generation 8
    // from it and not just from the main file.
    ASSERT_TRUE(fs::exists(dir_ / "prefs.sqlite-wal"));
    EXPECT_TRUE(PlayerPrefs::Open(dir_, PlayerPrefs::Backup::Skip)->BackupFile().empty());
    EXPECT_EQ(Generation(PlayerPrefs::Open(dir_)->BackupFile()), 8);
    // The writer's open and the last one added 7 and 8, which pushed out 2 and 3; the skipped one
    // added nothing.
    EXPECT_THAT(BackupGenerations(), ::testing::ElementsAre(8, 7, 6, 5, 4));
    EXPECT_EQ(ErrorLines(), 0u);
}

TEST(BackupNames, AreOrderedByTimeThenSequenceAndOnlyTheirShapeCounts) {
    testutil::TempDir dir("backup-names");
    // Written in the expected order, newest first. Sequences compare as numbers, so -10 is newer
    // than -2, and the name without one is the oldest of its millisecond.
    const std::vector<std::string> backups = {
        "prefs-20261222T230957.123Z-10.sqlite", "prefs-20261222T230957.123Z-2.sqlite",
        "prefs-20261222T230957.123Z.sqlite",    "prefs-20261222T230957.122Z-3.sqlite",
        "prefs-20251222T230957.999Z.sqlite",
    };
    // Near misses: a sequence starts at 2 and has no leading zero, milliseconds are required, the
    // date is all digits, and case and ending must match.
    const std::vector<std::string> others = {
        "prefs-20261222T230957.123Z-1.sqlite",   "prefs-20261222T230957.123Z-02.sqlite",
        "prefs-20261222T230957Z.sqlite",         "prefs-20261222T230957.123Z.sqlite.partial",
        "prefs-20261222T230957.123Z.sqlite-wal", "prefs.sqlite.corrupt-20261222T230957Z",
        "Prefs-20261222T230957.123Z.sqlite",     "prefs-2026122XT230957.123Z.sqlite",
    };
    // Empty files are enough, since the listing goes by name and kind, not by content.
    for (const auto& name : backups) WriteBytes(dir / name, "");
    for (const auto& name : others) WriteBytes(dir / name, "");
    fs::create_directory(dir / "prefs-20271222T230957.123Z.sqlite");  // a folder is no backup

    std::vector<std::string> listed;
    for (const fs::path& file : ListBackups(dir.path())) listed.push_back(file.filename().string());
    EXPECT_EQ(listed, backups);
    EXPECT_TRUE(ListBackups(dir / "missing").empty());
}

struct Restore {
    const char* name;
    std::vector<bool> damaged;  // per backup, newest first
    int generation;             // what the store starts from; -1: empty
};

// GoogleTest finds this by the type's namespace and prints the case name instead of raw bytes.
void PrintTo(const Restore& restore, std::ostream* out) {
    *out << restore.name;
}

// Three backups hold generations 2, 1 and 0, so the expected one is that of the first undamaged
// entry.
const Restore kRestores[] = {
    {"FromTheNewest", {false, false, false}, 2},
    {"PastADamagedNewest", {true, false, false}, 1},
    {"PastTwoDamaged", {true, true, false}, 0},
    {"EmptyWhenNoneIsSound", {true, true, true}, -1},
};

class RestoreTest : public BackupTest, public ::testing::WithParamInterface<Restore> {};

TEST_P(RestoreTest, StartsADamagedStoreFromTheNewestSoundBackup) {
    // Leaves the store at generation 3 and, as the first start copies nothing, three backups of 2,
    // 1 and 0.
    for (int generation = 0; generation < 4; ++generation) Start(generation);
    const std::vector<fs::path> backups = ListBackups(Folder());
    ASSERT_EQ(backups.size(), 3u);
    ASSERT_GT(fs::file_size(backups[1]), 4096u * 6) << "the torn page must lie inside the file";
    for (size_t i = 0; i < backups.size(); ++i) {
        if (!GetParam().damaged[i]) continue;
        // Alternately a file SQLite cannot open and one with a torn page that only the check finds.
        if (i % 2 == 0) {
            WriteBytes(backups[i], std::string(5000, 'Z'));
        } else {
            // Opening for both reading and writing keeps the rest of the file; writing alone would
            // empty it.
            std::fstream io(backups[i], std::ios::binary | std::ios::in | std::ios::out);
            // Bytes 20580 to 23579 lie within the sixth 4096-byte page, so the header stays intact
            // and the file still opens.
            io.seekp(4096 * 5 + 100);
            io << std::string(3000, '\xff');
        }
    }
    WriteBytes(File(), "not a database at all, and long enough to be read as one" + std::string(4096, 'x'));
    GetLog().Clear();

    auto prefs = PlayerPrefs::Open(dir_);

    ASSERT_EQ(prefs->File(), File());
    EXPECT_EQ(prefs->GetInt("generation", -1), GetParam().generation);
    ASSERT_EQ(ErrorLines(), 1u) << "one line for the damage and the start";
    const LogLine* line = nullptr;
    for (const LogLine& l : GetLog().Lines())
        if (l.level == LogLevel::Error) line = &l;
    EXPECT_THAT(line->text, ::testing::HasSubstr("moved it aside to " + File().string() + ".corrupt-"));
    if (GetParam().generation < 0) {
        EXPECT_THAT(line->text, ::testing::EndsWith("started empty: no backup of the 3 in " +
                                                    Folder().string() + " is sound"));
        EXPECT_TRUE(prefs->BackupFile().empty());
        EXPECT_TRUE(prefs->Entries().empty());
    } else {
        // The list is newest first, so generation 2 is at index 0 and generation 0 at index 2.
        const fs::path from = backups[backups.size() - 1 - GetParam().generation];
        EXPECT_THAT(line->text, ::testing::EndsWith("started from the backup " + from.string()));
        EXPECT_EQ(prefs->BackupFile(), from) << "the backup holds what the store starts from";
        // The 400 fillers and the generation.
        EXPECT_EQ(prefs->Entries().size(), 401u);
    }
    EXPECT_EQ(ListBackups(Folder()), backups) << "restoring takes no copy and removes none";

    // The store goes on as any other.
    prefs->SetInt("generation", 9);
    ASSERT_TRUE(prefs->Save());
    // Closes the store, so the 9 below is read back from the file.
    prefs.reset();
    EXPECT_EQ(PlayerPrefs::Open(dir_)->GetInt("generation"), 9);
    EXPECT_EQ(ErrorLines(), 1u);
}

// The names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Backups, RestoreTest, ::testing::ValuesIn(kRestores),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BackupTest, ABackupThatCannotBeMadeCostsOneLineAndNothingElse) {
    Start(1);
    // The single start had nothing to copy and made no folder, so its path is free for a plain
    // file that blocks it.
    WriteBytes(Folder(), "a file where the folder should be");
    GetLog().Clear();
    auto prefs = PlayerPrefs::Open(dir_);
    EXPECT_EQ(prefs->File(), File());
    EXPECT_TRUE(prefs->BackupFile().empty());
    EXPECT_EQ(prefs->GetInt("generation"), 1);
    ASSERT_EQ(ErrorLines(), 1u);
    EXPECT_TRUE(GetLog().Contains("prefs: cannot back up " + File().string()));
    prefs->SetInt("generation", 2);
    EXPECT_TRUE(prefs->Save());
}

TEST_F(BackupTest, ReplaceAllWritesTheNewContentsInOneTransaction) {
    {
        auto prefs = PlayerPrefs::Open(dir_);
        prefs->SetInt("old", 1);
        prefs->SetString("kept?", "no");
        ASSERT_TRUE(prefs->Save());
    }
    const std::vector<PrefItem> items = {{"level", 12}, {"speed", 1.5f}, {"kept?", std::string("replaced")}};
    {
        auto prefs = PlayerPrefs::Open(dir_);
        // A write that fails part way leaves the file as it was.
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        // A trigger is stored in the database itself, so one made on this second connection also
        // stops the inserts of the store under test.
        ASSERT_EQ(sqlite3_exec(db,
                               "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'speed' "
                               "BEGIN SELECT RAISE(ABORT, 'disk says no'); END",
                               nullptr, nullptr, nullptr),
                  SQLITE_OK);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(prefs->ReplaceAll(items));
        EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("disk says no"));
        // A separate open reads what is in the file rather than what the first store holds in
        // memory, and Skip keeps this look from adding a backup.
        EXPECT_EQ(PlayerPrefs::Open(dir_, PlayerPrefs::Backup::Skip)->GetString("kept?"), "no");
        ASSERT_EQ(sqlite3_exec(db, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        // The same store object must be able to replace everything after its failed try.
        EXPECT_TRUE(prefs->ReplaceAll(items));
    }
    auto prefs = PlayerPrefs::Open(dir_);
    std::vector<std::string> listed;
    for (const PrefEntry& e : prefs->Entries()) listed.push_back(e.key + "=" + e.valueText);
    // "old" is gone because the new contents replace the store instead of merging into it. Entries
    // come sorted by key, not in the order of the items.
    EXPECT_THAT(listed, ::testing::ElementsAre("kept?=replaced", "level=12", "speed=1.5"));

    auto memory = PlayerPrefs::InMemory();
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(memory->ReplaceAll(items)) << "nothing to write to";
    EXPECT_THAT(::testing::internal::GetCapturedStderr(), ::testing::HasSubstr("nothing was replaced"));
}

}  // namespace
}  // namespace engine
