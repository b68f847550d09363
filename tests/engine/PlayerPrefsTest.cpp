/*
 * Tests PlayerPrefs against real SQLite files: values are set, saved, and read back through a
 * second Open, which shows what reached the disk. PrefsDirTest gives the suites a temporary
 * directory, the log returned by GetLog() and raw SQL access that bypasses PlayerPrefs. The
 * parameterized suites then damage the file, plant rows of the wrong type, make SQLite's file
 * calls fail or take away write permission. Each checks three things together: what was loaded,
 * what was logged and what is left on disk. Scopes and reset() calls matter throughout, because
 * they decide when a store closes.
 */
#include <gmock/gmock.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <optional>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"
#include "tests/common/TempDir.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh data directory per test, and a log that only holds this test's lines.
class PrefsDirTest : public ::testing::Test {
  protected:
    // GetLog() returns a log that outlives the fixture, so without this the exact counts of error
    // lines would include those of earlier tests.
    void SetUp() override { GetLog().Clear(); }

    fs::path File() const { return dir_ / "prefs.sqlite"; }

    // The comparison adds 1 for an Error line and 0 for others. Tests use the count to prove that
    // a problem was reported once, not merely reported.
    static size_t ErrorLines() {
        size_t count = 0;
        for (const LogLine& line : GetLog().Lines()) count += line.level == LogLevel::Error;
        return count;
    }

    // Runs SQL on the file through a connection of its own, as another process would.
    void Sql(const std::string& sql) const {
        sqlite3* db = nullptr;
        // A failed ASSERT returns from this helper only; the calling test runs on, though it is
        // marked as failed.
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(code, SQLITE_OK) << (error ? error : "");
        // SQLite allocates the message, so it must be freed by SQLite. On success the pointer is
        // still null, which sqlite3_free accepts.
        sqlite3_free(error);
        sqlite3_close(db);
    }

    // The first column of the first row of a query on the file, as text ("" for none).
    std::string SqlValue(const std::string& sql) const {
        sqlite3* db = nullptr;
        std::string value;
        // Read-only opening keeps a check from creating the file it is looking for. If the open or
        // the query fails, the result stays "", just as for no row.
        if (sqlite3_open_v2(File().c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
            sqlite3_stmt* stmt = nullptr;
            if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) == SQLITE_OK &&
                sqlite3_step(stmt) == SQLITE_ROW) {
                // SQLite returns a null pointer for an SQL NULL, which std::string must not be
                // given. The text belongs to the statement, so it is copied before the finalize
                // below.
                if (auto* text = sqlite3_column_text(stmt, 0)) value = reinterpret_cast<const char*>(text);
            }
            sqlite3_finalize(stmt);
        }
        sqlite3_close(db);
        return value;
    }

    // Every file of the data directory with its bytes, leaving out what holds no data: SQLite's
    // shared-memory index and an empty journal, which any reader may create.
    std::map<std::string, std::string> Files() const {
        // The map orders by name, so two snapshots compare equal whatever order the directory
        // iterator used.
        std::map<std::string, std::string> files;
        for (const auto& item : fs::directory_iterator(dir_)) {
            std::string name = item.path().filename().string();
            // A journal that does hold bytes is kept in the snapshot, since it can contain saved
            // rows that are not yet in the main file.
            if (name.ends_with("-shm") || (name.ends_with("-wal") && fs::file_size(item.path()) == 0))
                continue;
            std::ifstream in(item.path(), std::ios::binary);
            files[name].assign(std::istreambuf_iterator<char>(in), {});
        }
        return files;
    }
    // The names and sizes, for a message.
    static std::string Describe(const std::map<std::string, std::string>& files) {
        std::string text;
        for (const auto& [name, bytes] : files)
            text += name + " (" + std::to_string(bytes.size()) + " bytes) ";
        return text;
    }

    // Must stay declared before dir_, which is initialized from it.
    testutil::TempDir temp_{"prefs"};
    const fs::path dir_ = temp_.path();
};

