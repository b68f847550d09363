#include "engine/PlayerPrefs.h"

#include <sqlite3.h>

#include <charconv>
#include <chrono>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite";
// Long enough to ride out another process's short write, short enough that a stuck lock cannot freeze a frame
// for long.
constexpr int kBusyTimeoutMs = 1000;

// A failure while opening or loading the file. `damaged` means the file itself is at fault, as opposed to
// a passing condition (locked, disk full, read-only) that leaves its content intact.
struct StoreFault : std::runtime_error {
    StoreFault(const std::string& what, bool damaged) : std::runtime_error(what), damaged(damaged) {}
    bool damaged;
};

bool IsPassing(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_NOMEM:
        case SQLITE_FULL:
        case SQLITE_READONLY:
        case SQLITE_INTERRUPT:
            return true;
        default:
            return false;
    }
}

void Check(sqlite3* db, int code, const char* what) {
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
    std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    throw StoreFault(message, !IsPassing(code));
}

[[noreturn]] void Damaged(const std::string& why) {
    throw StoreFault(why, true);
}

// Owns one prepared statement for the duration of a load step.
class Query {
  public:
    Query(sqlite3* db, const char* sql) : db_(db) {
        Check(db, sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr), sql);
    }
    ~Query() { sqlite3_finalize(stmt_); }
    Query(const Query&) = delete;
    Query& operator=(const Query&) = delete;

    // Advances to the next row; false once the rows are used up.
    bool Next() {
        int code = sqlite3_step(stmt_);
        Check(db_, code, sqlite3_sql(stmt_));
        return code == SQLITE_ROW;
    }
    std::string Text(int column) const {
        auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
        return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(stmt_, column)))
                    : std::string();
    }
    sqlite3_stmt* get() const { return stmt_; }

  private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

void Exec(sqlite3* db, const char* sql) {
    Query query(db, sql);
    while (query.Next()) {
    }
}

std::string FloatText(float value) {
    char buffer[32];
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

std::string UtcStamp() {
    std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    gmtime_r(&now, &utc);
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%SZ", &utc);
    return buffer;
}

// SQLite's check report spans many lines, and keys may hold anything; the log wants one short line per event.
std::string OneLine(std::string text) {
    constexpr size_t kMaxLength = 160;
    for (char& c : text) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    if (text.size() > kMaxLength) text = text.substr(0, kMaxLength) + "...";
    return text;
}

bool Exists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

fs::path WithSuffix(const fs::path& path, std::string_view suffix) {
    return fs::path(path.string() + std::string(suffix));
}

}  // namespace

struct PlayerPrefs::Connection {
    sqlite3* db = nullptr;
    sqlite3_stmt* begin = nullptr;
    sqlite3_stmt* commit = nullptr;
    sqlite3_stmt* rollback = nullptr;
    sqlite3_stmt* upsert = nullptr;
    sqlite3_stmt* erase = nullptr;
    sqlite3_stmt* eraseAll = nullptr;

    ~Connection() {
        for (sqlite3_stmt* stmt : {begin, commit, rollback, upsert, erase, eraseAll}) sqlite3_finalize(stmt);
        sqlite3_close_v2(db);
    }

    sqlite3_stmt* Prepare(const char* sql) {
        sqlite3_stmt* stmt = nullptr;
        Check(db, sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr), sql);
        return stmt;
    }

    // Runs a statement to its end; on failure leaves the reason in `error`.
    bool Run(sqlite3_stmt* stmt, std::string& error) {
        int code = sqlite3_step(stmt);
        if (code != SQLITE_DONE && code != SQLITE_ROW) error = sqlite3_errmsg(db);
        sqlite3_reset(stmt);
        return code == SQLITE_DONE || code == SQLITE_ROW;
    }
};

