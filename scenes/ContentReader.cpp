/*
 * Turns JSON text into checked C++ values and any fault into a ContentError that says where it
 * lies. ParseJson makes the tree, ExpectObject refuses stray keys, Find and Need fetch a member,
 * and the Read functions check type and range before they convert. A Where travels alongside the
 * value being read and is narrowed step by step, so that whichever check fails can name the file,
 * owner, section and field.
 */
#include "scenes/ContentReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

namespace scenes::reader {

namespace {

// Content text reaches messages (names, ids, the parser's last token): a control character in it would
// break the one-line rule, so it is shown escaped.
std::string OneLine(std::string text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(c));
            out += hex;
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

// Built from the file name alone, so the current section and field are dropped. Like the other
// narrowing methods it returns a new place and leaves this one unchanged, so a loader can derive
// many places from one parent.
Where Where::Owner(std::string owner) const {
    Where w(file_);
    w.owner_ = std::move(owner);
    return w;
}

Where Where::Section(std::string_view section) const {
    Where w = *this;
    w.section_ = section;
    w.field_.clear();
    return w;
}

Where Where::Field(std::string_view field) const {
    Where w = *this;
    // The dot goes between two names only: "door" then "x" reads "door.x", while a first field
    // gets no leading dot.
    if (!w.field_.empty()) w.field_ += '.';
    w.field_ += field;
    return w;
}

Where Where::Item(size_t i) const {
    Where w = *this;
    // The index is attached without a dot: field "list", item 2, field "x" reads "list[2].x".
    w.field_ += '[' + std::to_string(i) + ']';
    return w;
}

std::string Where::Place() const {
    std::string text;
    const char* sep = "";
    // Empty parts are skipped and the separator is set only after a part was written, so a place
    // with just a field reads "field x" with no stray comma.
    auto add = [&](std::string_view label, const std::string& part) {
        if (part.empty()) return;
        text += sep;
        text += label;
        text += part;
        sep = ", ";
    };
    add("", owner_);
    add("section ", section_);
    add("field ", field_);
    return text;
}

void Where::Fail(const std::string& what) const {
    const std::string place = Place();
    throw ContentError(OneLine(file_ + ": " + (place.empty() ? "" : place + ": ") + what));
}

json ParseJson(std::string_view text, std::string_view file) {
    try {
        return json::parse(text.begin(), text.end());
    } catch (const json::exception& e) {
        // nlohmann prefixes an id ("[json.exception.parse_error.101] "); the rest carries line and column
        // for a syntax error, the number for one too large for a double.
        std::string_view what = e.what();
        if (auto close = what.find("] "); close != std::string_view::npos) what.remove_prefix(close + 2);
        throw ContentError(OneLine(std::string(file) + ": not valid JSON: " + std::string(what)));
    }
}

// The type check comes first because the loop reads keys, which an array or a number does not
// have. The first unknown key ends the check, reported under its own name.
void ExpectObject(const json& j, const Where& w, Keys known) {
    if (!j.is_object()) w.Fail(std::string("expected an object, found ") + j.type_name());
    for (const auto& item : j.items()) {
        if (std::find(known.begin(), known.end(), item.key()) == known.end()) {
            w.Field(item.key()).Fail("unknown field");
        }
    }
}

const json* Find(const json& obj, std::string_view key) {
    auto it = obj.find(key);
    return it == obj.end() ? nullptr : &*it;
}

const json& Need(const json& obj, const Where& w, std::string_view key) {
    const json* j = Find(obj, key);
    if (j == nullptr) w.Field(key).Fail("missing");
    return *j;
}

std::string Number(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

float ReadFloat(const json& j, const Where& w, double lo, double hi) {
    if (!j.is_number()) w.Fail(std::string("expected a number, found ") + j.type_name());
    const double value = j.get<double>();
    // Written as a negated "inside" test so that a NaN, which fails both comparisons, is refused
    // too.
    if (!(value >= lo && value <= hi)) w.Fail("expected a number from " + Number(lo) + " to " + Number(hi));
    return static_cast<float>(value);
}

int ReadInt(const json& j, const Where& w, long long lo, long long hi) {
    // The test is on how the number is written: 3 passes, 3.0 is a floating-point value and fails.
    if (!j.is_number_integer()) w.Fail(std::string("expected an integer, found ") + j.type_name());
    // Unsigned JSON integers may exceed every signed type; compare them as unsigned.
    const bool inRange =
        j.is_number_unsigned()
            ? hi >= 0 && j.get<unsigned long long>() <= static_cast<unsigned long long>(hi) &&
                  (lo <= 0 || j.get<unsigned long long>() >= static_cast<unsigned long long>(lo))
            : j.get<long long>() >= lo && j.get<long long>() <= hi;
    if (!inRange) {
        w.Fail("expected an integer from " + std::to_string(lo) + " to " + std::to_string(hi));
    }
    // The narrowing is exact as long as the caller's limits fit in an int.
    return static_cast<int>(j.get<long long>());
}

bool ReadBool(const json& j, const Where& w) {
    if (!j.is_boolean()) w.Fail(std::string("expected true or false, found ") + j.type_name());
    return j.get<bool>();
}

std::string ReadString(const json& j, const Where& w) {
    if (!j.is_string()) w.Fail(std::string("expected a string, found ") + j.type_name());
    return j.get<std::string>();
}

std::string ReadName(const json& j, const Where& w) {
    std::string name = ReadString(j, w);
    if (name.empty()) w.Fail("empty name");
    return name;
}

// Hands back the same value it was given, not a copy, so the result lives only as long as `j`.
const json& ReadArray(const json& j, const Where& w, size_t maxItems) {
    if (!j.is_array()) w.Fail(std::string("expected an array, found ") + j.type_name());
    if (j.size() > maxItems) {
        w.Fail(std::to_string(j.size()) + " entries, more than the " + std::to_string(maxItems) + " allowed");
    }
    return j;
}

void ReadRgba(const json& j, const Where& w, float out[4]) {
    bool ok = j.is_array() && j.size() == 4;
    // The loop stops at the first bad entry, and `out` is written only after the four have passed,
    // so a failure leaves it untouched.
    for (size_t i = 0; ok && i < 4; ++i) {
        ok = j[i].is_number() && j[i].get<double>() >= 0.0 && j[i].get<double>() <= 1.0;
    }
    if (!ok) w.Fail("expected an array of 4 numbers from 0 to 1");
    for (size_t i = 0; i < 4; ++i) out[i] = j[i].get<float>();
}

void ReadNumbers(const json& j, const Where& w, size_t n, double limit, const char* unit, float* out) {
    bool ok = j.is_array() && j.size() == n;
    for (size_t i = 0; ok && i < n; ++i) ok = j[i].is_number();
    if (!ok) w.Fail("expected an array of " + std::to_string(n) + " numbers");
    // Shape and types are settled above; the limit is tested while copying, so `out` may be partly
    // filled when this throws.
    for (size_t i = 0; i < n; ++i) {
        const double value = j[i].get<double>();
        if (!(std::abs(value) <= limit)) {
            w.Fail("expected numbers from -" + Number(limit) + " to " + Number(limit) + " " + unit +
                   ", found " + Number(value));
        }
        out[i] = static_cast<float>(value);
    }
}

}  // namespace scenes::reader
