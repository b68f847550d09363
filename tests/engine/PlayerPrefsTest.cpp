#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <bit>
#include <cctype>
#include <cmath>
#include <fstream>
#include <functional>
#include <limits>

#include "engine/Log.h"
#include "engine/PlayerPrefs.h"

namespace engine {
namespace {

namespace fs = std::filesystem;

// A fresh data directory per test, and a log that only holds this test's lines.
class PrefsDirTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "brannock-prefs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
        GetLog().Clear();
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path File() const { return dir_ / "prefs.sqlite"; }

    static size_t ErrorLines() {
        size_t count = 0;
        for (const LogLine& line : GetLog().Lines()) count += line.level == LogLevel::Error;
        return count;
    }

    // Runs SQL on the file through a connection of its own, as another process would.
    void Sql(const std::string& sql) const {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(File().c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int code = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        EXPECT_EQ(code, SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    fs::path dir_;
};

TEST_F(PrefsDirTest, ValuesSurviveReopenOnlyAfterSave) {
    const std::string longText = [] {
        std::string text;
        for (int i = 0; i < 400; ++i) text += "Zimmerei 木工 🪵 façade \"quote\" ';-- ";
        return text;
    }();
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
        prefs.SetString("nul", std::string("a\0b", 3));
    };

    {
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
            EXPECT_EQ(std::bit_cast<uint32_t>(read), std::bit_cast<uint32_t>(floats[i])) << floats[i];
        }
    }
    EXPECT_EQ(prefs->Entry("float0")->valueText, "11.4");
    EXPECT_EQ(prefs->GetString("long"), longText);
    EXPECT_TRUE(prefs->HasKey("empty"));
    EXPECT_EQ(prefs->GetString("nul"), std::string("a\0b", 3));
    EXPECT_EQ(ErrorLines(), 0u);
}

TEST_F(PrefsDirTest, DeletionsPersistAfterSave) {
    {
        auto prefs = PlayerPrefs::Open(dir_);
        for (const char* key : {"a", "b", "c"}) prefs->SetInt(key, 1);
        ASSERT_TRUE(prefs->Save());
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
        ASSERT_TRUE(prefs->Save());
    }
    EXPECT_TRUE(PlayerPrefs::Open(dir_)->Entries().empty());
}

TEST_F(PrefsDirTest, FailedSaveIsRolledBackAndKeptForTheNextSave) {
    auto prefs = PlayerPrefs::Open(dir_);
    ASSERT_TRUE(prefs->Save());
    Sql("CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'b' "
        "BEGIN SELECT RAISE(ABORT, 'disk says no'); END");
    prefs->SetInt("a", 1);
    prefs->SetInt("b", 2);

    EXPECT_FALSE(prefs->Save());
    EXPECT_EQ(ErrorLines(), 1u);
    EXPECT_TRUE(GetLog().Contains("disk says no"));
    EXPECT_TRUE(PlayerPrefs::Open(dir_)->Entries().empty()) << "'a' must not be written without 'b'";

    Sql("DROP TRIGGER refuse");
    EXPECT_TRUE(prefs->Save());
    prefs.reset();
    prefs = PlayerPrefs::Open(dir_);
    EXPECT_EQ(prefs->GetInt("a"), 1);
    EXPECT_EQ(prefs->GetInt("b"), 2);
}

TEST_F(PrefsDirTest, UncreatableDataDirFallsBackToMemory) {
    std::ofstream(dir_ / "blocker") << "a file where a folder should be";
    auto prefs = PlayerPrefs::Open(dir_ / "blocker" / "data");
    EXPECT_TRUE(prefs->File().empty());
    EXPECT_EQ(ErrorLines(), 1u);
    prefs->SetInt("k", 3);
    EXPECT_TRUE(prefs->Save());
    EXPECT_EQ(prefs->GetInt("k"), 3);
}

struct Damage {
    const char* name;
    std::function<void(const fs::path& file)> make;
    bool withWal = false;
};

// prefs.sqlite.corrupt-<UTC time like 20261222T230957Z>
bool IsAsideName(const std::string& name) {
    const std::string prefix = "prefs.sqlite.corrupt-";
    const std::string shape = "ddddddddTddddddZ";  // d: any digit
    if (name.size() != prefix.size() + shape.size() || name.rfind(prefix, 0) != 0) return false;
    for (size_t i = 0; i < shape.size(); ++i) {
        char c = name[prefix.size() + i];
        if (shape[i] == 'd' ? !std::isdigit(static_cast<unsigned char>(c)) : c != shape[i]) return false;
    }
    return true;
}

void PrintTo(const Damage& damage, std::ostream* out) {
    *out << damage.name;
}

void WriteBytes(const fs::path& file, const std::string& bytes) {
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << bytes;
}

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
    {"UnknownType",
     [](const fs::path& file) {
         MakeDb(file,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                "INSERT INTO prefs VALUES('money', 'bool', 1)");
     }},
    {"TornPage",
     [](const fs::path& file) {
         MakeDb(file,
                "CREATE TABLE prefs(key TEXT PRIMARY KEY, type TEXT NOT NULL, value);"
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2000) "
                "INSERT INTO prefs SELECT 'key' || i, 'string', printf('%.80c', 'x') FROM n");
         std::fstream io(file, std::ios::binary | std::ios::in | std::ios::out);
         io.seekp(4096 * 5 + 100);
         io << std::string(3000, '\xff');
     }},
};