TEST_F(PrefsDirTest, ValuesSurviveReopenOnlyAfterSave) {
    // Repeats multi-byte characters, both kinds of quote and an SQL comment marker 400 times, so
    // broken escaping, truncation or re-encoding would each show.
    const std::string longText = [] {
        std::string text;
        for (int i = 0; i < 400; ++i) text += "Zimmerei 木工 🪵 façade \"quote\" ';-- ";
        return text;
    }();
    // Values that a detour through short decimal text or a plain comparison could lose: a negative
    // zero, the smallest denormal, the largest finite value, an infinity and a NaN.
    const float floats[] = {11.4f,
                            -0.0f,
                            std::numeric_limits<float>::denorm_min(),
                            std::numeric_limits<float>::max(),
                            -std::numeric_limits<float>::infinity(),
                            std::numeric_limits<float>::quiet_NaN()};
    auto write = [&](PlayerPrefs& prefs) {
        prefs.SetInt("negative", -7);
        prefs.SetInt("min", std::numeric_limits<int32_t>::min());
        prefs.SetInt("max", std::numeric_limits<int32_t>::max());
        for (size_t i = 0; i < std::size(floats); ++i) prefs.SetFloat("float" + std::to_string(i), floats[i]);
        prefs.SetString("long", longText);
        prefs.SetString("empty", "");
        // The explicit length 3 keeps the embedded NUL; built from the literal alone, the string
        // would end after "a".
        prefs.SetString("nul", std::string("a\0b", 3));
    };

    {
        // This store is closed without Save, so the next Open must find nothing.
        auto prefs = PlayerPrefs::Open(dir_);
        ASSERT_EQ(prefs->File(), File());
        write(*prefs);
    }
    {
        auto prefs = PlayerPrefs::Open(dir_);
        EXPECT_TRUE(prefs->Entries().empty()) << "nothing was saved";
        write(*prefs);
        ASSERT_TRUE(prefs->Save());
        prefs->SetInt("negative", 99);  // after the Save: lost on close
        prefs->SetInt("unsaved", 1);
    }
    auto prefs = PlayerPrefs::Open(dir_);
    EXPECT_EQ(prefs->GetInt("negative"), -7);
    EXPECT_FALSE(prefs->HasKey("unsaved"));
    EXPECT_EQ(prefs->GetInt("min"), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(prefs->GetInt("max"), std::numeric_limits<int32_t>::max());
    for (size_t i = 0; i < std::size(floats); ++i) {
        float read = prefs->GetFloat("float" + std::to_string(i), 1.0f);
        if (std::isnan(floats[i])) {
            EXPECT_TRUE(std::isnan(read));
        } else {
            // Compares bits because -0.0f == 0.0f is true and would hide a lost sign. NaN is
            // handled apart: it equals nothing, and its exact bits are not promised.
            EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(floats[i])) << floats[i];
        }
    }
    // The listed text must be the short form of the float. Widened to double, 11.4f would print as
    // 11.3999996 and so on.
    EXPECT_EQ(prefs->Entry("float0")->valueText, "11.4");
    EXPECT_EQ(prefs->GetString("long"), longText);
    // GetString would return "" for a missing key too, so only HasKey shows that the empty value
    // was stored.
    EXPECT_TRUE(prefs->HasKey("empty"));
    EXPECT_EQ(prefs->GetString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(ErrorLines(), 0u);
}

TEST_F(PrefsDirTest, DeletionsPersistAfterSave) {
    {
        auto prefs = PlayerPrefs::Open(dir_);
        for (const char* key : {"a", "b", "c"}) prefs->SetInt(key, 1);
        ASSERT_TRUE(prefs->Save());
        // The key is already on disk here, so the second Save has to remove a row and not just
        // drop a pending write.
        prefs->DeleteKey("b");
        ASSERT_TRUE(prefs->Save());
    }
    {
        auto prefs = PlayerPrefs::Open(dir_);
        EXPECT_TRUE(prefs->HasKey("a"));
        EXPECT_FALSE(prefs->HasKey("b"));
        prefs->DeleteAll();
        prefs->SetString("c", "after");  // a set after DeleteAll outlives it
        ASSERT_TRUE(prefs->Save());
    }
    {
        auto prefs = PlayerPrefs::Open(dir_);
        ASSERT_EQ(prefs->Entries().size(), 1u);
        EXPECT_EQ(prefs->GetString("c"), "after");
        prefs->DeleteAll();
        // No set follows this DeleteAll, so the Save has only deletions to carry out and must
        // still empty the table.
        ASSERT_TRUE(prefs->Save());
    }
    EXPECT_TRUE(PlayerPrefs::Open(dir_)->Entries().empty());
}

TEST_F(PrefsDirTest, FailedSaveIsRolledBackAndKeptForTheNextSave) {
    auto prefs = PlayerPrefs::Open(dir_);
    ASSERT_TRUE(prefs->Save());
    // The trigger refuses only 'b', so the insert of 'a' can succeed first. That makes the test
    // depend on both being in one transaction.
    Sql("CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'b' "
        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    prefs->SetInt("a", 1);
    prefs->SetInt("b", 2);

    EXPECT_FALSE(prefs->Save());
    EXPECT_EQ(ErrorLines(), 1u);
    EXPECT_TRUE(GetLog().Contains("disk says no"));
    EXPECT_EQ(GetLog().Count("prefs: saving"), 1u);
    EXPECT_EQ(GetLog().Count("prefs: saved"), 0u) << "the Save began and never completed";
    // A second store reads the file while the first still holds its unsaved changes, so this sees
    // only what was committed.
    EXPECT_TRUE(PlayerPrefs::Open(dir_)->Entries().empty()) << "'a' must not be written without 'b'";

    Sql("DROP TRIGGER refuse");
    // Nothing is set again in between: the failed Save must have kept both changes pending.
    EXPECT_TRUE(prefs->Save());
    // Closes the old store before the new one opens, so the values below come from the file and
    // not from memory.
    prefs.reset();
    prefs = PlayerPrefs::Open(dir_);
    EXPECT_EQ(prefs->GetInt("a"), 1);
    EXPECT_EQ(prefs->GetInt("b"), 2);
}

TEST_F(PrefsDirTest, UncreatableDataDirFallsBackToMemory) {
    std::ofstream(dir_ / "blocker") << "a file where a folder should be";
    ::testing::internal::CaptureStderr();
    // The parent is a regular file, so the folder cannot be created whatever rights the test runs
    // with.
    auto prefs = PlayerPrefs::Open(dir_ / "blocker" / "data");
    const std::string told = ::testing::internal::GetCapturedStderr();
    EXPECT_TRUE(prefs->File().empty());
    ASSERT_EQ(ErrorLines(), 1u);
    EXPECT_EQ(told, "brannock: " + GetLog().Lines()[0].text + "\n") << "the player hears of it once";
    EXPECT_NE(told.find("progress will not be saved"), std::string::npos);
    prefs->SetInt("k", 3);
    // Save reports success in memory too, so callers need no special case for a store without a
    // file.
    EXPECT_TRUE(prefs->Save());
    EXPECT_EQ(prefs->GetInt("k"), 3);
}

// One way to ruin a store file. With withWal set, the test also puts a journal beside it, which
// has to travel with the damaged file.
struct Damage {
    const char* name;
    std::function<void(const fs::path& file)> make;
    bool withWal = false;
};

// prefs.sqlite.corrupt-<UTC time like 20261222T230957Z>
bool IsAsideName(const std::string& name) {
    const std::string prefix = "prefs.sqlite.corrupt-";
    const std::string shape = "ddddddddTddddddZ";  // d: any digit
    // Requires the full length of 21 + 16 = 37 characters, so the journal moved along with the
    // file, whose name ends in "-wal", is not counted as a second aside file. rfind from position
    // 0 matches only at the start.
    if (name.size() != prefix.size() + shape.size() || name.rfind(prefix, 0) != 0) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        char c = name[prefix.size() + i];
        // A 'd' in the shape accepts any digit; 'T' and 'Z' must match themselves. The cast is
        // needed because isdigit is undefined for negative char values.
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
    }
    return true;
}

// gtest finds this overload by argument type and prints the case name in failures instead of the
// raw bytes of the struct. The other PrintTo functions here serve the same end.
void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

// Builds a valid SQLite file with any schema, for cases where the file is sound but the table is
// not the expected one, or as a base to damage afterwards.
void MakeDb(const fs::path& file, const std::string& sql) {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    sqlite3_close(db);
}

const Damage kDamages[] = {
    {"Garbage", [](const fs::path& file) { WriteBytes(file, std::string(5000, '\x5a') + "not a database"); },
     true},
    {"WrongTable", [](const fs::path& file) { MakeDb(file, "CREATE TABLE settings(name, value)"); }},
    {"WrongColumns",
     [](const fs::path& file) { MakeDb(file, "CREATE TABLE prefs(key TEXT PRIMARY KEY, v)"); }},
    {"Truncated",
     [](const fs::path& file) {
         // 2000 rows of over 80 bytes spread the table over many pages. Cutting the file in half
         // leaves a valid header that promises more pages than exist, so the damage is not visible
         // from the first bytes.
         MakeDb(file,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO prefs SELECT 'key' || i, 'string', printf('%.80c', 'x') FROM n");
         fs::resize_file(file, fs::file_size(file) / 2);
     }},
    {"TornPage",
     [](const fs::path& file) {
         MakeDb(file,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO prefs SELECT 'key' || i, 'string', printf('%.80c', 'x') FROM n");
         // Opening for both in and out keeps the existing content; out alone would truncate the
         // file.
         std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
         // With 4096-byte pages this is offset 20580, 100 bytes into the sixth page. The 3000
         // bytes end at 23580, before the next page at 24576, so one page is torn and the header
         // stays intact.
         io.seekp(4096 * 5 + 100);
         io << std::string(3000, '\xff');
     }},
};

class DamagedStoreTest : public PrefsDirTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsMovedAsideAndReplacedByAnEmptyStore) {
    GetParam().make(File());
    if (GetParam().withWal) WriteBytes(fs::path(File().string() + "-wal"), "stale journal");
    // The bytes are taken before Open touches the file, to be compared with the file moved aside.
    std::string original;
    {
        std::ifstream in(File(), std::ios::binary);
        original.assign(std::istreambuf_iterator<char>(in), {});
    }
    GetLog().Clear();

    auto prefs = PlayerPrefs::Open(dir_);

    std::vector<fs::path> aside;
    for (const auto& item : fs::directory_iterator(dir_)) {
        std::string name = item.path().filename().string();
        if (IsAsideName(name)) aside.push_back(item.path());
    }
    // ASSERT, because aside[0] is used below. More than one would mean that a single Open moved
    // the file twice.
    ASSERT_EQ(aside.size(), 1u);
    std::string kept;
    {
        std::ifstream in(aside[0], std::ios::binary);
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(kept, original) << "the damaged file must be kept as it was";
    if (GetParam().withWal) {
        // SQLite finds a journal by the name of its database, so the pair must keep matching names
        // to be of use together. Left behind, the journal would also sit next to the new empty
        // store.
        EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));
    }

    ASSERT_EQ(ErrorLines(), 1u);
    EXPECT_TRUE(GetLog().Contains(File().string()));
    EXPECT_TRUE(GetLog().Contains(aside[0].string()));
    for (const LogLine& line : GetLog().Lines())
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;

    EXPECT_EQ(prefs->File(), File());
    EXPECT_TRUE(prefs->Entries().empty());
    // The replacement has to be a working store on disk and not a fallback to memory, so a value
    // is saved and read back.
    prefs->SetFloat("speed", 1.5f);
    ASSERT_TRUE(prefs->Save());
    prefs.reset();
    EXPECT_EQ(PlayerPrefs::Open(dir_)->GetFloat("speed"), 1.5f);
    // The log was not cleared since the first Open, so this still counts that one error: opening
    // the replacement adds none.
    EXPECT_EQ(ErrorLines(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Prefs, DamagedStoreTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Both kinds of store must behave the same in memory.
class PrefsBehaviourTest : public PrefsDirTest, public ::testing::WithParamInterface<bool> {
  protected:
    // True gives a store on disk, false one without a file. Tests in this suite can therefore not
    // rely on anything being reloaded.
    std::unique_ptr<PlayerPrefs> Make() {
        return GetParam() ? PlayerPrefs::Open(dir_) : PlayerPrefs::InMemory();
    }
};

TEST_P(PrefsBehaviourTest, ReadingAnotherTypeGivesTheFallback) {
    auto prefs = Make();
    prefs->SetInt("i", 5);
    prefs->SetFloat("f", 2.5f);
    // The string looks like a number on purpose: GetInt must return the fallback and not parse it.
    prefs->SetString("s", "7");
    EXPECT_EQ(prefs->GetFloat("i", -1.0f), -1.0f);
    EXPECT_EQ(prefs->GetString("i", "none"), "none");
    EXPECT_EQ(prefs->GetInt("f", -1), -1);
    EXPECT_EQ(prefs->GetInt("s", -1), -1);
    EXPECT_EQ(prefs->GetInt("missing", 42), 42);

    prefs->SetString("i", "now text");  // a later set of another type replaces the value
    EXPECT_EQ(prefs->GetInt("i", -1), -1);
    EXPECT_EQ(prefs->GetString("i"), "now text");
    EXPECT_TRUE(prefs->Save());
    EXPECT_EQ(prefs->Entry("i")->type, PrefType::String);
}

TEST_P(PrefsBehaviourTest, EntriesAreSortedByKeyWithTheirText) {
    auto prefs = Make();
    prefs->SetString("zeta", "last");
    prefs->SetInt("Alpha", -42);
    prefs->SetFloat("beta", 0.1f);
    prefs->SetFloat("big", 1e30f);
    prefs->SetInt("ärger", 1);
    prefs->SetInt("gone", 1);
    prefs->DeleteKey("gone");

    std::vector<std::string> keys, texts;
    for (const PrefEntry& entry : prefs->Entries()) {
        keys.push_back(entry.key);
        texts.push_back(entry.valueText);
    }
    // The order is by bytes, not by language: 'A' is 0x41 and comes before lowercase letters,
    // while the UTF-8 form of 'ä' starts with 0xC3 and so follows "zeta".
    EXPECT_THAT(keys, ::testing::ElementsAre("Alpha", "beta", "big", "zeta", "ärger"));
    EXPECT_THAT(texts, ::testing::ElementsAre("-42", "0.1", "1e+30", "last", "1"));
    EXPECT_EQ(prefs->Entry("beta")->type, PrefType::Float);
    EXPECT_FALSE(prefs->Entry("gone").has_value());
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsBehaviourTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnDisk" : "InMemory"; });

TEST_F(PrefsDirTest, SavesAreFramedWithTheDigestThatTheReopenedStoreHas) {
    auto prefs = PlayerPrefs::Open(dir_);
    prefs->SetInt("level", 3);
    prefs->SetFloat("progress", std::numeric_limits<float>::quiet_NaN());
    prefs->SetString("money", "{\"value\":1.5,\"moneyPrefix\":2}");
    // Taken before Save, to show that saving changes nothing in the digest and that both log lines
    // carry this value.
    const std::string digest = prefs->Digest();
    ASSERT_TRUE(prefs->Save());

    std::vector<std::string> lines;
    for (const LogLine& line : GetLog().Lines()) lines.push_back(line.text);
    // The complete list is compared, so an extra line or a different order fails as well.
    EXPECT_THAT(lines, ::testing::ElementsAre("prefs: opened " + File().string() + " with 0 keys",
                                              "prefs: saving " + digest, "prefs: saved " + digest));
    EXPECT_EQ(PlayerPrefs::Open(dir_)->Digest(), digest);

    auto same = PlayerPrefs::InMemory();
    same->SetString("money", "{\"value\":1.5,\"moneyPrefix\":2}");
    // Negating flips the sign bit of the NaN, giving different bits with the same meaning.
    same->SetFloat("progress", -std::numeric_limits<float>::quiet_NaN());
    same->SetInt("level", 3);
    EXPECT_EQ(same->Digest(), digest) << "the content counts, not the order of writes or the NaN's bits";
    // 3 and 3.0f could look alike as text, so the digest has to include the type to tell them
    // apart.
    same->SetFloat("level", 3.0f);
    EXPECT_NE(same->Digest(), digest) << "the type counts";

    // Nothing to write, or nowhere to write it: no lines.
    GetLog().Clear();
    // prefs has no changes since its last Save, and same has no file. Both still report success.
    EXPECT_TRUE(prefs->Save());
    EXPECT_TRUE(same->Save());
    EXPECT_TRUE(GetLog().Lines().empty());
}

// A row that SQLite can hold but PlayerPrefs cannot use. The why text is matched inside the
// rejection line of the log.
struct UnfitRow {
    const char* name;
    const char* values;  // the row of key 'bad' as SQL
    const char* why;
};

void PrintTo(const UnfitRow& row, std::ostream* out) {
    *out << row.name;
}

// The first two lie one step outside the 32-bit range, -2147483648 to 2147483647. The others pair
// a type name with a value of another storage class, or have no usable type at all.
const UnfitRow kUnfitRows[] = {
    {"IntAbove32Bits", "('bad', 'int', 2147483648)", "2147483648 does not fit 32 bits"},
    {"IntBelow32Bits", "('bad', 'int', -2147483649)", "-2147483649 does not fit 32 bits"},
    {"TextInIntRow", "('bad', 'int', '12')", "text in an int row"},
    {"RealInIntRow", "('bad', 'int', 12.0)", "a real in an int row"},
    {"NullInIntRow", "('bad', 'int', NULL)", "NULL in an int row"},
    {"TextInFloatRow", "('bad', 'float', 'fast')", "text in a float row"},
    {"NumberInStringRow", "('bad', 'string', 5)", "an integer in a string row"},
    {"UnknownType", "('bad', 'bool', 1)", "unknown type 'bool'"},
    {"NoType", "('bad', NULL, 1)", "unknown type ''"},
};

class UnfitRowTest : public PrefsDirTest, public ::testing::WithParamInterface<UnfitRow> {
  protected:
    void SetUp() override {
        // The base SetUp is hidden by this override and has to be called explicitly.
        PrefsDirTest::SetUp();
        auto prefs = PlayerPrefs::Open(dir_);
        prefs->SetInt("level", 12);
        prefs->SetFloat("speed", 1.5f);
        prefs->SetString("money", "{\"value\":3,\"moneyPrefix\":1}");
        prefs->SetInt("bad", 7);
        ASSERT_TRUE(prefs->Save());
        // Closes the store before the schema is edited underneath it by other connections.
        prefs.reset();
        // The table refuses rows without a known type; another program writing the file might not.
        Sql("PRAGMA writable_schema = ON; "
            "UPDATE sqlite_master SET sql = replace(sql, 'NOT NULL', '') WHERE name = 'prefs'");
        Sql(std::string("PRAGMA ignore_check_constraints = ON; INSERT OR REPLACE INTO prefs VALUES") +
            GetParam().values);
        // Puts NOT NULL back so that the table definition again requires a type. SQLite does not
        // check existing rows when the text changes, so a row with a NULL type stays.
        Sql("PRAGMA writable_schema = ON; "
            "UPDATE sqlite_master SET sql = replace(sql, 'type TEXT', 'type TEXT NOT NULL') WHERE name = "
            "'prefs'");
        // Drops the lines from building the store, leaving only those of the Open under test.
        GetLog().Clear();
    }

    void ExpectTheOtherRows(const PlayerPrefs& prefs) {
        EXPECT_EQ(prefs.GetInt("level"), 12);
        EXPECT_EQ(prefs.GetFloat("speed"), 1.5f);
        EXPECT_EQ(prefs.GetString("money"), "{\"value\":3,\"moneyPrefix\":1}");
    }
};

TEST_P(UnfitRowTest, CostsOnlyItsKeyAndStaysUntilTheKeyIsWritten) {
    {
        auto prefs = PlayerPrefs::Open(dir_);
        EXPECT_EQ(prefs->File(), File()) << "the save is neither moved aside nor left unwritable";
        ExpectTheOtherRows(*prefs);
        EXPECT_FALSE(prefs->HasKey("bad"));
        EXPECT_EQ(prefs->GetInt("bad", 42), 42);
        // The fallback is inside the range 0 to 100, so the result can be told from one clamped to
        // either end.
        EXPECT_EQ(prefs->GetIntInRange("bad", 42, 0, 100), 42);
        ASSERT_EQ(ErrorLines(), 1u);
        EXPECT_EQ(GetLog().Count(std::string("prefs: stored bad rejected (") + GetParam().why + ")"), 1u);
        // Changes another key, so that the Save really writes. A save that rewrote the table from
        // memory would lose the unread row here.
        prefs->SetInt("level", 13);
        ASSERT_TRUE(prefs->Save());
    }
    // Asked through SQL because PlayerPrefs itself hides the row.
    EXPECT_EQ(SqlValue("SELECT count(*) FROM prefs WHERE key = 'bad'"), "1") << "kept for a later look";
    {
        auto prefs = PlayerPrefs::Open(dir_);
        EXPECT_EQ(prefs->GetInt("level"), 13);
        // The key is absent in memory but present in the table, so this write has to replace a row
        // that was never loaded.
        prefs->SetInt("bad", 9);
        ASSERT_TRUE(prefs->Save());
    }
    GetLog().Clear();
    EXPECT_EQ(PlayerPrefs::Open(dir_)->GetInt("bad"), 9);
    EXPECT_EQ(ErrorLines(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Prefs, UnfitRowTest, ::testing::ValuesIn(kUnfitRows),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PrefsDirTest, DeletingAnUnfitKeyRemovesItsRowAndKeylessRowsAreSkipped) {
    {
        auto prefs = PlayerPrefs::Open(dir_);
        prefs->SetInt("level", 12);
        ASSERT_TRUE(prefs->Save());
    }
    // One unfit value and two rows whose key is not text: NULL and a blob. SQLite allows NULL in a
    // TEXT primary key of an ordinary table and does not turn a blob into text.
    Sql("INSERT INTO prefs VALUES('bad', 'int', 'x'), (NULL, 'int', 1), (x'00ff', 'int', 2)");
    GetLog().Clear();
    {
        auto prefs = PlayerPrefs::Open(dir_);
        EXPECT_EQ(prefs->GetInt("level"), 12);
        EXPECT_EQ(prefs->Entries().size(), 1u);
        // One line is for 'bad' and one covers both keyless rows together.
        EXPECT_EQ(ErrorLines(), 2u);
        EXPECT_TRUE(GetLog().Contains("prefs: 2 stored rows have no text key; ignored"));
        // The store never listed this key, yet deleting it must still reach the file.
        prefs->DeleteKey("bad");
        ASSERT_TRUE(prefs->Save());
    }
    EXPECT_EQ(SqlValue("SELECT count(*) FROM prefs WHERE key = 'bad'"), "0");
}

// Makes SQLite's default file system fail as a machine in trouble does, while it lives. SQLite opens every
// file through it, so PlayerPrefs meets the trouble where the real one would.
class TroubledDisk {
  public:
    // CannotOpen fails the opening of the main database, ReadFails the reads of opened files, and
    // Full the writes and the shared-memory mapping.
    enum class Trouble { CannotOpen, ReadFails, Full };

    // Copies the default file system, replaces its open call and registers the copy as the new
    // default. The state is static, so one instance at a time may live, and connections opened
    // through it must close before it is destroyed.
    explicit TroubledDisk(Trouble trouble) {
        trouble_ = trouble;
        base_ = sqlite3_vfs_find(nullptr);
        vfs_ = *base_;
        vfs_.zName = "troubled";
        // The copied link belongs to SQLite's own list of file systems; registering sets a new
        // one.
        vfs_.pNext = nullptr;
        vfs_.xOpen = &OpenFile;
        // The 1 makes it the default, which is what brings in connections that name no file
        // system.
        sqlite3_vfs_register(&vfs_, 1);
    }
    ~TroubledDisk() {
        sqlite3_vfs_unregister(&vfs_);
        // Registering the base again with 1 makes it the default for the opens that follow.
        sqlite3_vfs_register(base_, 1);
    }
    // SQLite keeps the address of vfs_, so a copy would have a table that is not registered and
    // would undo the registration a second time.
    TroubledDisk(const TroubledDisk&) = delete;
    TroubledDisk& operator=(const TroubledDisk&) = delete;

  private:
    // The file keeps the base's own layout and calls; only its table of calls is swapped for one that fails.
    static int OpenFile(sqlite3_vfs*, const char* name, sqlite3_file* file, int flags, int* outFlags) {
        // Only the main database is refused. The null pMethods tells SQLite that there is nothing
        // to close after the failure.
        if (trouble_ == Trouble::CannotOpen && (flags & SQLITE_OPEN_MAIN_DB)) {
            file->pMethods = nullptr;
            return SQLITE_CANTOPEN;
        }
        // The base gets its own table as the first argument, not the copy, so it runs as if called
        // directly.
        int code = base_->xOpen(base_, name, file, flags, outFlags);
        if (code != SQLITE_OK || !file->pMethods) return code;
        // The base's call table is constant and shared, so it is copied once and three entries are
        // replaced. The others, such as locking and closing, keep going straight to the base.
        if (!real_) {
            real_ = file->pMethods;
            methods_ = *real_;
            methods_.xRead = &Read;
            methods_.xWrite = &Write;
            methods_.xShmMap = &ShmMap;
        }
        // Files using some other call table are left alone, because real_ would be the wrong
        // target for their calls.
        if (file->pMethods == real_) file->pMethods = &methods_;
        return SQLITE_OK;
    }
    static int Read(sqlite3_file* file, void* data, int size, sqlite3_int64 offset) {
        // The trouble is looked up on each call, not when the file is opened.
        if (trouble_ == Trouble::ReadFails) return SQLITE_IOERR_READ;
        return real_->xRead(file, data, size, offset);
    }
    static int Write(sqlite3_file* file, const void* data, int size, sqlite3_int64 offset) {
        // Reads still pass on a full disk; only growing or changing a file is refused.
        if (trouble_ == Trouble::Full) return SQLITE_FULL;
        return real_->xWrite(file, data, size, offset);
    }
    // On a full disk the shared-memory index of a WAL file cannot grow, so even reading fails.
    static int ShmMap(sqlite3_file* file, int page, int pageSize, int extend, void volatile** memory) {
        if (trouble_ == Trouble::Full) return SQLITE_IOERR_SHMSIZE;
        return real_->xShmMap(file, page, pageSize, extend, memory);
    }

    // SQLite calls plain functions without a pointer to this object, so what they need has to be
    // static.
    static inline Trouble trouble_ = Trouble::CannotOpen;
    static inline sqlite3_vfs* base_ = nullptr;
    static inline const sqlite3_io_methods* real_ = nullptr;
    static inline sqlite3_io_methods methods_{};
    sqlite3_vfs vfs_{};
};

struct Passing {
    const char* name;
    std::optional<TroubledDisk::Trouble> trouble;  // none: another program holds the file locked
    const char* reason;
};

void PrintTo(const Passing& passing, std::ostream* out) {
    *out << passing.name;
}

// DiskFull expects the I/O message because the failing shared-memory call returns a kind of I/O
// error, and it stops the store before any write can report a full disk.
const Passing kPassing[] = {
    {"CannotOpen", TroubledDisk::Trouble::CannotOpen, "unable to open database file"},
    {"ReadFails", TroubledDisk::Trouble::ReadFails, "disk I/O error"},
    {"DiskFull", TroubledDisk::Trouble::Full, "disk I/O error"},
    {"Locked", std::nullopt, "database is locked"},
};

class PassingTroubleTest : public PrefsDirTest, public ::testing::WithParamInterface<Passing> {};

// A problem of the moment says nothing about the save: it stays as it is, the run keeps to memory and never
// writes to it, and the next start without the problem loads it.
TEST_P(PassingTroubleTest, LeavesTheSaveAsItIsAndKeepsToMemory) {
    {
        auto prefs = PlayerPrefs::Open(dir_);
        prefs->SetInt("level", 12);
        prefs->SetString("money", "{\"value\":3,\"moneyPrefix\":1}");
        ASSERT_TRUE(prefs->Save());
    }
    // Taken after the store has closed, so the journal is already in its resting state.
    const auto before = Files();
    GetLog().Clear();
    {
        // Declared first so that it is destroyed last in this block, after prefs and holder have
        // let go of their connections.
        std::optional<TroubledDisk> disk;
        sqlite3* holder = nullptr;
        if (GetParam().trouble) {
            disk.emplace(*GetParam().trouble);
        } else {
            ASSERT_EQ(sqlite3_open(File().c_str(), &holder), SQLITE_OK);
            // The store keeps a write-ahead journal, under which BEGIN EXCLUSIVE alone still lets
            // others read. The exclusive locking mode shuts out readers as well.
            ASSERT_EQ(sqlite3_exec(holder, "PRAGMA locking_mode = EXCLUSIVE; BEGIN EXCLUSIVE", nullptr,
                                   nullptr, nullptr),
                      SQLITE_OK);
        }
        ::testing::internal::CaptureStderr();
        // Open is the only call under capture, so the text compared below is what the player sees
        // at startup.
        auto prefs = PlayerPrefs::Open(dir_);
        const std::string told = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(prefs->File().empty());
        EXPECT_TRUE(prefs->Entries().empty());
        ASSERT_EQ(ErrorLines(), 1u);
        EXPECT_TRUE(GetLog().Contains(File().string()));
        EXPECT_TRUE(GetLog().Contains(GetParam().reason)) << GetLog().Lines()[0].text;
        EXPECT_EQ(told, "brannock: " + GetLog().Lines()[0].text + "\n");
        EXPECT_NE(told.find("progress will not be saved"), std::string::npos);

        // Changes a key that exists in the save, so a write that slipped through would show both
        // in the file bytes and in the level read at the end.
        prefs->SetInt("level", 1);
        EXPECT_TRUE(prefs->Save());
        prefs.reset();
        // In the cases with a troubled disk holder is still null, and closing null does nothing.
        sqlite3_close(holder);
    }
    const auto after = Files();
    EXPECT_TRUE(after == before) << "nothing moved aside, nothing written over: " << Describe(before)
                                 << "became " << Describe(after);
    auto prefs = PlayerPrefs::Open(dir_);
    EXPECT_EQ(prefs->GetInt("level"), 12);
    // Still the one line from the troubled start: the clean reopening adds no error.
    EXPECT_EQ(ErrorLines(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Prefs, PassingTroubleTest, ::testing::ValuesIn(kPassing),
                         [](const auto& info) { return std::string(info.param.name); });

// Root passes every permission check, so as root the store is opened by a child that has dropped to the
// unprivileged "nobody" user.
bool DropToNobody() {
    constexpr uid_t kNobody = 65534;
    // The order matters: once the user id is given up, the process may no longer change its
    // groups. Any step that fails makes the result false.
    return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0;
}

// Dropping root cannot be undone, so it is tried in a child and reported through the exit code.
// Other users need no drop and get true at once.
bool CanGiveUpWriting() {
    if (geteuid() != 0) return true;
    pid_t child = fork();
    // _exit leaves without running the exit handlers and buffered output that the child inherited
    // from the test program.
    if (child == 0) _exit(DropToNobody() ? 0 : 1);
    int status = 0;
    // A failed fork gives -1 and stops at the first condition, before status is looked at.
    return child > 0 && waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

struct ReadOnlyFolder {
    const char* name;
    std::function<void(const fs::path& dir)> make;
    std::vector<std::string> entries;  // "key=value" as listed
};

void PrintTo(const ReadOnlyFolder& folder, std::ostream* out) {
    *out << folder.name;
}

// The store closes on return, so this case has an orderly shutdown, unlike the killed process
// below.
void SaveTwoKeys(const fs::path& dir) {
    auto prefs = PlayerPrefs::Open(dir);
    prefs->SetInt("level", 12);
    prefs->SetString("money", "{\"value\":3,\"moneyPrefix\":1}");
    prefs->Save();
}

const ReadOnlyFolder kReadOnlyFolders[] = {
    {"Saved", SaveTwoKeys, {"level=12", "money={\"value\":3,\"moneyPrefix\":1}"}},
    // A process killed after its last save leaves the newest rows in the journal beside the file.
    {"JournalLeftByAKill",
     [](const fs::path& dir) {
         pid_t child = fork();
         if (child == 0) {
             auto prefs = PlayerPrefs::Open(dir);
             prefs->SetInt("level", 12);
             prefs->SetString("money", "{\"value\":3,\"moneyPrefix\":1}");
             // Leaving by _exit skips the destructor of prefs, so SQLite never closes the file and
             // cannot fold the journal into it. The child also confirms that the journal exists,
             // or the case would test nothing.
             _exit(prefs->Save() && fs::exists(dir / "prefs.sqlite-wal") ? 0 : 1);
         }
         int status = 0;
         // Waits until the child has gone, so its locks are released and the files are final.
         waitpid(child, &status, 0);
         ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
     },
     {"level=12", "money={\"value\":3,\"moneyPrefix\":1}"}},
    {"Empty", [](const fs::path&) {}, {}},
    {"Damaged", [](const fs::path& dir) { WriteBytes(dir / "prefs.sqlite", std::string(5000, 'Z')); }, {}},
};

// Named for gtest's death tests, which run first: the check runs in a child process.
class ReadOnlyFolderDeathTest : public PrefsDirTest, public ::testing::WithParamInterface<ReadOnlyFolder> {
  protected:
    // What goes wrong when the store is opened in the folder that cannot be written, as text.
    std::string Problems() {
        // Collects text instead of using EXPECT, because a failure recorded in the child process
        // would not reach the parent. An empty result means that all went well.
        std::string problems;
        const auto before = Files();
        // The forked child inherits the parent's log, including what make() wrote.
        GetLog().Clear();
        auto prefs = PlayerPrefs::Open(dir_);
        if (!prefs->File().empty()) problems += "the store would write to " + prefs->File().string() + "\n";
        std::vector<std::string> entries;
        for (const PrefEntry& entry : prefs->Entries()) entries.push_back(entry.key + "=" + entry.valueText);
        // Compares content and order, but reports only the number of keys loaded.
        if (entries != GetParam().entries) problems += "loaded " + std::to_string(entries.size()) + " keys\n";
        if (ErrorLines() != 1) problems += std::to_string(ErrorLines()) + " error lines\n";
        // The value differs from the saved 12, so Save has a change at hand that must not reach
        // the folder.
        prefs->SetInt("level", 1);
        if (!prefs->Save()) problems += "Save failed\n";
        // Closing comes before the second snapshot, since closing a store can itself change or
        // remove files.
        prefs.reset();
        if (Files() != before) problems += "the folder changed\n";
        return problems;
    }
};

TEST_P(ReadOnlyFolderDeathTest, LoadsWhatIsThereAndSaysOnceThatProgressWillNotBeSaved) {
    if (!CanGiveUpWriting()) GTEST_SKIP() << "root that cannot drop to another user writes anywhere";
    GetParam().make(dir_);
    // Files are made readable for everyone, because the child may run as a different user from the
    // one who created them.
    for (const auto& item : fs::directory_iterator(dir_)) fs::permissions(item.path(), fs::perms(0644));
    // Everyone may list and enter the folder, but nobody without root's powers may create, rename
    // or delete in it. This has to follow make(), which still needs to write.
    fs::permissions(dir_, fs::perms(0555));
    // The pattern is anchored at both ends, so the child's stderr must be exactly one notice. Text
    // from Problems() would break the match, and its exit code 1 would fail the test too.
    EXPECT_EXIT(
        {
            if (geteuid() == 0 && !DropToNobody()) _exit(3);
            std::string problems = Problems();
            std::fputs(problems.c_str(), stderr);
            _exit(problems.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "^brannock: prefs: [^\n]*; progress will not be saved\n$");
}

// The suffix of each test comes from the name field, so names must be unique and contain only
// letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Prefs, ReadOnlyFolderDeathTest, ::testing::ValuesIn(kReadOnlyFolders),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace engine
