#include "engine/PlayerPrefs.h"

#include <sqlite3.h>
#include <unistd.h>

#include <bit>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/Log.h"
#include "engine/StoreBackup.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr const char* kFileName = "prefs.sqlite";
// Long enough to ride out another process's short write, short enough that a stuck lock cannot freeze a frame
// for long.
constexpr int kBusyTimeoutMs = 1000;

constexpr const char* kNotSaved = "; progress will not be saved";

// A failure while opening or loading the file. `damaged` means SQLite read the file and found it at fault, as
// opposed to a problem of the moment (a lock, a full disk, an I/O error, a file that cannot be opened now)
// that says nothing about its content.
struct StoreFault : std::runtime_error {
    StoreFault(const std::string& what, bool damaged) : std::runtime_error(what), damaged(damaged) {}
    bool damaged;
};

bool IsDamage(int code) {
    return (code & 0xff) == SQLITE_CORRUPT || (code & 0xff) == SQLITE_NOTADB;
}

void Check(sqlite3* db, int code, const char* what) {
    if (code == SQLITE_OK || code == SQLITE_ROW || code == SQLITE_DONE) return;
    std::string message = std::string(what) + ": " + (db ? sqlite3_errmsg(db) : sqlite3_errstr(code));
    throw StoreFault(message, IsDamage(code));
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

// Whether this process may write the store: the folder takes the journal files, the file its pages.
bool CanWrite(const fs::path& dir, const fs::path& file) {
    if (access(dir.c_str(), W_OK | X_OK) != 0) return false;
    return access(file.c_str(), W_OK) == 0 || errno == ENOENT;
}

bool EmptyOrAbsent(const fs::path& file) {
    std::error_code ec;
    auto size = fs::file_size(file, ec);
    return ec ? !Exists(file) : size == 0;
}

// A file: URI for the path, every byte outside the plain set escaped.
std::string FileUri(const fs::path& file) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : file.string()) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '/' ||
                     c == '-' || c == '_' || c == '.' || c == '~';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += kHex[c >> 4];
            uri += kHex[c & 0xf];
        }
    }
    return uri;
}

const char* ColumnTypeName(int type) {
    switch (type) {
        case SQLITE_INTEGER:
            return "an integer";
        case SQLITE_FLOAT:
            return "a real";
        case SQLITE_TEXT:
            return "text";
        case SQLITE_BLOB:
            return "a blob";
        default:
            return "NULL";
    }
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

// The file as it must look: the one table, its rows keyed by text. A row whose value does not match its type
// is left out and named, so that one bad value costs that key only.
PlayerPrefs::Loaded PlayerPrefs::LoadRows(sqlite3* db, const char* check) {
    {
        // The check also names rows that break the table's constraints (a type it does not know, or none).
        // Those are single bad rows, which the loop below leaves out one by one, not damage to the file.
        Query lines(db, ("PRAGMA " + std::string(check)).c_str());
        while (lines.Next()) {
            const std::string line = lines.Text(0);
            if (line == "ok") break;
            if (line.starts_with("CHECK constraint failed in prefs") || line == "NULL value in prefs.type")
                continue;
            Damaged(std::string(check) + ": " + line);
        }
    }
    std::vector<std::pair<std::string, int>> columns;
    {
        Query info(db, "PRAGMA table_info(prefs)");
        while (info.Next()) columns.emplace_back(info.Text(1), sqlite3_column_int(info.get(), 5));
    }
    Loaded loaded;
    if (columns.empty()) {
        Query tables(
            db,
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\'");
        if (tables.Next()) Damaged("no prefs table but a table named '" + tables.Text(0) + "'");
        return loaded;
    }
    const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"type", 0}, {"value", 0}};
    if (columns != expected) Damaged("prefs table has unexpected columns");

    Query rows(db, "SELECT key, type, value FROM prefs");
    while (rows.Next()) {
        sqlite3_stmt* row = rows.get();
        if (sqlite3_column_type(row, 0) != SQLITE_TEXT) {
            ++loaded.keyless;
            continue;
        }
        std::string key = rows.Text(0);
        std::string type = rows.Text(1);
        int valueType = sqlite3_column_type(row, 2);
        std::string unfit;
        if (type == "int") {
            sqlite3_int64 number = sqlite3_column_int64(row, 2);
            if (valueType != SQLITE_INTEGER) {
                unfit = std::string(ColumnTypeName(valueType)) + " in an int row";
            } else if (number < std::numeric_limits<int32_t>::min() ||
                       number > std::numeric_limits<int32_t>::max()) {
                unfit = std::to_string(number) + " does not fit 32 bits";
            } else {
                loaded.values.emplace(std::move(key), static_cast<int32_t>(number));
            }
        } else if (type == "float") {
            if (valueType == SQLITE_FLOAT || valueType == SQLITE_INTEGER) {
                loaded.values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(row, 2)));
            } else if (valueType == SQLITE_NULL) {
                // SQLite keeps no NaN: binding one stores NULL.
                loaded.values.emplace(std::move(key), std::numeric_limits<float>::quiet_NaN());
            } else {
                unfit = std::string(ColumnTypeName(valueType)) + " in a float row";
            }
        } else if (type == "string") {
            if (valueType == SQLITE_TEXT) {
                loaded.values.emplace(std::move(key), rows.Text(2));
            } else {
                unfit = std::string(ColumnTypeName(valueType)) + " in a string row";
            }
        } else {
            unfit = "unknown type '" + type + "'";
        }
        if (!unfit.empty()) loaded.unfit.emplace_back(std::move(key), std::move(unfit));
    }
    return loaded;
}

