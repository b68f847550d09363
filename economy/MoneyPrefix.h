// The magnitude steps of a Money amount. A member's name is the suffix the player sees, so renaming a
// member changes the display; its number is what the save holds, so reordering breaks old saves.
#pragma once
#include <array>
#include <cstdint>
#include <string_view>

// clang-format off
/// A factor of 1000 to the power of the member's number: EMPTY is 1, K is 1000, ... MAX is 1000^58.
enum class MoneyPrefix : std::int32_t {
    EMPTY,
    K,
    M,
    B,
    T,
    Q,
    aa, bb, cc, dd, ee, ff, gg, hh, ii, jj, kk, ll, mm, nn, oo, pp, qq, rr, ss, tt, uu, vv, ww, xx, yy, zz,
    aaa, bbb, ccc, ddd, eee, fff, ggg, hhh, iii, jjj, kkk, lll, mmm, nnn, ooo, ppp, qqq, rrr, sss, ttt,
    uuu, vvv, www, xxx, yyy, zzz,
    MAX,
};
// clang-format on

/// The number of named prefixes, EMPTY to MAX.
inline constexpr int kMoneyPrefixCount = static_cast<int>(MoneyPrefix::MAX) + 1;

/// The on-screen suffix of a prefix: its member name, empty for EMPTY and for numbers without a member.
constexpr std::string_view MoneyPrefixName(MoneyPrefix prefix) {
    constexpr std::array<std::string_view, kMoneyPrefixCount> kNames = {
        "",    "K",   "M",   "B",   "T",   "Q",   "aa",  "bb",  "cc",  "dd",  "ee",  "ff",
        "gg",  "hh",  "ii",  "jj",  "kk",  "ll",  "mm",  "nn",  "oo",  "pp",  "qq",  "rr",
        "ss",  "tt",  "uu",  "vv",  "ww",  "xx",  "yy",  "zz",  "aaa", "bbb", "ccc", "ddd",
        "eee", "fff", "ggg", "hhh", "iii", "jjj", "kkk", "lll", "mmm", "nnn", "ooo", "ppp",
        "qqq", "rrr", "sss", "ttt", "uuu", "vvv", "www", "xxx", "yyy", "zzz", "MAX",
    };
    const auto number = static_cast<std::int32_t>(prefix);
    return number >= 0 && number < kMoneyPrefixCount ? kNames[static_cast<std::size_t>(number)]
                                                     : std::string_view{};
}
