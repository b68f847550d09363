// Money: every coin amount of the game, a double mantissa `value` times 1000 once per `moneyPrefix` step.
//
// Normal form, which UpdateToConvention establishes and every operation applies to its result:
//  - a positive amount has value in [1, 1000) at a prefix above EMPTY, or in (0, 1000) at EMPTY;
//  - zero keeps the prefix it was computed at (zero at K stays zero at K);
//  - a negative value never moves between prefixes, whatever its size;
//  - NaN stays where it is; an amount beyond MAX's range stops at MAX with value >= 1000 (infinity ends as
//    infinity at MAX), so normalising always terminates.
//
// Arithmetic converts to the full-scale double, computes and rebuilds from EMPTY, so its precision is that
// of a double; the prefix serves the display and the prefix-first affordability test CanMinus. There is
// deliberately no ==, <= or >=: affordability is always asked through CanMinus.
//
// Every arithmetic result is a finite amount, because the stored form cannot hold anything else and a total
// saved as nothing is a total lost: a result beyond Largest() either way is clamped to it, and a result that
// is not a number (zero divided by zero, a NaN factor) keeps the first operand's amount. Results within the
// range are untouched, bit for bit.
#pragma once
#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "economy/MoneyPrefix.h"

namespace money_detail {
/// `value` multiplied by 1000.0 `steps` times, the way every full-scale amount is computed.
constexpr double FullScale(double value, int steps) {
    for (int i = 0; i < steps; ++i) value *= 1000.0;
    return value;
}

/// `value` divided by 1000.0 `steps` times, one rounding per step, the way normalising climbs.
constexpr double Climbed(double value, int steps) {
    for (; steps > 0; --steps) value /= 1000.0;
    return value;
}

/// The neighbouring doubles of a positive finite x (std::nextafter is not constexpr).
constexpr double NextUp(double x) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) + 1);
}
constexpr double NextDown(double x) {
    return std::bit_cast<double>(std::bit_cast<std::uint64_t>(x) - 1);
}

/// Entry k (1 to 58): the smallest amount that normalising from EMPTY divides by 1000 at least k times.
/// Each entry is derived from the one before with the climb's own division, not taken as 1000^k: every step
/// rounds, so the smallest amount that climbs k steps can sit an ulp or two from the double nearest 1000^k
/// (the double just below 1e90 climbs 30 steps). Entry 0 is unused.
constexpr std::array<double, kMoneyPrefixCount> ClimbThresholds() {
    std::array<double, kMoneyPrefixCount> thresholds{};
    thresholds[1] = 1000.0;
    for (std::size_t k = 2; k < thresholds.size(); ++k) {
        // An amount climbs k steps exactly when its first division lands at or above the k-1 threshold,
        // and division is monotonic, so the smallest such double lies next to threshold times 1000.
        const double previous = thresholds[k - 1];
        double candidate = previous * 1000.0;
        while (NextDown(candidate) / 1000.0 >= previous) candidate = NextDown(candidate);
        while (candidate / 1000.0 < previous) candidate = NextUp(candidate);
        thresholds[k] = candidate;
    }
    return thresholds;
}
inline constexpr std::array<double, kMoneyPrefixCount> kClimbFrom = ClimbThresholds();

/// Marks a binade whose amounts take the general path: from the binade of kClimbFrom[58] up (infinity and
/// NaN included), and negatives whose binade reaches past the bound.
inline constexpr std::uint8_t kSlowBinade = 0xff;

/// The top twelve bits of a double (sign and biased exponent) name its binade.
constexpr std::size_t BinadeIndex(double x) {
    return static_cast<std::size_t>(std::bit_cast<std::uint64_t>(x) >> 52);
}

/// The lower end of the positive binade with index `index` (below 2048), as a double.
constexpr double BinadeLow(std::size_t index) {
    return std::bit_cast<double>(static_cast<std::uint64_t>(index) << 52);
}

