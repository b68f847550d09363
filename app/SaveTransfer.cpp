/*
 * Moves a whole save between the preference store and a JSON archive, in either direction. Export
 * opens the store without a backup, builds the archive text in memory and then writes it out.
 * Import goes the other way in a strict order: read everything, parse it, check the money amounts,
 * and only then open the store with a backup and replace its keys. Failures end in a message on
 * the error stream and a non-zero code, where 2 means the input was at fault and 1 the save or the
 * output.
 */
#include "app/SaveTransfer.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <istream>
#include <iterator>
#include <ostream>

#include "economy/Money.h"
#include "engine/Clock.h"
#include "engine/PrefsArchive.h"

namespace app {

// The amounts the economy and the boosters keep (DataManager, BoosterManager).
const std::vector<std::string_view> kMoneyKeys = {
    "DefaultMoney__",
    "TotalMoney",
    "EmployeeEarningUpgradeAmount",
    "EmployeeSpeedUpgradeAmount",
    "EmployeeCountUpgradeAmount",
    "EmployeeCurrentEarningAmount",
    "PendingTimeWarp",
    "PendingOfflineEarnings",
};

namespace {

// The cases follow the order of the alternatives in PrefValue, so reordering that variant would
// give wrong names in the messages.
const char* TypeName(const engine::PrefValue& value) {
    switch (value.index()) {
        case 0:
            return "int";
        case 1:
            return "float";
        default:
            return "string";
    }
}

// Streams need not set errno when they fail, hence the fallback text. Callers zero errno before
// opening a file, or an older, unrelated error could be reported.
std::string Reason() {
    return errno != 0 ? std::strerror(errno) : "unknown error";
}

}  // namespace

// Stops at the first bad entry and names it by its zero-based position. If the third item is
// TotalMoney stored as an int, the message starts with keys[2] "TotalMoney".type and ends with
// "not as int".
std::string CheckMoneyKeys(const std::vector<engine::PrefItem>& items) {
    for (size_t i = 0; i < items.size(); ++i) {
        const engine::PrefItem& item = items[i];
        if (std::find(kMoneyKeys.begin(), kMoneyKeys.end(), item.key) == kMoneyKeys.end()) continue;
        std::string where = "keys[";
        where.append(std::to_string(i)).append("] \"").append(item.key).append(1, '"');
        // Yields null for a value of another type instead of throwing; the return below must come
        // before the text is dereferenced.
        const auto* text = std::get_if<std::string>(&item.value);
        if (!text)
            return where + ".type: a money amount is stored as a string, not as " + TypeName(item.value);
        if (!Money::FromJson(*text))
            return where + ".value: not a money amount such as {\"value\":1.5,\"moneyPrefix\":1}";
    }
    return {};
}

int ExportSave(const std::filesystem::path& dataDir, const std::string& file, std::ostream& out,
               std::ostream& err) {
    auto prefs = engine::PlayerPrefs::Open(dataDir, engine::PlayerPrefs::Backup::Skip);
    // Without this stop, an unreadable save could be exported as if it were complete, with a
    // success code.
    if (prefs->ReadFailed()) {
        err << "brannock: the save in " << dataDir.string() << " cannot be read now; nothing exported\n";
        return 1;
    }
    engine::PrefsArchive archive;
    archive.gameVersion = BRANNOCK_VERSION;
    // UTC, so that the file says the same wherever it is read.
    archive.exportedAt = {engine::SystemClock().Now().unixMicros, 0};
    archive.items = prefs->Items();
    std::string text;
    // The text is finished before the target is opened, so a failure here leaves an existing file
    // of that name untouched.
    try {
        text = engine::WritePrefsArchive(archive);
    } catch (const engine::PrefsArchiveError& e) {
        err << "brannock: cannot export the save: " << e.what() << "\n";
        return 1;
    }
    if (file == "-") {
        out << text;
        // Flushing first brings out a write error that buffering would otherwise hide from the
        // check below.
        out.flush();
        if (!out) {
            err << "brannock: cannot write the save to stdout\n";
            return 1;
        }
        return 0;
    }
    errno = 0;
    std::ofstream f(file, std::ios::binary | std::ios::trunc);
    f << text;
    // Closing writes out what is still buffered and marks the stream failed if that doesn't work,
    // so a full disk is noticed by the next check.
    f.close();
    if (!f) {
        err << "brannock: cannot write " << file << ": " << Reason() << "\n";
        return 1;
    }
    return 0;
}

int ImportSave(const std::filesystem::path& dataDir, const std::string& file, std::istream& in,
               std::ostream& out, std::ostream& err) {
    const bool fromInput = file == "-";
    const std::string name = fromInput ? "stdin" : file;
    std::string text;
    if (fromInput) {
        text.assign(std::istreambuf_iterator<char>(in), {});
        if (in.bad()) {
            err << "brannock: cannot read stdin\n";
            return 2;
        }
    } else {
        errno = 0;
        std::ifstream f(file, std::ios::binary);
        if (f) text.assign(std::istreambuf_iterator<char>(f), {});
        // Reaching the end of the file is no error here. An empty file passes as empty text and is
        // left for ReadPrefsArchive to judge.
        if (!f.is_open() || f.bad()) {
            err << "brannock: cannot read " << file << ": " << Reason() << "\n";
            return 2;
        }
    }

    engine::PrefsArchive archive;
    try {
        archive = engine::ReadPrefsArchive(text);
    } catch (const engine::PrefsArchiveError& e) {
        err << "brannock: " << name << ": " << e.what() << "\n";
        return 2;
    }
    if (std::string problem = CheckMoneyKeys(archive.items); !problem.empty()) {
        err << "brannock: " << name << ": " << problem << "\n";
        return 2;
    }

    // The whole file is sound: only now is the save opened, which backs it up.
    auto prefs = engine::PlayerPrefs::Open(dataDir, engine::PlayerPrefs::Backup::Take);
    if (prefs->File().empty()) {
        err << "brannock: the save in " << dataDir.string() << " cannot be written now; nothing imported\n";
        return 1;
    }
    // A missing backup is acceptable only when the store holds no keys, as on a new machine. With
    // keys present, going on would replace them with no copy kept.
    if (prefs->BackupFile().empty() && !prefs->Items().empty()) {
        err << "brannock: the save in " << dataDir.string() << " cannot be backed up; nothing imported\n";
        return 1;
    }
    if (!prefs->ReplaceAll(archive.items)) return 1;  // the store has said why
    out << "imported " << archive.items.size() << " keys from " << name;
    // The check above has already turned away a store with keys but no backup, so an empty path
    // here means there was nothing to keep.
    if (prefs->BackupFile().empty())
        out << "; there was no save before\n";
    else
        out << "; the save before is kept in " << prefs->BackupFile().string() << "\n";
    return 0;
}

}  // namespace app