// The file as it must look: the one table, and rows whose value matches their type.
PlayerPrefs::Values PlayerPrefs::LoadRows(sqlite3* db) {
    {
        Query check(db, "PRAGMA quick_check");
        if (!check.Next() || check.Text(0) != "ok") Damaged("quick_check: " + check.Text(0));
    }
    std::vector<std::pair<std::string, int>> columns;
    {
        Query info(db, "PRAGMA table_info(prefs)");
        while (info.Next()) columns.emplace_back(info.Text(1), sqlite3_column_int(info.get(), 5));
    }
    Values values;
    if (columns.empty()) {
        Query tables(
            db,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        if (tables.Next()) Damaged("no prefs table but a table named '" + tables.Text(0) + "'");
        return values;
    }
    const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"type", 0}, {"value", 0}};
    if (columns != expected) Damaged("prefs table has unexpected columns");

    Query rows(db, "SELECT key, type, value FROM prefs");
    while (rows.Next()) {
        sqlite3_stmt* row = rows.get();
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) Damaged("a row has no text key");
        std::string key = rows.Text(0);
        std::string type = rows.Text(1);
        int valueType = sqlite3_column_type(row, 2);
        if (type == "int" && valueType == SQLITE_INTEGER) {
            sqlite3_int64 number = sqlite3_column_int64(row, 2);
            if (number < std::numeric_limits<int32_t>::min() ||
                number > std::numeric_limits<int32_t>::max()) {
                Damaged("int '" + key + "' is out of range");
            }
            values.emplace(std::move(key), static_cast<int32_t>(number));
        } else if (type == "float" && (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER)) {
            values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(row, 2)));
        } else if (type == "float" && valueType == SQLITE_NULL) {
            // SQLite keeps no NaN: binding one stores NULL.
            values.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
        } else if (type == "string" && valueType == SQLITE_TEXT) {
            values.emplace(std::move(key), rows.Text(2));
        } else {
            Damaged("row '" + key + "' of type '" + type + "' holds an unexpected value");
        }
    }
    return values;
}

PlayerPrefs::PlayerPrefs() = default;

PlayerPrefs::~PlayerPrefs() = default;

std::unique_ptr<PlayerPrefs> PlayerPrefs::InMemory() {
    return std::unique_ptr<PlayerPrefs>(new PlayerPrefs());
}

std::unique_ptr<PlayerPrefs> PlayerPrefs::Open(const fs::path& dataDir) {
    auto prefs = std::unique_ptr<PlayerPrefs>(new PlayerPrefs());
    const fs::path file = dataDir / kFileName;
    const std::string memoryOnly = "; keeping preferences in memory only";
    Log& log = GetLog();

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        log.Error("prefs: cannot create " + dataDir.string() + ": " + ec.message() + memoryOnly);
        return prefs;
    }
    std::string reason;
    try {
        prefs->Attach(file);
        return prefs;
    } catch (const StoreFault& fault) {
        reason = OneLine(fault.what());
        bool present = Exists(file) || Exists(WithSuffix(file, "-wal")) || Exists(WithSuffix(file, "-shm"));
        if (!fault.damaged || !present) {
            log.Error("prefs: cannot open " + file.string() + ": " + reason + memoryOnly);
            return prefs;
        }
    }

    // The damaged file is kept for whoever wants to look at it; a new name never overwrites an older one.
    const std::string stamp = UtcStamp();
    fs::path aside;
    for (int attempt = 1;; ++attempt) {
        aside = file.string() + ".corrupt-" + stamp + (attempt > 1 ? "-" + std::to_string(attempt) : "");
        if (!Exists(aside) && !Exists(WithSuffix(aside, "-wal")) && !Exists(WithSuffix(aside, "-shm"))) break;
    }
    // The journal companions move with it: left behind, SQLite would replay them into the new file.
    for (std::string_view suffix : {"", "-wal", "-shm"}) {
        fs::path from = WithSuffix(file, suffix);
        if (!Exists(from)) continue;
        fs::rename(from, WithSuffix(aside, suffix), ec);
        if (ec) {
            log.Error("prefs: " + file.string() + " is damaged (" + reason +
                      ") and cannot be moved aside to " + aside.string() + ": " + ec.message() + memoryOnly);
            return prefs;
        }
    }
    log.Error("prefs: " + file.string() + " is damaged (" + reason + "); moved it aside to " +
              aside.string() + " and started empty");
    try {
        prefs->Attach(file);
    } catch (const StoreFault& fault) {
        log.Error("prefs: cannot create " + file.string() + ": " + fault.what() + memoryOnly);
    }
    return prefs;
}

