#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct sqlite3;

namespace engine {

// The kind of value a preference key holds.
enum class PrefType { Int, Float, String };

// One stored preference as text, for listing the store.
struct PrefEntry {
    std::string key;
    PrefType type;
    // Ints and strings as they are, floats with the shortest digits that read back to the same float.
    std::string valueText;
};

// A stored value of one of the three types.
using PrefValue = std::variant<int32_t, float, std::string>;

// One stored key with its value as it is held.
struct PrefItem {
    std::string key;
    PrefValue value;
};

// The persistent key-value preference store: every key lives in memory, and Save writes the changes to disk.
class PlayerPrefs {
  public:
    // Whether opening copies the store into its backups first (engine/StoreBackup.h).
    enum class Backup {
        // A start of the game, or a change to come: a sound store with a file is copied into
        // <dataDir>/backups before anything is written, and the newest kBackupsKept copies are kept.
        Take,
        // A look at the store that changes nothing (a listing, an export): no copy is made.
        Skip,
    };

    // A store that never leaves memory; Save only forgets what is pending.
    static std::unique_ptr<PlayerPrefs> InMemory();
    // The store in <dataDir>/prefs.sqlite; no failure stops the game. A file that SQLite reads and finds
    // damaged is moved aside, and the store starts from the newest backup that opens and passes SQLite's
    // integrity check (one log line names it), or empty when there is none. A row that does not fit its
    // type is left out (its key reads as absent, with one log line) and stays in the file until the key is
    // written. When the folder or the file cannot be written, what is there is loaded read-only and no
    // backup is made. When the file cannot be opened or read now (a full disk, a lock, an I/O error), it is
    // left exactly as it is and the store keeps to memory. Whenever progress will not be saved, the log and
    // stderr say so once. A backup that cannot be made costs one log line and nothing else.
    static std::unique_ptr<PlayerPrefs> Open(const std::filesystem::path& dataDir,
                                             Backup backup = Backup::Take);

    // Closes the file; changes since the last Save are dropped.
    ~PlayerPrefs();
    PlayerPrefs(const PlayerPrefs&) = delete;
    PlayerPrefs& operator=(const PlayerPrefs&) = delete;

    // The int under the key, or the fallback when the key is absent or holds another type.
    int32_t GetInt(std::string_view key, int32_t fallback = 0) const;
    // The float under the key, or the fallback when the key is absent or holds another type.
    float GetFloat(std::string_view key, float fallback = 0.0f) const;
    // The int under the key when it lies in [min, max]; otherwise the fallback. A stored value outside the
    // range is rejected with one log line naming the key (once, until the key is written again).
    int32_t GetIntInRange(std::string_view key, int32_t fallback, int32_t min, int32_t max) const;
    // The float under the key when it is finite and lies in [min, max]; otherwise the fallback, rejecting a
    // stored value outside the range with one log line naming the key, as GetIntInRange does.
    float GetFloatInRange(std::string_view key, float fallback, float min, float max) const;
    // Logs once (until the key is written again) that the stored value of `key` was rejected and why.
    void ReportRejected(std::string_view key, std::string_view why) const;
    // The text under the key, or the fallback when the key is absent or holds another type.
    std::string GetString(std::string_view key, std::string_view fallback = "") const;
    // Puts an int under the key, replacing any value of any type; memory only until Save.
    void SetInt(std::string_view key, int32_t value);
    // Puts a float under the key, replacing any value of any type; memory only until Save.
    void SetFloat(std::string_view key, float value);
    // Puts a text under the key, replacing any value of any type; memory only until Save.
    void SetString(std::string_view key, std::string_view value);
    // Whether the key holds a value of any type.
    bool HasKey(std::string_view key) const;
    // A count that moves at every set, delete and load: while it stays, every read gives what it gave, so a
    // reader that polls a setting each frame need only read again when it moves.
    uint64_t revision() const { return revision_; }
    // Removes the key; memory only until Save.
    void DeleteKey(std::string_view key);
    // Removes every key; memory only until Save.
    void DeleteAll();
    // Writes every change since the last Save in one durable transaction; on failure logs, keeps them and
    // returns false. Debug lines "prefs: saving <digest>" and "prefs: saved <digest>" frame each write to
    // the file, so that a crash can be held against the last save that completed.
    bool Save();
    // Replaces every key with `items` and writes them in one durable transaction, as DeleteAll, the sets and
    // a Save together would (rows that did not fit their type go too). Returns false, with a line on the log
    // and stderr, when the store writes to no file or the write fails; the file then holds what it did and
    // the new contents stay pending in memory.
    bool ReplaceAll(const std::vector<PrefItem>& items);
    // A short fingerprint (16 hex digits) of every key with its type and value: equal contents give equal
    // fingerprints, in memory and after a reopen.
    std::string Digest() const;
    // Every key with its value, sorted by key.
    std::vector<PrefEntry> Entries() const;
    // Every key with its value as held, sorted by key.
    std::vector<PrefItem> Items() const;
    // The key with its value, if present.
    std::optional<PrefEntry> Entry(std::string_view key) const;
    // The database file that Save writes, or empty when nothing reaches a file (in memory, read-only, or a
    // file that could not be opened).
    const std::filesystem::path& File() const;
    // The backup that holds what the file held when this store opened it: the one taken then, or the one
    // the store was restored from; empty when there is none (no file yet, Backup::Skip, a read-only folder,
    // or a copy that failed).
    const std::filesystem::path& BackupFile() const;
    // Whether Open could not read the save that is there (a lock, an I/O error, a folder it cannot reach or
    // a damaged file it cannot move aside): the store then holds none of it. False for an absent save.
    bool ReadFailed() const;

  private:
    using Value = PrefValue;
    using Values = std::map<std::string, Value, std::less<>>;
    struct Connection;

    // What a file holds: the rows that fit, the keys of those that do not with the reason, and how many rows
    // have no text key at all.
    struct Loaded {
        Values values;
        std::vector<std::pair<std::string, std::string>> unfit;
        size_t keyless = 0;
    };

    PlayerPrefs();
    void Put(std::string_view key, Value value);
    void MarkChanged(std::string_view key);
    void Attach(const std::filesystem::path& file, const std::filesystem::path& backupFolder);
    void LoadReadOnly(const std::filesystem::path& file);
    void Take(Loaded loaded);
    bool Commit(std::string& error);
    static Loaded LoadRows(sqlite3* db, const char* check = "quick_check");
    static std::filesystem::path Restore(const std::filesystem::path& folder,
                                         const std::filesystem::path& file, size_t& listed);
    static Loaded ReadOnly(const std::filesystem::path& file, bool immutable);

    Values values_;
    uint64_t revision_ = 0;
    // Keys set or deleted since the last Save; a key missing from values_ is a deletion.
    std::set<std::string, std::less<>> changed_;
    // Keys whose stored value was rejected and already reported; cleared for a key when it is written.
    mutable std::set<std::string, std::less<>> reported_;
    // Keys whose row in the file did not fit its type; the row stays until the key is written or deleted.
    std::set<std::string, std::less<>> unfit_;
    // DeleteAll happened since the last Save, so the table is emptied before changed_ is written.
    bool clearAll_ = false;
    // False until the save (or its absence) has been read in full.
    bool read_ = false;
    std::filesystem::path file_;
    std::filesystem::path backupFile_;
    std::unique_ptr<Connection> connection_;
};

}  // namespace engine
