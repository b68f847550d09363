// Backups of the preference store: copies of prefs.sqlite made with SQLite's online backup into
// <data dir>/backups/prefs-<UTC time>.sqlite, of which the newest few are kept. PlayerPrefs takes one when it
// opens a sound store and starts from the newest sound one when the store is damaged.
#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

struct sqlite3;

namespace engine {

// How many backups stay in the folder; taking one more removes the oldest beyond it.
inline constexpr size_t kBackupsKept = 5;

// The folder that holds the backups of the store in `dataDir`.
std::filesystem::path BackupFolder(const std::filesystem::path& dataDir);

// The backups in `folder`, newest first: the files named prefs-<UTC time such as
// 20261222T230957.123Z>.sqlite, with -2, -3... after the time for further backups within one millisecond. Any
// other file is none of them and is never removed. A missing folder holds none.
std::vector<std::filesystem::path> ListBackups(const std::filesystem::path& folder);

// Copies the database open on `db` into a new backup in `folder` (made if missing), named for the present
// UTC time, then removes the oldest backups beyond kBackupsKept and any partial copy left by a process that
// died a while ago. Returns the new file; throws std::runtime_error with the reason, leaving no file that
// lists as a backup.
std::filesystem::path TakeBackup(sqlite3* db, const std::filesystem::path& folder);

// Writes the database open on `db` to `file` with SQLite's online backup, as a self-contained file (no
// journal beside it, whatever the source's journal mode), synced, by way of `file`.partial renamed into
// place, so that `file` holds either a whole copy or what it held before. Throws std::runtime_error with the
// reason.
void CopyDatabase(sqlite3* db, const std::filesystem::path& file);

}  // namespace engine