void PlayerPrefs::Attach(const fs::path& file) {
    auto connection = std::make_unique<Connection>();
    int code =
        sqlite3_open_v2(file.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Check(connection->db, code, "open");
    sqlite3* db = connection->db;
    // Until the file has proven sound, closing must not fold its journal into it.
    Check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), "config");
    Check(db, sqlite3_busy_timeout(db, kBusyTimeoutMs), "busy timeout");

    // Nothing is written before the content checks out, so a damaged file is moved aside as it was found.
    Values values = LoadRows(db);

    // WAL with FULL syncs the log at every commit, so a returned Save survives a crash or power loss.
    Exec(db, "PRAGMA journal_mode = WAL");
    Exec(db, "PRAGMA synchronous = FULL");
    // The type check is spelled with OR on purpose: a three-item IN list makes SQLite build a temporary
    // b-tree for every row written, which multiplied the cost of a Save (see bench/PrefsBench.cpp).
    Exec(db,
         "CREATE TABLE IF NOT EXISTS prefs(key TEXT PRIMARY KEY, "
         "type TEXT NOT NULL CHECK(type = 'int' OR type = 'float' OR type = 'string'), value)");
    connection->begin = connection->Prepare("BEGIN IMMEDIATE");
    connection->commit = connection->Prepare("COMMIT");
    connection->rollback = connection->Prepare("ROLLBACK");
    connection->upsert = connection->Prepare(
        "INSERT INTO prefs(key, type, value) VALUES(?1, ?2, ?3) "
        "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value");
    connection->erase = connection->Prepare("DELETE FROM prefs WHERE key = ?1");
    connection->eraseAll = connection->Prepare("DELETE FROM prefs");
    Check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 0, nullptr), "config");

    values_ = std::move(values);
    file_ = file;
    connection_ = std::move(connection);
    GetLog().Debug("prefs: opened " + file.string() + " with " + std::to_string(values_.size()) + " keys");
}

int32_t PlayerPrefs::GetInt(std::string_view key, int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* value = std::get_if<int32_t>(&it->second);
    return value ? *value : fallback;
}

float PlayerPrefs::GetFloat(std::string_view key, float fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* value = std::get_if<float>(&it->second);
    return value ? *value : fallback;
}

int32_t PlayerPrefs::GetIntInRange(std::string_view key, int32_t fallback, int32_t min, int32_t max) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* value = std::get_if<int32_t>(&it->second);
    if (!value) {
        ReportRejected(key, "not an int");
        return fallback;
    }
    if (*value < min || *value > max) {
        ReportRejected(
            key, std::to_string(*value) + " is outside " + std::to_string(min) + ".." + std::to_string(max));
        return fallback;
    }
    return *value;
}

float PlayerPrefs::GetFloatInRange(std::string_view key, float fallback, float min, float max) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    const auto* value = std::get_if<float>(&it->second);
    if (!value) {
        ReportRejected(key, "not a float");
        return fallback;
    }
    if (!(*value >= min && *value <= max)) {  // also rejects NaN
        ReportRejected(key, FloatText(*value) + " is outside " + FloatText(min) + ".." + FloatText(max));
        return fallback;
    }
    return *value;
}

void PlayerPrefs::ReportRejected(std::string_view key, std::string_view why) const {
    if (!reported_.emplace(key).second) return;
    GetLog().Error("prefs: stored " + std::string(key) + " rejected (" + std::string(why) +
                   "), using the default");
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view fallback) const {
    auto it = values_.find(key);
    if (it != values_.end()) {
        if (const auto* value = std::get_if<std::string>(&it->second)) return *value;
    }
    return std::string(fallback);
}

