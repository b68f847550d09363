/*
 * Converts painting progress to JSON text and back, and decides whether a stored state still fits
 * the island at hand. Parse checks length and syntax, then lets Read go through the values; Read
 * and its helpers throw a Fault at the first wrong one, which Parse turns into an empty result and
 * a reason. Of takes the same kind of state from the live sites, under a fingerprint from Layout,
 * and Mismatch compares a stored state with such a fresh one.
 */
#include "workers/IslandProgress.h"

#include <cstdio>
#include <initializer_list>
#include <nlohmann/json.hpp>

#include "engine/SceneObject.h"
#include "workers/Block.h"
#include "workers/GenericPath.h"
#include "workers/HousePath.h"

namespace {

using nlohmann::json;

constexpr size_t kLayoutDigits = 16;

// 64-bit FNV-1a: a fingerprint, not a guard against someone forging one.
class Fnv {
  public:
    void Add(std::string_view text) {
        for (unsigned char c : text) {
            hash_ ^= c;
            hash_ *= 0x100000001b3ULL;
        }
        // A separator, so that "ab" + "c" differs from "a" + "bc".
        hash_ ^= 0xff;
        hash_ *= 0x100000001b3ULL;
    }
    // Hashed as decimal text, so the result does not depend on the machine's byte order.
    void Add(int64_t value) { Add(std::to_string(value)); }
    std::string Hex() const {
        char out[kLayoutDigits + 1];
        // Zero padding keeps small hashes at the full 16 digits that IsLayout demands; the extra
        // byte of `out` takes the terminator.
        std::snprintf(out, sizeof out, "%016llx", static_cast<unsigned long long>(hash_));
        return std::string(out, kLayoutDigits);
    }

  private:
    uint64_t hash_ = 0xcbf29ce484222325ULL;
};

// Upper-case digits are refused: Mismatch compares layouts as plain strings, where "9A" and "9a"
// would differ.
bool IsLayout(const std::string& text) {
    if (text.size() != kLayoutDigits) return false;
    for (char c : text)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

// Parsing stops at the first fault; the reason names the place.
struct Fault {
    std::string why;
};

// The result refers into `object`, so it lasts only as long as the parsed document. `where` is a
// prefix that ends in its dot: "sites[3]." and "blocks" give "sites[3].blocks is missing".
const json& Member(const json& object, const char* key, const std::string& where) {
    auto it = object.find(key);
    if (it == object.end()) throw Fault{where + key + " is missing"};
    return *it;
}

void OnlyKeys(const json& object, std::initializer_list<std::string_view> known, const std::string& where) {
    for (auto it = object.begin(); it != object.end(); ++it) {
        bool ok = false;
        for (std::string_view k : known) ok = ok || it.key() == k;
        if (!ok)
            throw Fault{(where.empty() ? "" : where.substr(0, where.size() - 1) + ": ") + "unknown key \"" +
                        it.key().substr(0, 40) + "\""};
    }
}

// Both bounds must fit int32, since the value is narrowed at the end, and `hi` must not be
// negative, since it is cast to unsigned. 18446744073709551615 fails against `hi` as an unsigned
// number; read as int64 it would be -1. A value written as 3.0 is refused too, because it parses
// as floating point.
int32_t Whole(const json& j, int64_t lo, int64_t hi, const std::string& what) {
    if (!j.is_number_integer()) throw Fault{what + " is not a whole number"};
    // Positive numbers arrive unsigned, and may lie beyond int64.
    const bool inRange = j.is_number_unsigned() ? j.get<uint64_t>() <= static_cast<uint64_t>(hi) &&
                                                      static_cast<int64_t>(j.get<uint64_t>()) >= lo
                                                : j.get<int64_t>() >= lo && j.get<int64_t>() <= hi;
    if (!inRange)
        throw Fault{what + " " + j.dump() + " is outside " + std::to_string(lo) + ".." + std::to_string(hi)};
    return static_cast<int32_t>(j.get<int64_t>());
}

IslandProgress Read(const json& root) {
    if (!root.is_object()) throw Fault{"not a JSON object"};
    // The version first: a newer format may have other keys.
    const json& version = Member(root, "version", "");
    if (!version.is_number_integer() || version.get<int64_t>() != IslandProgress::kVersion)
        throw Fault{"version " + version.dump().substr(0, 20) + " is not " +
                    std::to_string(IslandProgress::kVersion)};
    OnlyKeys(root, {"version", "world", "layout", "sites"}, "");
    IslandProgress state;
    state.world = Whole(Member(root, "world", ""), 1, IslandProgress::kMaxWorld, "world");
    const json& layout = Member(root, "layout", "");
    if (!layout.is_string() || !IsLayout(layout.get_ref<const std::string&>()))
        throw Fault{"layout is not 16 hex digits"};
    state.layout = layout.get<std::string>();
    const json& sites = Member(root, "sites", "");
    if (!sites.is_array()) throw Fault{"sites is not a list"};
    if (sites.size() > IslandProgress::kMaxSites)
        throw Fault{"more than " + std::to_string(IslandProgress::kMaxSites) + " sites"};
    state.sites.reserve(sites.size());
    for (size_t i = 0; i < sites.size(); ++i) {
        const std::string where = "sites[" + std::to_string(i) + "].";
        const json& s = sites[i];
        if (!s.is_object()) throw Fault{where.substr(0, where.size() - 1) + " is not an object"};
        OnlyKeys(s, {"blocks", "painted", "finished"}, where);
        IslandProgress::Site site;
        site.blocks = Whole(Member(s, "blocks", where), 0, IslandProgress::kMaxBlocks, where + "blocks");
        // `blocks` has to be read first, as it is the upper bound here: 41 painted of 40 blocks in
        // the first site gives "sites[0].painted 41 is outside 0..40".
        site.painted = Whole(Member(s, "painted", where), 0, site.blocks, where + "painted");
        const json& finished = Member(s, "finished", where);
        if (!finished.is_boolean()) throw Fault{where + "finished is not true or false"};
        site.finished = finished.get<bool>();
        // The rule runs one way only. All blocks painted with `finished` false is valid, because
        // the worker still has the exit path to walk; 200 of 215 painted with `finished` true is
        // refused with 15 blocks unpainted.
        if (site.finished && site.painted != site.blocks)
            throw Fault{where + "finished with " + std::to_string(site.blocks - site.painted) +
                        " blocks unpainted"};
        state.sites.push_back(site);
    }
    return state;
}

}  // namespace

std::optional<IslandProgress> IslandProgress::Parse(std::string_view text, std::string& why) {
    if (text.size() > kMaxTextLength) {
        why = "longer than " + std::to_string(kMaxTextLength) + " characters";
        return std::nullopt;
    }
    // The last argument turns parse exceptions off; a syntax error comes back as a discarded value
    // instead, tested next.
    const json root = json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded()) {
        why = "not JSON";
        return std::nullopt;
    }
    try {
        return Read(root);
    } catch (const Fault& fault) {
        why = fault.why;
        return std::nullopt;
    }
}