/// For each binade (sign and exponent), how many climb thresholds lie wholly below it, or kSlowBinade. Every
/// positive binade below that of kClimbFrom[58] holds at most one threshold (checked below), so one
/// comparison with the next threshold settles the count; a negative amount within the bound, and any amount
/// below 1000, climbs no step, so its binades count 0 and the comparison with kClimbFrom[1] (1000) fails.
constexpr std::array<std::uint8_t, 4096> ClimbBelowTable(double largestAmount) {
    std::array<std::uint8_t, 4096> table{};
    const std::size_t slowFrom = BinadeIndex(kClimbFrom.back());
    // One pass over both ascending lists, so that the compile-time work stays within every compiler's limit.
    std::size_t next = 1;
    for (std::size_t index = 0; index < 2048; ++index) {
        while (next < kClimbFrom.size() && kClimbFrom[next] < BinadeLow(index)) ++next;
        table[index] = index >= slowFrom ? kSlowBinade : static_cast<std::uint8_t>(next - 1);
    }
    // A negative binade is fast while its whole magnitude stays within the bound: 2^(e+1) <= largest.
    for (std::size_t index = 0; index < 2047; ++index)
        table[2048 + index] = BinadeLow(index + 1) <= largestAmount ? 0 : kSlowBinade;
    table[4095] = kSlowBinade;
    return table;
}

/// Whether no fast positive binade holds two thresholds, so that one comparison settles the count, and
/// every fast binade's next threshold exists.
constexpr bool OneThresholdPerBinade(const std::array<std::uint8_t, 4096>& table) {
    for (std::size_t index = 0; index < 2048; ++index) {
        if (table[index] == kSlowBinade) continue;
        // The thresholds are ascending: the one after the next must lie beyond the binade.
        const std::size_t next = table[index] + std::size_t{1};
        if (next >= kClimbFrom.size()) return false;
        if (next + 1 < kClimbFrom.size() && kClimbFrom[next + 1] < 2.0 * BinadeLow(index)) return false;
    }
    return true;
}
}  // namespace money_detail

/// A coin amount kept in normal form, shown as text such as 12.5K and saved as JSON.
class Money {
  public:
    /// The mantissa.
    double value = 0.0;
    /// The magnitude step: the amount is value times 1000 once per step.
    MoneyPrefix moneyPrefix = MoneyPrefix::EMPTY;

    /// Zero at EMPTY, as is (no normalisation).
    Money() = default;
    /// An amount in plain coins, normalised.
    explicit Money(double _value) : value(_value) { UpdateToConvention(*this); }
    /// A mantissa at a given step, normalised.
    Money(double _value, MoneyPrefix _prefix) : value(_value), moneyPrefix(_prefix) {
        UpdateToConvention(*this);
    }

    /// The mantissa of the largest amount, at MAX.
    static constexpr double kLargestValue = 999.9;
    /// The full-scale amount of Largest(): about 1e177, far above anything earned in play and far below
    /// the double's own limit, so sums and level multiples of it stay finite before the clamp.
    static constexpr double kLargestAmount =
        money_detail::FullScale(kLargestValue, static_cast<int>(MoneyPrefix::MAX));
    /// The largest amount arithmetic gives, 999.9 at MAX; its negative is the smallest.
    static Money Largest() { return Raw(kLargestValue, MoneyPrefix::MAX); }

    /// Full-scale sum, normalised.
    static Money Add(const Money& a, const Money& b) { return FromFullScale(a.ToDouble() + b.ToDouble(), a); }
    /// Full-scale sum, normalised; the same as Add.
    friend Money operator+(const Money& a, const Money& b) { return Add(a, b); }
    /// Full-scale difference, rebuilt from EMPTY and normalised (1.0K minus 1.0K is zero at EMPTY).
    static Money Minus(const Money& a, const Money& b) {
        return FromFullScale(a.ToDouble() - b.ToDouble(), a);
    }
    /// Full-scale product of two amounts, normalised.
    static Money Multiply(const Money& a, const Money& b) {
        return FromFullScale(a.ToDouble() * b.ToDouble(), a);
    }
    /// Full-scale amount times a factor, normalised; Multiply by 1.0 makes a normalised copy.
    static Money Multiply(const Money& a, double value) { return FromFullScale(a.ToDouble() * value, a); }
    /// Full-scale amount divided by a divisor, normalised; a zero divisor gives the largest amount of a's
    /// sign (zero for a zero amount).
    static Money Division(const Money& a, double value) { return FromFullScale(a.ToDouble() / value, a); }
    /// Full-scale amount plus plain coins, normalised.
    static Money digit_Add(const Money& a, double value) { return FromFullScale(a.ToDouble() + value, a); }
    /// The two mantissas added with both prefixes disregarded, normalised from EMPTY.
    static Money Simple_Add(const Money& a, const Money& b) { return FromFullScale(a.value + b.value, a); }
    /// The mantissa times the float widened to double, kept at a's prefix and normalised.
    friend Money operator*(const Money& a, float b) {
        return Bounded(Money(a.value * static_cast<double>(b), a.moneyPrefix), a);
    }
    /// a minus b with b's mantissa aligned to a's prefix, kept at a's prefix (1.0K - 1.0K is zero at K).
    friend Money operator-(const Money& a, const Money& b);
    /// Whether a's full-scale amount is greater than b's.
    friend bool operator>(const Money& a, const Money& b) { return a.ToDouble() > b.ToDouble(); }
    /// Whether a's full-scale amount is less than b's.
    friend bool operator<(const Money& a, const Money& b) { return a.ToDouble() < b.ToDouble(); }
    /// Whether a's full-scale amount is less than b's; the same as <.
    static bool Less(const Money& a, const Money& b) { return a < b; }

