// What the content loaders (IslandData.cpp, UiLayoutData.cpp) share: the JSON parse, places in a file for
// messages, strict objects and checked reads. Only the loaders include this; the game sees their data forms.
#pragma once
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "scenes/ContentError.h"

namespace scenes::reader {

using nlohmann::json;

/// Where a value sits in a file, for messages such as "island.json: site 4, section door, field x".
class Where {
  public:
    explicit Where(std::string_view file) : file_(file) {}

    /// The same file, under an owner such as "site 4" or "widget \"LevelText\"", at its top.
    Where Owner(std::string owner) const;
    /// A section of the current owner; clears the field.
    Where Section(std::string_view section) const;
    /// A field below the current one ("a" then "b" reads "a.b").
    Where Field(std::string_view field) const;
    /// Item `i` of the current field's list.
    Where Item(size_t i) const;

    /// The place without the file name, e.g. "site 4, section door, field targetObject[2]".
    std::string Place() const;
    /// Throws ContentError "file: place: what", on one line.
    [[noreturn]] void Fail(const std::string& what) const;

  private:
    std::string file_;
    std::string owner_;
    std::string section_;
    std::string field_;
};

/// The text as JSON; a syntax error, an overflowing number or bad UTF-8 is a ContentError naming the file.
json ParseJson(std::string_view text, std::string_view file);

using Keys = std::initializer_list<std::string_view>;

/// Checks that `j` is an object whose keys are all in `known`: an unknown key is an authoring slip (a typo
/// would be silently ignored otherwise).
void ExpectObject(const json& j, const Where& w, Keys known);
/// The value under `key`, or null when absent.
const json* Find(const json& obj, std::string_view key);
/// The value under `key`; absent is a ContentError.
const json& Need(const json& obj, const Where& w, std::string_view key);

/// A number from `lo` to `hi` as a float (checked before the conversion, so it never overflows).
float ReadFloat(const json& j, const Where& w, double lo, double hi);
/// A whole number from `lo` to `hi` (JSON integers only).
int ReadInt(const json& j, const Where& w, long long lo, long long hi);
bool ReadBool(const json& j, const Where& w);
std::string ReadString(const json& j, const Where& w);
/// A non-empty string.
std::string ReadName(const json& j, const Where& w);
/// `j` as an array of at most `maxItems` entries.
const json& ReadArray(const json& j, const Where& w, size_t maxItems = SIZE_MAX);
/// Four numbers from 0 to 1, returned through `out` (r, g, b, a).
void ReadRgba(const json& j, const Where& w, float out[4]);
/// `n` numbers, each from -limit to limit, returned through `out`.
void ReadNumbers(const json& j, const Where& w, size_t n, double limit, const char* unit, float* out);

/// "1000", "0.5", "1e+06": a limit as a message shows it.
std::string Number(double value);

}  // namespace scenes::reader
