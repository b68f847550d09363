// `brannock save export FILE` and `brannock save import FILE`: a player's whole save as one JSON file
// (engine/PrefsArchive.h), to keep or to carry to another machine. "-" is standard output or input.
#pragma once
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "engine/PlayerPrefs.h"

namespace app {

/// The stored keys whose text the game reads as a money amount.
extern const std::vector<std::string_view> kMoneyKeys;

/// What is wrong with the money amounts among `items` (in file order), naming the entry as the archive's
/// messages do; empty when every key of kMoneyKeys present holds text that Money::FromJson reads. The range
/// of an amount stays the business of the key's reader, as for any stored value.
std::string CheckMoneyKeys(const std::vector<engine::PrefItem>& items);

/// Writes every key of the save in `dataDir` with its type and value, the format version, the game version
/// and the time to `file` ("-": `out`). Reads the save without writing it and takes no backup. Returns 0;
/// 1 with one line on `err` when the save cannot be read now or the file cannot be written.
int ExportSave(const std::filesystem::path& dataDir, const std::string& file, std::ostream& out,
               std::ostream& err);

/// Reads `file` ("-": `in`) to its end and checks all of it (the format and its version, every type, every
/// money amount) before touching the save; then backs up the save in `dataDir` and replaces every key with
/// the file's in one transaction, saying on `out` where the save before it is kept. Returns 0; 2 with one
/// line on `err` naming what is wrong when the file cannot be read or is not a sound save, in which case
/// nothing changes; 1 when the save cannot be backed up or written, in which case it holds what it did.
int ImportSave(const std::filesystem::path& dataDir, const std::string& file, std::istream& in,
               std::ostream& out, std::ostream& err);

}  // namespace app