PlayerPrefs::Loaded PlayerPrefs::ReadOnly(const fs::path& file, bool immutable) {
    Connection connection;
    // Immutable: no locks and no journal; only for a main file that has no journal beside it.
    int code = immutable ? sqlite3_open_v2((FileUri(file) + "?immutable=1").c_str(), &connection.db,
                                           SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr)
                         : sqlite3_open_v2(file.c_str(), &connection.db, SQLITE_OPEN_READONLY, nullptr);
    Check(connection.db, code, "open");
    Check(connection.db, sqlite3_busy_timeout(connection.db, kBusyTimeoutMs), "busy timeout");
    return LoadRows(connection.db);
}

void PlayerPrefs::Take(Loaded loaded) {
    values_ = std::move(loaded.values);
    ++revision_;
    for (auto& [key, why] : loaded.unfit) {
        ReportRejected(key, why);
        unfit_.insert(std::move(key));
    }
    if (loaded.keyless > 0) {
        GetLog().Error("prefs: " + std::to_string(loaded.keyless) + " stored rows have no text key; ignored");
    }
}

PlayerPrefs::PlayerPrefs() = default;

PlayerPrefs::~PlayerPrefs() = default;

std::unique_ptr<PlayerPrefs> PlayerPrefs::InMemory() {
    auto prefs = std::unique_ptr<PlayerPrefs>(new PlayerPrefs());
    prefs->read_ = true;
    return prefs;
}

std::unique_ptr<PlayerPrefs> PlayerPrefs::Open(const fs::path& dataDir, Backup backup) {
    auto prefs = std::unique_ptr<PlayerPrefs>(new PlayerPrefs());
    const fs::path file = dataDir / kFileName;
    Log& log = GetLog();

    std::error_code ec;
    fs::create_directories(dataDir, ec);
    if (ec) {
        log.Notify("prefs: cannot create " + dataDir.string() + ": " + ec.message() + kNotSaved);
        return prefs;
    }
    if (!CanWrite(dataDir, file)) {
        prefs->LoadReadOnly(file);
        return prefs;
    }
    // A save that is not there yet has nothing to copy.
    const fs::path backupFolder =
        backup == Backup::Take && !EmptyOrAbsent(file) ? BackupFolder(dataDir) : fs::path();
    std::string reason;
    try {
        prefs->Attach(file, backupFolder);
        return prefs;
    } catch (const StoreFault& fault) {
        reason = OneLine(fault.what());
        bool present = Exists(file) || Exists(WithSuffix(file, "-wal")) || Exists(WithSuffix(file, "-shm"));
        if (!fault.damaged || !present) {
            // The save may well be sound: it stays as it is, and this run never writes to it. What was read
            // before the failure stays in memory.
            log.Notify("prefs: cannot open " + file.string() + ": " + reason + "; the save is left as it is" +
                       kNotSaved);
            return prefs;
        }
    }
    prefs->values_.clear();
    ++prefs->revision_;
    prefs->unfit_.clear();
    prefs->read_ = false;
    prefs->backupFile_.clear();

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
            log.Notify("prefs: " + file.string() + " is damaged (" + reason +
                       ") and cannot be moved aside to " + aside.string() + ": " + ec.message() + kNotSaved);
            return prefs;
        }
    }
    size_t listed = 0;
    const fs::path from = Restore(BackupFolder(dataDir), file, listed);
    const std::string damaged =
        "prefs: " + file.string() + " is damaged (" + reason + "); moved it aside to " + aside.string();
    if (!from.empty()) {
        log.Error(damaged + " and started from the backup " + from.string());
    } else if (listed > 0) {
        log.Error(damaged + " and started empty: no backup of the " + std::to_string(listed) + " in " +
                  BackupFolder(dataDir).string() + " is sound");
    } else {
        log.Error(damaged + " and started empty");
    }
    try {
        prefs->Attach(file, {});
        prefs->backupFile_ = from;
    } catch (const StoreFault& fault) {
        log.Notify("prefs: cannot " + std::string(from.empty() ? "create " : "open ") + file.string() + ": " +
                   OneLine(fault.what()) + kNotSaved);
    }
    return prefs;
}