// Nothing is checked here: the text reads back only if the state keeps Read's rules, such as a
// layout of 16 digits.
std::string IslandProgress::ToJson() const {
    // Members in the order a reader looks for them; nlohmann's objects sort by key, so this is built by hand.
    std::string out = "{\"version\":" + std::to_string(kVersion) + ",\"world\":" + std::to_string(world) +
                      ",\"layout\":" + json(layout).dump() + ",\"sites\":[";
    for (size_t i = 0; i < sites.size(); ++i) {
        if (i > 0) out += ',';
        out += "{\"blocks\":" + std::to_string(sites[i].blocks) +
               ",\"painted\":" + std::to_string(sites[i].painted) +
               ",\"finished\":" + (sites[i].finished ? "true" : "false") + "}";
    }
    out += "]}";
    return out;
}

std::string IslandProgress::Mismatch(const IslandProgress& content) const {
    // The worlds' islands share block names, so a state of another world could pass every check below.
    // Saves made before each world had its island of its own counted their worlds here alone, all on the
    // first island, and never moved "world_index" on: their state meets world 1, which takes it as its own.
    if (world != content.world && content.world != 1)
        return "kept for world " + std::to_string(world) + ", this is world " + std::to_string(content.world);
    if (sites.size() != content.sites.size())
        return "taken on an island of " + std::to_string(sites.size()) + " sites, this one has " +
               std::to_string(content.sites.size());
    // The site counts are equal from here on, so one index serves both lists.
    for (size_t i = 0; i < sites.size(); ++i)
        if (sites[i].blocks != content.sites[i].blocks)
            return "site " + std::to_string(i) + " had " + std::to_string(sites[i].blocks) +
                   " blocks, it has " + std::to_string(content.sites[i].blocks);
    // Compared last because it explains least: a differing site or block count has already given a
    // more exact reason.
    if (layout != content.layout) return "taken on another island layout";
    return {};
}

IslandProgress IslandProgress::Of(const std::vector<HousePath*>& sites, int32_t world, std::string layout) {
    IslandProgress state;
    state.world = world;
    state.layout = std::move(layout);
    state.sites.reserve(sites.size());
    for (const HousePath* site : sites) {
        Site s;
        // A null site keeps its place as an entry of 0 blocks. Skipping it would shift the later
        // sites, which Mismatch pairs by position.
        if (site) {
            s.blocks = site->BlockCount();
            s.painted = site->paintedBlocks();
            s.finished = site->finished();
        }
        state.sites.push_back(s);
    }
    return state;
}

std::string IslandProgress::Layout(const std::vector<HousePath*>& sites) {
    Fnv fnv;
    fnv.Add(static_cast<int64_t>(sites.size()));
    for (const HousePath* site : sites) {
        if (!site) {
            fnv.Add("-");
            continue;
        }
        fnv.Add(site->index);
        // Three flags packed into one number: a roof with windows, for example, adds 1 + 4 = 5.
        fnv.Add((site->isRoof ? 1 : 0) + (site->hasDoor ? 2 : 0) + (site->hasWindows ? 4 : 0));
        for (const GenericPath* section : site->BuildOrder()) {
            // The length marks where a section ends: the same five names split 3 and 2 hash
            // differently from a split of 2 and 3.
            fnv.Add(static_cast<int64_t>(section->targetPath.size()));
            for (size_t i = 0; i < section->targetPath.size(); ++i) {
                const Block* block = i < section->targetObject.size() ? section->targetObject[i] : nullptr;
                fnv.Add(block ? std::string_view(block->object().name()) : std::string_view("-"));
            }
        }
    }
    return fnv.Hex();
}