class DamagedStoreTest : public PrefsDirTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedStoreTest, IsMovedAsideAndReplacedByAnEmptyStore) {
    GetParam().make(File());
    if (GetParam().withWal) WriteBytes(fs::path(File().string() + "-wal"), "stale journal");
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
    ASSERT_EQ(aside.size(), 1u);
    std::string kept;
    {
        std::ifstream in(aside[0], std::ios::binary);
        kept.assign(std::istreambuf_iterator<char>(in), {});
    }
    EXPECT_EQ(kept, original) << "the damaged file must be kept as it was";
    if (GetParam().withWal) {
        EXPECT_TRUE(fs::exists(aside[0].string() + "-wal"));
    }

    ASSERT_EQ(ErrorLines(), 1u);
    EXPECT_TRUE(GetLog().Contains(File().string()));
    EXPECT_TRUE(GetLog().Contains(aside[0].string()));
    for (const LogLine& line : GetLog().Lines())
        EXPECT_EQ(line.text.find('\n'), std::string::npos) << line.text;

    EXPECT_EQ(prefs->File(), File());
    EXPECT_TRUE(prefs->Entries().empty());
    prefs->SetFloat("speed", 1.5f);
    ASSERT_TRUE(prefs->Save());
    prefs.reset();
    EXPECT_EQ(PlayerPrefs::Open(dir_)->GetFloat("speed"), 1.5f);
    EXPECT_EQ(ErrorLines(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Prefs, DamagedStoreTest, ::testing::ValuesIn(kDamages),
                         [](const auto& info) { return std::string(info.param.name); });

// Both kinds of store must behave the same in memory.
class PrefsBehaviourTest : public PrefsDirTest, public ::testing::WithParamInterface<bool> {
  protected:
    std::unique_ptr<PlayerPrefs> Make() {
        return GetParam() ? PlayerPrefs::Open(dir_) : PlayerPrefs::InMemory();
    }
};

TEST_P(PrefsBehaviourTest, ReadingAnotherTypeGivesTheFallback) {
    auto prefs = Make();
    prefs->SetInt("i", 5);
    prefs->SetFloat("f", 2.5f);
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
    EXPECT_THAT(keys, ::testing::ElementsAre("Alpha", "beta", "big", "zeta", "ärger"));
    EXPECT_THAT(texts, ::testing::ElementsAre("-42", "0.1", "1e+30", "last", "1"));
    EXPECT_EQ(prefs->Entry("beta")->type, PrefType::Float);
    EXPECT_FALSE(prefs->Entry("gone").has_value());
}

INSTANTIATE_TEST_SUITE_P(Prefs, PrefsBehaviourTest, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnDisk" : "InMemory"; });

}  // namespace
}  // namespace engine
