/*
 * Reads a list of reminders from JSON and writes one back with the same four keys. Parsing is
 * strict: the first broken rule throws through Fail with the file, entry and field, so a caller
 * gets the complete list or an error, never a part of it. Writing keeps the order of the list and
 * does not repeat the parser's checks, such as the one for unique ids.
 */
#include "services/PendingReminders.h"

#include <limits>
#include <nlohmann/json.hpp>
#include <set>

namespace {

using json = nlohmann::json;

constexpr const char* kKeys[] = {"id", "fireTime", "title", "message"};
// How much of a broken value an error quotes.
constexpr size_t kQuotedChars = 40;

// Builds messages such as "x.json: [2].title: expects a text". It never returns, so callers use
// the value they have just checked without an else branch.
[[noreturn]] void Fail(std::string_view file, const std::string& where, const std::string& what) {
    throw PendingRemindersError(std::string(file) + ": " + where + ": " + what);
}

// The result refers into `entry`, so it is valid only while the parsed document lives.
const json& Member(const json& entry, const char* key, std::string_view file, const std::string& where) {
    auto it = entry.find(key);
    if (it == entry.end()) Fail(file, where, "missing \"" + std::string(key) + "\"");
    return *it;
}

std::string Text(const json& entry, const char* key, std::string_view file, const std::string& where) {
    const json& v = Member(entry, key, file, where);
    if (!v.is_string()) Fail(file, where + "." + key, "expects a text");
    return v.get<std::string>();
}

}  // namespace

std::vector<PendingReminder> ParsePendingReminders(std::string_view jsonText, std::string_view fileName) {
    // With exceptions switched off, a syntax error yields a discarded value, which the next line
    // turns into the same error type as the other failures.
    json root = json::parse(jsonText, nullptr, false);
    if (root.is_discarded()) Fail(fileName, "top", "not JSON");
    if (!root.is_array()) Fail(fileName, "top", "expects an array of reminders");
    std::vector<PendingReminder> out;
    // Lives outside the loop, so that an id is compared with those of all earlier entries.
    std::set<int32_t> ids;
    for (size_t i = 0; i < root.size(); ++i) {
        const json& entry = root[i];
        // Built piece by piece: GCC 12 warns falsely (-Wrestrict) on "[" + std::to_string(i).
        std::string where = std::to_string(i);
        where.insert(where.begin(), '[');
        where += ']';
        if (!entry.is_object()) Fail(fileName, where, "expects an object");
        // Runs before the fields are read, so a misspelt "titel" is reported by its own name
        // rather than as a missing "title".
        for (const auto& [key, value] : entry.items()) {
            (void)value;
            bool known = false;
            for (const char* k : kKeys) known = known || key == k;
            if (!known) Fail(fileName, where, "unknown key \"" + key + "\" (id, fireTime, title or message)");
        }
        PendingReminder r;
        const json& id = Member(entry, "id", fileName, where);
        // Judges the way the number is written: 5 passes, while 5.0 is a floating-point value and
        // is refused.
        if (!id.is_number_integer()) Fail(fileName, where + ".id", "expects a whole number");
        // Unsigned values above the signed range, and signed ones outside int32, are no ids.
        const bool fits =
            id.is_number_unsigned()
                ? id.get<uint64_t>() <= static_cast<uint64_t>(std::numeric_limits<int32_t>::max())
                : id.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                      id.get<int64_t>() <= std::numeric_limits<int32_t>::max();
        // 2147483647 still passes and 2147483648 does not; at the lower end -2147483648 is the
        // last to pass.
        if (!fits) Fail(fileName, where + ".id", "expects a 32-bit whole number");
        // The range check above makes this narrowing lossless.
        r.id = static_cast<int32_t>(id.get<int64_t>());
        // The insert reports false when the id is already in the set, so the check and the record
        // are one step.
        if (!ids.insert(r.id).second)
            Fail(fileName, where + ".id", "id " + std::to_string(r.id) + " appears twice");
        const std::string fire = Text(entry, "fireTime", fileName, where);
        auto moment = engine::DateTime::ParseRoundTrip(fire);
        // An unreadable moment fails the whole file. The error quotes the text up to 40
        // characters; a longer one is cut there and ends in "...".
        if (!moment)
            Fail(fileName, where + ".fireTime",
                 "expects a date and time such as 2026-12-22T10:00:00.0000000+01:00, not \"" +
                     fire.substr(0, kQuotedChars) + (fire.size() > kQuotedChars ? "...\"" : "\""));
        r.fireTime = *moment;
        r.title = Text(entry, "title", fileName, where);
        r.message = Text(entry, "message", fileName, where);
        out.push_back(std::move(r));
    }
    return out;
}

std::string PendingRemindersJson(const std::vector<PendingReminder>& reminders) {
    std::string out = "[";
    for (size_t i = 0; i < reminders.size(); ++i) {
        const PendingReminder& r = reminders[i];
        // The ordered type keeps the keys as listed here; plain json would sort them and put
        // "fireTime" before "id".
        const nlohmann::ordered_json entry = {
            {"id", r.id}, {"fireTime", r.fireTime.ToRoundTrip()}, {"title", r.title}, {"message", r.message}};
        // An indent of -1 keeps each reminder on one line. The replace handler substitutes invalid
        // UTF-8 in a title or message, where the default one would throw and lose the whole
        // output.
        out += (i == 0 ? "\n  " : ",\n  ") + entry.dump(-1, ' ', false, json::error_handler_t::replace);
    }
    // An empty list comes out as "[]" on one line; otherwise the closing bracket gets its own
    // line.
    out += reminders.empty() ? "]\n" : "\n]\n";
    return out;
}
