// Cost of PlayerPrefs::Save beside the bare SQLite transaction it wraps, on the same file system; and what
// the backup taken at each start adds to opening the store.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 200;

// The table PlayerPrefs creates, and the same table with its type check spelled as an IN list.
constexpr const char* kTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, "
    "type TEXT NOT NULL CHECK(type = 'int' OR type = 'float' OR type = 'string'), value)";
constexpr const char* kInListTable =
    "CREATE TABLE prefs(key TEXT PRIMARY KEY, "
    "type TEXT NOT NULL CHECK(type IN ('int','float','string')), value)";

class TempDir {
  public:
    TempDir() {
        std::string pattern = (fs::temp_directory_path() / "brannock-prefs-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TempDir() {
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

// The values of one round: a third each of ints, floats and texts, all different from the round before.
struct Round {
    std::vector<std::string> keys;
    std::vector<int32_t> ints;
    std::vector<float> floats;
    std::vector<std::string> texts;

    void Fill(int64_t round) {
        keys.resize(kKeys);
        ints.resize(kKeys);
        floats.resize(kKeys);
        texts.resize(kKeys);
        for (int i = 0; i < kKeys; ++i) {
            keys[i] = "key/" + std::to_string(i);
            ints[i] = static_cast<int32_t>(round * 1000 + i);
            floats[i] = static_cast<float>(round + i) * 0.37f;
            texts[i] = "{\"value\":" + std::to_string(round * 7 + i) + ".25,\"moneyPrefix\":3}";
        }
    }

    void SetInto(engine::PlayerPrefs& prefs) const {
        for (int i = 0; i < kKeys; ++i) {
            switch (i % 3) {
                case 0:
                    prefs.SetInt(keys[i], ints[i]);
                    break;
                case 1:
                    prefs.SetFloat(keys[i], floats[i]);
                    break;
                default:
                    prefs.SetString(keys[i], texts[i]);
            }
        }
    }
};

// The same rows written straight through SQLite: one prepared upsert, the pragmas PlayerPrefs uses.
class BareStore {
  public:
    BareStore(const fs::path& file, const char* table) {
        if (sqlite3_open(file.c_str(), &db_) != SQLITE_OK) return;
        sqlite3_exec(db_, "PRAGMA journal_mode = WAL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, "PRAGMA synchronous = FULL", nullptr, nullptr, nullptr);
        sqlite3_exec(db_, table, nullptr, nullptr, nullptr);
        begin_ = Prepare("BEGIN IMMEDIATE");
        commit_ = Prepare("COMMIT");
        upsert_ = Prepare(
            "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
            "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    }
    ~BareStore() {
        for (sqlite3_stmt* stmt : {begin_, commit_, upsert_}) sqlite3_finalize(stmt);
        sqlite3_close(db_);
    }
    bool ok() const { return begin_ && commit_ && upsert_; }

    bool Write(const Round& values) {
        Step(begin_);
        for (int i = 0; i < kKeys; ++i) {
            const std::string& key = values.keys[i];
            sqlite3_bind_text(upsert_, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            switch (i % 3) {
                case 0:
                    sqlite3_bind_text(upsert_, 2, "int", 3, SQLITE_STATIC);
                    sqlite3_bind_int(upsert_, 3, values.ints[i]);
                    break;
                case 1:
                    sqlite3_bind_text(upsert_, 2, "float", 5, SQLITE_STATIC);
                    sqlite3_bind_double(upsert_, 3, values.floats[i]);
                    break;
                default:
                    sqlite3_bind_text(upsert_, 2, "string", 6, SQLITE_STATIC);
                    sqlite3_bind_text(upsert_, 3, values.texts[i].data(),
                                      static_cast<int>(values.texts[i].size()), SQLITE_STATIC);
            }
            Step(upsert_);
        }
        return Step(commit_) == SQLITE_DONE;
    }

  private:
    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
        return stmt;
    }
    static int Step(sqlite3_stmt* stmt) {
        int code = sqlite3_step(stmt);
        sqlite3_reset(stmt);
        return code;
    }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
};

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Only Save is timed; the setters that fill memory before it are not.
void BM_PlayerPrefsSave(benchmark::State& state) {
    TempDir dir;
    auto prefs = engine::PlayerPrefs::Open(dir.path());
    if (prefs->File().empty()) {
        state.SkipWithError("no prefs file");
        return;
    }
    Round values;
    int64_t round = 0;
    for (auto _ : state) {
        values.Fill(++round);
        values.SetInto(*prefs);
        auto start = Clock::now();
        bool saved = prefs->Save();
        state.SetIterationTime(Seconds(start));
        if (!saved) state.SkipWithError("Save failed");
    }
}
BENCHMARK(BM_PlayerPrefsSave)->UseManualTime()->Unit(benchmark::kMicrosecond);

// in_list:0 is the table PlayerPrefs creates; in_list:1 shows what an IN-list type check costs.
void BM_BareSqliteTransaction(benchmark::State& state) {
    TempDir dir;
    BareStore bare(dir.path() / "bare.sqlite", state.range(0) ? kInListTable : kTable);
    if (!bare.ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    Round values;
    int64_t round = 0;
    for (auto _ : state) {
        values.Fill(++round);
        auto start = Clock::now();
        bool written = bare.Write(values);
        state.SetIterationTime(Seconds(start));
        if (!written) state.SkipWithError("COMMIT failed");
    }
}
BENCHMARK(BM_BareSqliteTransaction)
    ->ArgName("in_list")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

// Both writes in turn in every iteration, so that load on the machine hits them alike; the counters give
// each one's microseconds per write and their ratio.
void BM_SaveThenBareInTurn(benchmark::State& state) {
    TempDir dir;
    auto prefs = engine::PlayerPrefs::Open(dir.path());
    BareStore bare(dir.path() / "bare.sqlite", kTable);
    if (prefs->File().empty() || !bare.ok()) {
        state.SkipWithError("cannot open");
        return;
    }
    Round values;
    int64_t round = 0;
    double saveSeconds = 0.0;
    double bareSeconds = 0.0;
    for (auto _ : state) {
        values.Fill(++round);
        values.SetInto(*prefs);
        auto start = Clock::now();
        bool saved = prefs->Save();
        double save = Seconds(start);
        start = Clock::now();
        bool written = bare.Write(values);
        double plain = Seconds(start);
        saveSeconds += save;
        bareSeconds += plain;
        state.SetIterationTime(save + plain);
        if (!saved || !written) state.SkipWithError("write failed");
    }
    auto perIteration = [&](double seconds) {
        return seconds * 1e6 / static_cast<double>(state.iterations());
    };
    state.counters["save_us"] = perIteration(saveSeconds);
    state.counters["bare_us"] = perIteration(bareSeconds);
    state.counters["ratio"] = bareSeconds > 0.0 ? saveSeconds / bareSeconds : 0.0;
}
BENCHMARK(BM_SaveThenBareInTurn)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A save as a player's game leaves it: the economy, the level, boosters and services (about 30 keys), and
// one larger text standing for the island's progress.
void FillRealisticSave(engine::PlayerPrefs& prefs) {
    for (int i = 0; i < 12; ++i) prefs.SetInt("counter/" + std::to_string(i), i * 37);
    for (int i = 0; i < 8; ++i)
        prefs.SetFloat("factor/" + std::to_string(i), 11.4f - 0.1f * static_cast<float>(i));
    for (int i = 0; i < 8; ++i)
        prefs.SetString("amount/" + std::to_string(i),
                        "{\"value\":2.6315789222717285,\"moneyPrefix\":" + std::to_string(i) + "}");
    prefs.SetString("LastSaveMoment", "2026-12-22T10:00:00.0000000+01:00");
    prefs.SetString("progress", std::string(8000, '7'));
}

// backup:1 is a start of the game (the store is copied into backups/ and the oldest beyond five removed);
// backup:0 is the same open without it. Each iteration opens and closes the store once.
void BM_OpenAtStart(benchmark::State& state) {
    TempDir dir;
    {
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        FillRealisticSave(*prefs);
        if (prefs->File().empty() || !prefs->Save()) {
            state.SkipWithError("cannot write the save");
            return;
        }
    }
    const auto backup =
        state.range(0) ? engine::PlayerPrefs::Backup::Take : engine::PlayerPrefs::Backup::Skip;
    for (auto _ : state) {
        auto start = Clock::now();
        auto prefs = engine::PlayerPrefs::Open(dir.path(), backup);
        prefs.reset();
        state.SetIterationTime(Seconds(start));
    }
    state.counters["file_kb"] = static_cast<double>(fs::file_size(dir.path() / "prefs.sqlite")) / 1024.0;
}
BENCHMARK(BM_OpenAtStart)->ArgName("backup")->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
