#include "engine/StoreBackup.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/Log.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kPrefix = "prefs-";
constexpr std::string_view kSuffix = ".sqlite";
constexpr std::string_view kPartial = ".partial";
// The time in a name, d standing for any digit.
constexpr std::string_view kStampShape = "ddddddddTdddddd.dddZ";
// A partial copy this old belongs to no backup still under way: one takes milliseconds.
constexpr auto kStalePartial = std::chrono::minutes(1);

// The present UTC time to the millisecond, as in a backup's name.
std::string NowStamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000;
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    char buffer[40];
    size_t length = std::strftime(buffer, sizeof buffer, "%Y%m%dT%H%M%S", &utc);
    std::snprintf(buffer + length, sizeof buffer - length, ".%03dZ",
                  static_cast<int>(millis < 0 ? 0 : millis));
    return buffer;
}

// The time and the sequence number (1 for the first in its millisecond) in a backup's name.
std::optional<std::pair<std::string, int>> ReadName(std::string_view name) {
    if (!name.starts_with(kPrefix) || !name.ends_with(kSuffix)) return std::nullopt;
    std::string_view middle = name.substr(kPrefix.size(), name.size() - kPrefix.size() - kSuffix.size());
    if (middle.size() < kStampShape.size()) return std::nullopt;
    for (size_t i = 0; i < kStampShape.size(); ++i) {
        const bool digit = std::isdigit(static_cast<unsigned char>(middle[i])) != 0;
        if (kStampShape[i] == 'd' ? !digit : middle[i] != kStampShape[i]) return std::nullopt;
    }
    std::string_view rest = middle.substr(kStampShape.size());
    int sequence = 1;
    if (!rest.empty()) {
        // "-N" with N from 2, written without leading zeros, as TakeBackup names them.
        if (rest.size() < 2 || rest.size() > 10 || rest[0] != '-' || rest[1] == '0') return std::nullopt;
        sequence = 0;
        for (char c : rest.substr(1)) {
            if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
            sequence = sequence * 10 + (c - '0');
        }
        if (sequence < 2) return std::nullopt;
    }
    return std::pair{std::string(middle.substr(0, kStampShape.size())), sequence};
}

bool Exists(const fs::path& path) {
    std::error_code ignored;
    return fs::exists(fs::symlink_status(path, ignored));
}

fs::path PartialOf(const fs::path& file) {
    return fs::path(file.string() + std::string(kPartial));
}

// A copy cut short by a process that died leaves its partial file; it holds nothing anyone will read.
void RemoveStalePartials(const fs::path& folder) {
    std::error_code ec;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!name.starts_with(kPrefix) || !name.ends_with(std::string(kSuffix) + std::string(kPartial)))
            continue;
        std::error_code timeError;
        const auto written = fs::last_write_time(it->path(), timeError);
        if (!timeError && now - written > kStalePartial) fs::remove(it->path(), timeError);
    }
}

// Closes the connection however the copy ends.
struct Closer {
    sqlite3* db = nullptr;
    ~Closer() { sqlite3_close_v2(db); }
};

}  // namespace

fs::path BackupFolder(const fs::path& dataDir) {
    return dataDir / "backups";
}

std::vector<fs::path> ListBackups(const fs::path& folder) {
    struct Found {
        std::string stamp;
        int sequence;
        fs::path path;
    };
    std::vector<Found> found;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        auto name = ReadName(it->path().filename().string());
        std::error_code typeError;
        if (name && it->is_regular_file(typeError))
            found.push_back({std::move(name->first), name->second, it->path()});
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.stamp != b.stamp ? a.stamp > b.stamp : a.sequence > b.sequence;
    });
    std::vector<fs::path> newestFirst;
    newestFirst.reserve(found.size());
    for (Found& f : found) newestFirst.push_back(std::move(f.path));
    return newestFirst;
}

fs::path TakeBackup(sqlite3* db, const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create " + folder.string() + ": " + ec.message());
    RemoveStalePartials(folder);

    const std::string stamp = NowStamp();
    fs::path file;
    for (int sequence = 1;; ++sequence) {
        std::string name = std::string(kPrefix) + stamp;
        if (sequence > 1) name.append(1, '-').append(std::to_string(sequence));
        file = folder / name.append(kSuffix);
        if (!Exists(file) && !Exists(PartialOf(file))) break;
    }
    CopyDatabase(db, file);

    // The new one always stays, even when a clock set back makes its name older than the others.
    std::vector<fs::path> others = ListBackups(folder);
    others.erase(std::remove(others.begin(), others.end(), file), others.end());
    for (size_t i = kBackupsKept - 1; i < others.size(); ++i) {
        fs::remove(others[i], ec);
        if (ec)
            GetLog().Error("prefs: cannot remove the old backup " + others[i].string() + ": " + ec.message());
    }
    return file;
}

void CopyDatabase(sqlite3* db, const fs::path& file) {
    const fs::path partial = PartialOf(file);
    std::error_code ec;
    fs::remove(partial, ec);
    Closer out;
    // Whatever goes wrong, nothing half written stays behind.
    auto fail = [&](const std::string& what, const std::string& why) {
        sqlite3_close_v2(std::exchange(out.db, nullptr));
        std::error_code ignored;
        fs::remove(partial, ignored);
        throw std::runtime_error(what + ": " + why);
    };
    auto lastError = [&out] { return std::string(out.db ? sqlite3_errmsg(out.db) : "out of memory"); };
    if (sqlite3_open_v2(partial.c_str(), &out.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK)
        fail("cannot create " + partial.string(), lastError());
    // A fresh file needs no journal while it fills: until the rename it is nobody's store.
    if (sqlite3_exec(out.db, "PRAGMA journal_mode = OFF", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot set up " + partial.string(), lastError());
    sqlite3_backup* backup = sqlite3_backup_init(out.db, "main", db, "main");
    if (!backup) fail("cannot copy into " + partial.string(), lastError());
    const int stepped = sqlite3_backup_step(backup, -1);
    const int finished = sqlite3_backup_finish(backup);
    if (stepped != SQLITE_DONE) fail("cannot copy into " + partial.string(), sqlite3_errstr(stepped));
    if (finished != SQLITE_OK) fail("cannot copy into " + partial.string(), sqlite3_errstr(finished));
    // The pages carry the source's journal mode; a copy in WAL mode would want companions beside it.
    if (sqlite3_exec(out.db, "PRAGMA journal_mode = DELETE", nullptr, nullptr, nullptr) != SQLITE_OK)
        fail("cannot finish " + partial.string(), lastError());
    sqlite3_close_v2(std::exchange(out.db, nullptr));
    fs::rename(partial, file, ec);
    if (ec) fail("cannot rename " + partial.string() + " to " + file.string(), ec.message());
}

}  // namespace engine