    /// Whether m2 may be taken from m1: prefixes first, mantissas only at equal prefixes; exact in normal
    /// form. A mantissa that is not a number on either side is never affordable.
    static bool CanMinus(const Money& m1, const Money& m2);

    /// Brings m into normal form in place.
    static void UpdateToConvention(Money& m);
    /// Sets the amount to zero at EMPTY in place.
    void ResetMoney() { *this = Money(); }

    /// The full-scale amount: value multiplied by 1000.0 once per prefix step.
    double ToDouble() const;
    /// The full-scale amount; the same as ToDouble.
    double Purge() const { return ToDouble(); }
    /// The full-scale amount of m; the same as m.ToDouble().
    static double Purge(const Money& m) { return m.ToDouble(); }
    /// The full-scale amount truncated toward zero, saturated at the int range (NaN gives 0).
    std::int32_t ToInt() const;

    /// The display text: "0" format at EMPTY, else "0.0" format and the prefix name, after reducing the
    /// mantissa to 15 significant digits; halves round away from zero; uses the current number format.
    std::string ToString() const;

    /// The stored form {"value":<double>,"moneyPrefix":<number>}; the double reads back unchanged, and a
    /// non-finite value (which JSON cannot hold) is written as null.
    std::string ToJson() const;
    /// Reads the stored form in any member order and spacing, as stored (not normalised); empty for any
    /// other text, a non-finite value, or a prefix number without a member.
    static std::optional<Money> FromJson(std::string_view json);

    /// Sets the decimal separator and minus sign the display uses ("." and "-" until set).
    static void SetNumberFormat(char decimalSeparator, std::string minusSign);
    /// Takes the decimal separator and minus sign from the current C locale (call after setlocale at
    /// start-up).
    static void ReadNumberFormatFromLocale();

  private:
    // An amount exactly as given, without normalisation.
    static Money Raw(double value, MoneyPrefix prefix) {
        Money m;
        m.value = value;
        m.moneyPrefix = prefix;
        return m;
    }
    // An operation's result r made finite: clamped to the largest amount of its sign, or, when it is not a
    // number, the first operand a's full-scale amount (zero when a is not a number either).
    static Money Bounded(const Money& r, const Money& a);
    // Bounded(Money(full), a), the result of every operation that rebuilds from EMPTY, without converting
    // the normalised result back to full scale where it cannot be out of range.
    static Money FromFullScale(double full, const Money& a);
    // ToDouble for a prefix number without a member (below EMPTY or past MAX), out of line so that the
    // common path keeps no clamp.
    static double CastFullScale(double value, int prefix);

    // Past this many steps every finite non-zero double has over- or underflowed, so longer loops change
    // nothing; the cap only matters for prefix numbers forced in by a cast.
    static constexpr int kMaxSteps = 256;

    struct NumberFormat {
        std::string decimalSeparator = ".";
        std::string minusSign = "-";
    };
    static NumberFormat& CurrentNumberFormat();
};

