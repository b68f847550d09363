// Cost of PlayerPrefs::Save beside the bare SQLite transaction it wraps, on the same file system.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/PlayerPrefs.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kKeys = 200;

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
};

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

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
        for (int i = 0; i < kKeys; ++i) {
            switch (i % 3) {
                case 0:
                    prefs->SetInt(values.keys[i], values.ints[i]);
                    break;
                case 1:
                    prefs->SetFloat(values.keys[i], values.floats[i]);
                    break;
                default:
                    prefs->SetString(values.keys[i], values.texts[i]);
            }
        }
        auto start = Clock::now();
        bool saved = prefs->Save();
        state.SetIterationTime(Seconds(start));
        if (!saved) state.SkipWithError("Save failed");
    }
}
BENCHMARK(BM_PlayerPrefsSave)->UseManualTime()->Unit(benchmark::kMicrosecond);

void Exec(sqlite3* db, const char* sql) {
    sqlite3_exec(db, sql, nullptr, nullptr, nullptr);
}

sqlite3_stmt* Prepare(sqlite3* db, const char* sql) {
    sqlite3_stmt* stmt = nullptr;
    sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
    return stmt;
}

void BM_BareSqliteTransaction(benchmark::State& state) {
    TempDir dir;
    sqlite3* db = nullptr;
    if (sqlite3_open((dir.path() / "bare.sqlite").c_str(), &db) != SQLITE_OK) {
        state.SkipWithError("cannot open");
        return;
    }
    Exec(db, "PRAGMA journal_mode = WAL");
    Exec(db, "PRAGMA synchronous = FULL");
    // in_list:0 is the table PlayerPrefs creates; in_list:1 spells its type check as an IN list, to show what
    // that spelling costs.
    Exec(db, state.range(0)
                 ? "CREATE TABLE prefs(key TEXT PRIMARY KEY, "
                   "type TEXT NOT NULL CHECK(type IN ('int','float','string')), value)"
                 : "CREATE TABLE prefs(key TEXT PRIMARY KEY, "
                   "type TEXT NOT NULL CHECK(type = 'int' OR type = 'float' OR type = 'string'), value)");
    sqlite3_stmt* begin = Prepare(db, "BEGIN IMMEDIATE");
    sqlite3_stmt* commit = Prepare(db, "COMMIT");
    sqlite3_stmt* upsert =
        Prepare(db,
                "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
                "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    Round values;
    int64_t round = 0;
    for (auto _ : state) {
        values.Fill(++round);
        auto start = Clock::now();
        sqlite3_step(begin);
        sqlite3_reset(begin);
        for (int i = 0; i < kKeys; ++i) {
            const std::string& key = values.keys[i];
            sqlite3_bind_text(upsert, 1, key.data(), static_cast<int>(key.size()), SQLITE_STATIC);
            switch (i % 3) {
                case 0:
                    sqlite3_bind_text(upsert, 2, "int", 3, SQLITE_STATIC);
                    sqlite3_bind_int(upsert, 3, values.ints[i]);
                    break;
                case 1:
                    sqlite3_bind_text(upsert, 2, "float", 5, SQLITE_STATIC);
                    sqlite3_bind_double(upsert, 3, values.floats[i]);
                    break;
                default:
                    sqlite3_bind_text(upsert, 2, "string", 6, SQLITE_STATIC);
                    sqlite3_bind_text(upsert, 3, values.texts[i].data(),
                                      static_cast<int>(values.texts[i].size()), SQLITE_STATIC);
            }
            sqlite3_step(upsert);
            sqlite3_reset(upsert);
        }
        bool committed = sqlite3_step(commit) == SQLITE_DONE;
        sqlite3_reset(commit);
        state.SetIterationTime(Seconds(start));
        if (!committed) state.SkipWithError("COMMIT failed");
    }
    for (sqlite3_stmt* stmt : {begin, commit, upsert}) sqlite3_finalize(stmt);
    sqlite3_close(db);
}
BENCHMARK(BM_BareSqliteTransaction)
    ->ArgName("in_list")
    ->Arg(0)
    ->Arg(1)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
