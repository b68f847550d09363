// A whole preference store as one JSON text: the form a save takes to move to another machine.
//
//   {"formatVersion": 1, "gameVersion": "0.1.0", "exportedAt": "2026-12-22T10:00:00.0000000+00:00",
//    "keys": [{"key": "CurrentLevel", "type": "int", "value": 12}, ...]}
//
// Every member is required and no other is allowed, at the top and in each entry; every key appears once.
// "int" values are JSON whole numbers of 32 bits. "float" values are JSON numbers read as the nearest 32-bit
// float (the writer picks digits that read back to the very same bits), or the texts "inf", "-inf" and "nan"
// for what a JSON number cannot hold: a store keeps every NaN as the same one, and so does this form.
// "string" values are JSON strings, so a key or a text must be UTF-8 to be written.
#pragma once

#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Clock.h"
#include "engine/PlayerPrefs.h"

namespace engine {

// The one format version this game writes and reads.
inline constexpr int kPrefsArchiveVersion = 1;

// A save as plain data.
struct PrefsArchive {
    // The version of the game that wrote it, as `brannock --version` gives it.
    std::string gameVersion;
    // When it was written.
    DateTime exportedAt;
    // Every key with its value, in the order of the text.
    std::vector<PrefItem> items;
};

// A text that is not a save of this format, or an archive that has none; the message names the place.
class PrefsArchiveError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The text of `archive`, one key to a line. Throws PrefsArchiveError naming the key when a key or a text is
// not UTF-8.
std::string WritePrefsArchive(const PrefsArchive& archive);

// Parses and checks the whole text; throws PrefsArchiveError naming the place ("keys[3]
// \"TotalMoney\".value") and what is wrong there.
PrefsArchive ReadPrefsArchive(std::string_view text);

}  // namespace engine