// Tries the backups newest first: the first that opens, passes the full integrity check and holds the table
// as the store writes it is copied into place.
fs::path PlayerPrefs::Restore(const fs::path& folder, const fs::path& file, size_t& listed) {
    const std::vector<fs::path> backups = ListBackups(folder);
    listed = backups.size();
    for (const fs::path& candidate : backups) {
        try {
            Connection source;
            // Immutable: a backup is read as it lies, without locks or companions beside it.
            Check(source.db,
                  sqlite3_open_v2((FileUri(candidate) + "?immutable=1").c_str(), &source.db,
                                  SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr),
                  "open");
            LoadRows(source.db, "integrity_check");
            CopyDatabase(source.db, file);
            return candidate;
        } catch (const StoreFault& fault) {
            GetLog().Debug("prefs: passing over the backup " + candidate.string() + ": " +
                           OneLine(fault.what()));
        } catch (const std::runtime_error& failure) {
            // The copy failed where the store lives: another backup would fare no better.
            GetLog().Error("prefs: cannot restore " + file.string() + " from " + candidate.string() + ": " +
                           OneLine(failure.what()));
            return {};
        }
    }
    return {};
}

void PlayerPrefs::LoadReadOnly(const fs::path& file) {
    Log& log = GetLog();
    const std::string folder = file.parent_path().string();
    if (!Exists(file)) {
        log.Notify("prefs: " + folder + " cannot be written and holds no save" + kNotSaved);
        read_ = true;
        return;
    }
    try {
        Loaded loaded;
        try {
            loaded = ReadOnly(file, false);
        } catch (const StoreFault& fault) {
            // Reading a file in WAL mode wants its shared-memory file, which a folder that cannot be written
            // cannot take. Without a journal beside it, the main file is the whole save and reads as it
            // stands.
            if (fault.damaged || !EmptyOrAbsent(WithSuffix(file, "-wal"))) throw;
            loaded = ReadOnly(file, true);
        }
        size_t count = loaded.values.size();
        Take(std::move(loaded));
        read_ = true;
        log.Notify("prefs: " + folder + " cannot be written; loaded " + std::to_string(count) +
                   " keys from " + file.string() + kNotSaved);
    } catch (const StoreFault& fault) {
        log.Notify("prefs: " + folder + " cannot be written and " + file.string() + " cannot be read (" +
                   OneLine(fault.what()) + ")" + kNotSaved);
    }
}