namespace money_detail {
/// The binade table of FromFullScale and UpdateToConvention.
inline constexpr std::array<std::uint8_t, 4096> kClimbBelow = ClimbBelowTable(Money::kLargestAmount);
static_assert(OneThresholdPerBinade(kClimbBelow), "a binade holds two climb thresholds");
// UpdateToConvention counts a slow binade's amounts below kClimbFrom[58] as 57 steps.
static_assert(kClimbFrom[kMoneyPrefixCount - 2] < BinadeLow(BinadeIndex(kClimbFrom[kMoneyPrefixCount - 1])),
              "the last two climb thresholds share a binade");

/// How many steps normalising from EMPTY climbs for an amount whose binade is not kSlowBinade.
inline int ClimbSteps(double amount, std::size_t below) {
    return static_cast<int>(below) + (amount >= kClimbFrom[below + 1] ? 1 : 0);
}
}  // namespace money_detail

inline double Money::ToDouble() const {
    const int prefix = static_cast<int>(moneyPrefix);
    // A prefix outside EMPTY to MAX is only reachable through a cast; its call stays out of the way.
    if (static_cast<unsigned>(prefix) > static_cast<unsigned>(MoneyPrefix::MAX)) [[unlikely]]
        return CastFullScale(value, prefix);
    double v = value;
    for (int steps = prefix; steps > 0; --steps) v *= 1000.0;
    return v;
}

inline void Money::UpdateToConvention(Money& m) {
    constexpr int kTop = static_cast<int>(MoneyPrefix::MAX);
    int prefix = static_cast<int>(m.moneyPrefix);
    double v = m.value;
    if (v >= 1000.0 && prefix < kTop) {
        // The number of steps is known before the first division, so no comparison waits on the chain of
        // divisions; each step still divides once, so the bits are those of dividing until below 1000.
        const std::uint8_t below = money_detail::kClimbBelow[money_detail::BinadeIndex(v)];
        int steps = kTop - 1;
        if (below != money_detail::kSlowBinade) {
            steps = money_detail::ClimbSteps(v, below);
        } else if (v >= money_detail::kClimbFrom[kTop]) {
            steps = kTop;
        }
        // The enumeration ends at MAX; stopping there keeps infinity and giant amounts from climbing forever.
        const int taken = prefix < 0 ? steps : std::min(steps, kTop - prefix);
        v = money_detail::Climbed(v, taken);
        prefix += taken;
        // Only a prefix below EMPTY (forced in by a cast) can have more than MAX steps to go.
        while (v >= 1000.0 && prefix < kTop) {
            v /= 1000.0;
            ++prefix;
        }
    }
    while (v < 1.0 && v > 0.0 && prefix > 0) {
        v *= 1000.0;
        --prefix;
    }
    m.value = v;
    m.moneyPrefix = static_cast<MoneyPrefix>(prefix);
}

inline Money Money::Bounded(const Money& r, const Money& a) {
    const double full = r.ToDouble();
    if (full > kLargestAmount) return Largest();
    if (full < -kLargestAmount) return Raw(-kLargestValue, MoneyPrefix::MAX);
    if (!std::isnan(full)) return r;
    const double kept = a.ToDouble();
    return std::isnan(kept) ? Money() : Bounded(Money(kept), Money());
}

inline Money Money::FromFullScale(double full, const Money& a) {
    // In a fast binade the result is the climb itself: below 1000 (negatives included) nothing moves from
    // EMPTY, and below kClimbFrom[58] a positive result's full-scale amount stays far inside the bound.
    const std::uint8_t below = money_detail::kClimbBelow[money_detail::BinadeIndex(full)];
    if (below != money_detail::kSlowBinade) [[likely]] {
        const int steps = money_detail::ClimbSteps(full, below);
        return Raw(money_detail::Climbed(full, steps), static_cast<MoneyPrefix>(steps));
    }
    return Bounded(Money(full), a);
}

inline bool Money::CanMinus(const Money& m1, const Money& m2) {
    // Written so that a NaN mantissa on either side answers false: a price that is not a number must not
    // pass for one the player can pay.
    if (!(m1.value >= 0.0) || std::isnan(m2.value)) return false;
    if (m1.moneyPrefix < m2.moneyPrefix) return false;
    if (m1.moneyPrefix > m2.moneyPrefix) return true;
    return m1.value >= m2.value;
}