void PlayerPrefs::SetInt(std::string_view key, int32_t value) {
    Put(key, value);
}

void PlayerPrefs::SetFloat(std::string_view key, float value) {
    Put(key, value);
}

void PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    Put(key, std::string(value));
}

void PlayerPrefs::Put(std::string_view key, Value value) {
    if (auto r = reported_.find(key); r != reported_.end()) reported_.erase(r);
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    MarkChanged(key);
}

void PlayerPrefs::MarkChanged(std::string_view key) {
    if (changed_.find(key) == changed_.end()) changed_.emplace(key);
}

bool PlayerPrefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    MarkChanged(key);
}

void PlayerPrefs::DeleteAll() {
    values_.clear();
    changed_.clear();
    clearAll_ = true;
}

bool PlayerPrefs::Save() {
    if (!clearAll_ && changed_.empty()) return true;
    if (!connection_) {
        changed_.clear();
        clearAll_ = false;
        return true;
    }
    Connection& c = *connection_;
    std::string error;
    bool ok = c.Run(c.begin, error);
    if (ok && clearAll_) ok = c.Run(c.eraseAll, error);
    for (auto key = changed_.begin(); ok && key != changed_.end(); ++key) {
        auto it = values_.find(*key);
        if (it == values_.end()) {
            sqlite3_bind_text(c.erase, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
            ok = c.Run(c.erase, error);
            continue;
        }
        sqlite3_stmt* upsert = c.upsert;
        sqlite3_bind_text(upsert, 1, key->data(), static_cast<int>(key->size()), SQLITE_STATIC);
        if (const auto* number = std::get_if<int32_t>(&it->second)) {
            sqlite3_bind_text(upsert, 2, "int", 3, SQLITE_STATIC);
            sqlite3_bind_int(upsert, 3, *number);
        } else if (const auto* real = std::get_if<float>(&it->second)) {
            sqlite3_bind_text(upsert, 2, "float", 5, SQLITE_STATIC);
            sqlite3_bind_double(upsert, 3, static_cast<double>(*real));
        } else {
            const auto& text = std::get<std::string>(it->second);
            sqlite3_bind_text(upsert, 2, "string", 6, SQLITE_STATIC);
            sqlite3_bind_text(upsert, 3, text.data(), static_cast<int>(text.size()), SQLITE_STATIC);
        }
        ok = c.Run(upsert, error);
    }
    if (ok) ok = c.Run(c.commit, error);
    if (!ok) {
        std::string ignored;
        if (!sqlite3_get_autocommit(c.db)) c.Run(c.rollback, ignored);
        GetLog().Error("prefs: cannot save " + std::to_string(changed_.size() + (clearAll_ ? 1 : 0)) +
                       " changes to " + file_.string() + ": " + error);
        return false;
    }
    changed_.clear();
    clearAll_ = false;
    return true;
}

std::vector<PrefEntry> PlayerPrefs::Entries() const {
    std::vector<PrefEntry> entries;
    entries.reserve(values_.size());
    for (const auto& [key, value] : values_) entries.push_back(*Entry(key));
    return entries;
}

std::optional<PrefEntry> PlayerPrefs::Entry(std::string_view key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    PrefEntry entry{it->first, PrefType::String, {}};
    if (const auto* number = std::get_if<int32_t>(&it->second)) {
        entry.type = PrefType::Int;
        entry.valueText = std::to_string(*number);
    } else if (const auto* real = std::get_if<float>(&it->second)) {
        entry.type = PrefType::Float;
        entry.valueText = FloatText(*real);
    } else {
        entry.valueText = std::get<std::string>(it->second);
    }
    return entry;
}

const fs::path& PlayerPrefs::File() const {
    return file_;
}

}  // namespace engine
