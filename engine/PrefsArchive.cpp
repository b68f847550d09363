/*
 * Turns a preference store into JSON text and back, refusing text that strays from the format.
 * When writing, the type held by each item's variant picks both the type name and the form of the
 * value, and floats are given digits that keep their bits. When reading, the whole text is parsed
 * into a tree, then the version, the members and each entry are checked in turn, and an archive is
 * returned only once all of it has passed. A place such as keys[3] is handed down to the helpers,
 * so a failure can say where it happened.
 */
#include "engine/PrefsArchive.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>
#include <map>
#include <nlohmann/json.hpp>
#include <variant>

namespace engine {

namespace {

using json = nlohmann::json;

constexpr const char* kTopMembers[] = {"formatVersion", "gameVersion", "exportedAt", "keys"};
constexpr const char* kEntryMembers[] = {"key", "type", "value"};
// How much of a key or a value an error quotes.
constexpr size_t kQuotedChars = 40;
// Doubles from here on round to infinity as floats; below it they round to a finite float at most FLT_MAX.
constexpr double kFloatOverflow = 0x1.ffffffp127;

// Does not return, so callers can use a value right after its check without an else branch:
// Member, for one, dereferences its iterator on the next line.
[[noreturn]] void Fail(const std::string& where, const std::string& what) {
    throw PrefsArchiveError(where + ": " + what);
}

// `text` in quotes for a one-line message: cut short, control characters shown as '?'.
std::string Quoted(std::string_view text) {
    std::string shown(text.substr(0, kQuotedChars));
    // Bytes of a multi-byte UTF-8 character are 0x80 and up; where char is signed they would be
    // negative without the cast, and each would turn into '?'.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    return "\"" + shown + (text.size() > kQuotedChars ? "...\"" : "\"");
}

// A value for a message: a number as written, anything else by its kind.
std::string Shown(const json& value) {
    return value.is_number()   ? value.dump()
           : value.is_string() ? Quoted(value.get_ref<const std::string&>())
                               : std::string(value.type_name());
}

const json& Member(const json& object, const char* name, const std::string& where) {
    auto it = object.find(name);
    if (it == object.end()) Fail(where, std::string("missing \"") + name + "\"");
    return *it;
}

// The counterpart of Member, which reports what is absent where this reports what is extra. The
// names in the message are joined by position, so the three entry names read as "key, type or
// value".
template <size_t N>
void OnlyMembers(const json& object, const char* const (&names)[N], const std::string& where) {
    for (const auto& [name, value] : object.items()) {
        (void)value;
        bool known = false;
        for (const char* n : names) known = known || name == n;
        if (known) continue;
        std::string list;
        for (size_t i = 0; i < N; ++i)
            list += std::string(i == 0 ? "" : i + 1 == N ? " or " : ", ") + names[i];
        Fail(where, "unknown member " + Quoted(name) + " (" + list + ")");
    }
}

std::string Text(const json& object, const char* name, const std::string& where) {
    const json& value = Member(object, name, where);
    if (!value.is_string()) Fail(where + "." + name, std::string("expects a text, not ") + value.type_name());
    return value.get<std::string>();
}

int32_t ReadInt(const json& value, const std::string& where) {
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    constexpr int64_t kMax = std::numeric_limits<int32_t>::max();
    const std::string range = "a whole number from " + std::to_string(kMin) + " to " + std::to_string(kMax);
    // A number written with a fraction or an exponent, such as 12.0, is held as floating point and
    // is refused here even though it is whole.
    if (!value.is_number_integer()) Fail(where, "expects " + range + ", not " + Shown(value));
    // Non-negative numbers are parsed as unsigned 64-bit values and must be compared as such:
    // 18446744073709551615 taken as int64_t would become -1 and pass the range test. Negative ones
    // take the signed branch, where -2147483648 is the lowest that fits.
    const bool fits = value.is_number_unsigned()
                          ? value.get<uint64_t>() <= static_cast<uint64_t>(kMax)
                          : value.get<int64_t>() >= kMin && value.get<int64_t>() <= kMax;
    if (!fits) Fail(where, "expects " + range + ", not " + value.dump());
    return static_cast<int32_t>(value.get<int64_t>());
}

float ReadFloat(const json& value, const std::string& where) {
    if (value.is_string()) {
        const std::string& text = value.get_ref<const std::string&>();
        if (text == "inf") return std::numeric_limits<float>::infinity();
        if (text == "-inf") return -std::numeric_limits<float>::infinity();
        if (text == "nan") return std::numeric_limits<float>::quiet_NaN();
        Fail(where, "expects a number, \"inf\", \"-inf\" or \"nan\", not " + Quoted(text));
    }
    if (!value.is_number()) Fail(where, std::string("expects a number, not ") + value.type_name());
    const double number = value.get<double>();
    // A number beyond a float's range would turn into infinity.
    if (!(std::fabs(number) < kFloatOverflow)) Fail(where, value.dump() + " is beyond the range of a float");
    return static_cast<float>(number);
}

// The digits of a float: its shortest decimal form when that reads back, through a double, to the same
// bits (the usual case), else the double that holds it exactly.
json FloatJson(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[32];
    // For 0.1f the buffer holds 0.1, and the double 0.1 rounds back to the same float, so the text
    // says 0.1 instead of 0.10000000149011612.
    const auto written = std::to_chars(buffer, buffer + sizeof buffer, value);
    double shortest = 0.0;
    std::from_chars(buffer, written.ptr, shortest);
    // Comparing bits rather than values also tells -0.0 from 0.0, which == would treat as equal.
    if (std::bit_cast<uint32_t>(static_cast<float>(shortest)) == std::bit_cast<uint32_t>(value))
        return shortest;
    return static_cast<double>(value);
}

// The dump adds quotes and escapes, and throws type_error on bytes that are not UTF-8, which
// becomes the archive's own error here. `key` serves only to name the culprit.
std::string Dumped(const json& value, const std::string& key) {
    try {
        return value.dump();
    } catch (const json::type_error&) {
        throw PrefsArchiveError("key " + Quoted(key) +
                                ": a key or a text that is not UTF-8 cannot be written");
    }
}

}  // namespace

// The text is joined by hand, which keeps the members in this order; a json object would sort them
// by name. Keys in `items` must be unique, since ReadPrefsArchive refuses a repeat.
std::string WritePrefsArchive(const PrefsArchive& archive) {
    std::string out = "{\n  \"formatVersion\": " + std::to_string(kPrefsArchiveVersion) + ",\n";
    out += "  \"gameVersion\": " + Dumped(archive.gameVersion, "gameVersion") + ",\n";
    out += "  \"exportedAt\": " + json(archive.exportedAt.ToRoundTrip()).dump() + ",\n";
    out += "  \"keys\": [";
    for (size_t i = 0; i < archive.items.size(); ++i) {
        const PrefItem& item = archive.items[i];
        std::string type, value;
        if (const auto* number = std::get_if<int32_t>(&item.value)) {
            type = "int";
            value = std::to_string(*number);
        } else if (const auto* real = std::get_if<float>(&item.value)) {
            type = "float";
            value = FloatJson(*real).dump();
        } else {
            type = "string";
            value = Dumped(std::get<std::string>(item.value), item.key);
        }
        // The separator goes before an entry, which leaves no comma after the last one; with no
        // items the array closes at once as [].
        out += i == 0 ? "\n    " : ",\n    ";
        out += "{\"key\": " + Dumped(item.key, item.key) + ", \"type\": \"" + type +
               "\", \"value\": " + value + "}";
    }
    out += archive.items.empty() ? "]\n}\n" : "\n  ]\n}\n";
    return out;
}

PrefsArchive ReadPrefsArchive(std::string_view text) {
    json root;
    // The library's parse exceptions are turned into PrefsArchiveError, so callers have one type
    // to catch for a malformed text.
    try {
        root = json::parse(text);
    } catch (const json::parse_error& e) {
        Fail("top", "not JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const json::out_of_range&) {
        Fail("top", "not JSON (a number beyond the range of a double)");
    }
    if (!root.is_object()) Fail("top", std::string("expects an object, not ") + root.type_name());

    // The version comes first: a later format may well have members this one does not know.
    const json& version = Member(root, "formatVersion", "top");
    if (!version.is_number_integer()) Fail("formatVersion", "expects a whole number, not " + Shown(version));
    if (version != kPrefsArchiveVersion)
        Fail("formatVersion", "version " + version.dump() + " is not known (this game reads version " +
                                  std::to_string(kPrefsArchiveVersion) + ")");
    OnlyMembers(root, kTopMembers, "top");

    PrefsArchive archive;
    archive.gameVersion = Text(root, "gameVersion", "top");
    const std::string moment = Text(root, "exportedAt", "top");
    const auto exportedAt = DateTime::ParseRoundTrip(moment);
    if (!exportedAt)
        Fail("exportedAt",
             "expects a date and time such as 2026-12-22T10:00:00.0000000+00:00, not " + Quoted(moment));
    archive.exportedAt = *exportedAt;

    const json& keys = Member(root, "keys", "top");
    if (!keys.is_array()) Fail("keys", std::string("expects an array, not ") + keys.type_name());
    std::map<std::string, size_t, std::less<>> seen;
    archive.items.reserve(keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const json& entry = keys[i];
        // Built piece by piece: GCC 12 warns falsely (-Wrestrict) on "keys[" + std::to_string(i).
        std::string where = "keys[";
        where.append(std::to_string(i)).append(1, ']');
        if (!entry.is_object()) Fail(where, std::string("expects an object, not ") + entry.type_name());
        OnlyMembers(entry, kEntryMembers, where);
        std::string key = Text(entry, "key", where);
        where += " " + Quoted(key);
        // emplace leaves an existing key alone and returns its entry, so a key at keys[0] and
        // again at keys[3] is reported at keys[3], with 0 as its first place.
        if (auto [it, fresh] = seen.emplace(key, i); !fresh)
            Fail(where, "appears twice (first at keys[" + std::to_string(it->second) + "])");
        const std::string type = Text(entry, "type", where);
        const json& value = Member(entry, "value", where);
        const std::string at = where + ".value";
        // The alternative assigned below becomes the type of the stored key, so each branch must
        // yield exactly int32_t, float or std::string.
        PrefValue read;
        if (type == "int") {
            read = ReadInt(value, at);
        } else if (type == "float") {
            read = ReadFloat(value, at);
        } else if (type == "string") {
            if (!value.is_string()) Fail(at, std::string("expects a text, not ") + value.type_name());
            read = value.get<std::string>();
        } else {
            Fail(where + ".type", "unknown type " + Quoted(type) + " (int, float or string)");
        }
        // The key can be moved away now: `seen` and `where` hold their own copies.
        archive.items.push_back({std::move(key), std::move(read)});
    }
    return archive;
}

}  // namespace engine