void PlayerPrefs::Attach(const fs::path& file, const fs::path& backupFolder) {
    auto connection = std::make_unique<Connection>();
    int code =
        sqlite3_open_v2(file.c_str(), &connection->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    Check(connection->db, code, "open");
    sqlite3* db = connection->db;
    // Until the file has proven sound, closing must not fold its journal into it.
    Check(db, sqlite3_db_config(db, SQLITE_DBCONFIG_NO_CKPT_ON_CLOSE, 1, nullptr), "config");
    Check(db, sqlite3_busy_timeout(db, kBusyTimeoutMs), "busy timeout");

    // Nothing is written before the content checks out, so a damaged file is moved aside as it was found.
    // What loads is kept even if setting up for writes fails below: the game then runs on it in memory.
    Take(LoadRows(db));
    read_ = true;

    // The copy is taken once the content has checked out, so that a damaged file never pushes a sound
    // backup out, and before the first write below.
    if (!backupFolder.empty()) {
        try {
            backupFile_ = TakeBackup(db, backupFolder);
            GetLog().Debug("prefs: backed up " + file.string() + " to " + backupFile_.string());
        } catch (const std::runtime_error& failure) {
            GetLog().Error("prefs: cannot back up " + file.string() + ": " + OneLine(failure.what()));
        }
    }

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
    GetLog().Error(OneLine("prefs: stored " + std::string(key) + " rejected (" + std::string(why) +
                           "), using the default"));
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
    if (auto u = unfit_.find(key); u != unfit_.end()) unfit_.erase(u);
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    ++revision_;
    MarkChanged(key);
}

void PlayerPrefs::MarkChanged(std::string_view key) {
    if (changed_.find(key) == changed_.end()) changed_.emplace(key);
}

bool PlayerPrefs::HasKey(std::string_view key) const {
    return values_.find(key) != values_.end();
}

void PlayerPrefs::DeleteKey(std::string_view key) {
    if (auto u = unfit_.find(key); u != unfit_.end()) {
        unfit_.erase(u);
        MarkChanged(key);
    }
    auto it = values_.find(key);
    if (it == values_.end()) return;
    values_.erase(it);
    ++revision_;
    MarkChanged(key);
}

void PlayerPrefs::DeleteAll() {
    values_.clear();
    ++revision_;
    unfit_.clear();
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
    std::string error;
    if (Commit(error)) return true;
    GetLog().Error("prefs: cannot save " + std::to_string(changed_.size() + (clearAll_ ? 1 : 0)) +
                   " changes to " + file_.string() + ": " + error);
    return false;
}

bool PlayerPrefs::ReplaceAll(const std::vector<PrefItem>& items) {
    if (!connection_) {
        GetLog().Notify("prefs: the store has no file to write, so nothing was replaced");
        return false;
    }
    DeleteAll();
    for (const PrefItem& item : items) Put(item.key, item.value);
    std::string error;
    if (Commit(error)) return true;
    GetLog().Notify("prefs: cannot save " + std::to_string(changed_.size() + 1) + " changes to " +
                    file_.string() + ": " + error + "; the file holds what it did");
    return false;
}

// The changes in one transaction, framed by the debug lines that a crash is held against; on failure rolled
// back and kept, with the reason in `error`.
bool PlayerPrefs::Commit(std::string& error) {
    Connection& c = *connection_;
    const std::string digest = Digest();
    GetLog().Debug("prefs: saving " + digest);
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
        return false;
    }
    changed_.clear();
    clearAll_ = false;
    GetLog().Debug("prefs: saved " + digest);
    return true;
}

std::string PlayerPrefs::Digest() const {
    // FNV-1a over every entry in key order, lengths first so that no two contents run together alike.
    uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](const void* data, size_t size) {
        for (size_t i = 0; i < size; ++i) {
            hash ^= static_cast<const unsigned char*>(data)[i];
            hash *= 1099511628211ull;
        }
    };
    auto mixText = [&mix](std::string_view text) {
        uint64_t size = text.size();
        mix(&size, sizeof size);
        mix(text.data(), text.size());
    };
    for (const auto& [key, value] : values_) {
        mixText(key);
        auto kind = static_cast<unsigned char>(value.index());
        mix(&kind, 1);
        if (const auto* number = std::get_if<int32_t>(&value)) {
            mix(number, sizeof *number);
        } else if (const auto* real = std::get_if<float>(&value)) {
            // Every NaN reads back as the same one.
            uint32_t bits = std::isnan(*real) ? 0x7fc00000u : std::bit_cast<uint32_t>(*real);
            mix(&bits, sizeof bits);
        } else {
            mixText(std::get<std::string>(value));
        }
    }
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

std::vector<PrefItem> PlayerPrefs::Items() const {
    std::vector<PrefItem> items;
    items.reserve(values_.size());
    for (const auto& [key, value] : values_) items.push_back({key, value});
    return items;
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

const fs::path& PlayerPrefs::BackupFile() const {
    return backupFile_;
}

bool PlayerPrefs::ReadFailed() const {
    return !read_;
}

}  // namespace engine
