// Every normalising operation of Money against the plain normalisation loop, bit for bit: the climb counts
// its steps up front, and a count that is off by one anywhere would show as a result 1000 times too large or
// small.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "economy/Money.h"

// The checked build runs with AddressSanitizer, where every operation costs many times more.
#if defined(__SANITIZE_ADDRESS__)
#define BRANNOCK_MONEY_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRANNOCK_MONEY_CHECKED 1
#endif
#endif

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr int kTop = static_cast<int>(MoneyPrefix::MAX);

Money Raw(double value, int prefix) {
    Money money;
    money.value = value;
    money.moneyPrefix = static_cast<MoneyPrefix>(prefix);
    return money;
}

// The reference: normalisation as the plain loops, which divide until the mantissa is below 1000.
namespace reference {

double FullScale(const Money& m) {
    double value = m.value;
    const int steps = std::min(static_cast<int>(m.moneyPrefix), 256);
    for (int i = 0; i < steps; ++i) value *= 1000.0;
    return value;
}

Money Normalised(double value, int prefix) {
    while (value >= 1000.0 && prefix < kTop) {
        value /= 1000.0;
        ++prefix;
    }
    while (value < 1.0 && value > 0.0 && prefix > 0) {
        value *= 1000.0;
        --prefix;
    }
    return Raw(value, prefix);
}

Money Bounded(const Money& r, const Money& a) {
    const double full = FullScale(r);
    if (full > Money::kLargestAmount) return Money::Largest();
    if (full < -Money::kLargestAmount) return Raw(-Money::kLargestValue, kTop);
    if (!std::isnan(full)) return r;
    const double kept = FullScale(a);
    return std::isnan(kept) ? Money() : Bounded(Normalised(kept, 0), Money());
}

Money Rebuilt(double full, const Money& a) {
    return Bounded(Normalised(full, 0), a);
}

Money AlignedMinus(const Money& a, const Money& b) {
    const std::int64_t shift =
        static_cast<std::int64_t>(a.moneyPrefix) - static_cast<std::int64_t>(b.moneyPrefix);
    const int steps = static_cast<int>(std::min<std::int64_t>(shift < 0 ? -shift : shift, 256));
    double aligned = b.value;
    for (int i = 0; i < steps; ++i) aligned = shift > 0 ? aligned / 1000.0 : aligned * 1000.0;
    return Bounded(Normalised(a.value - aligned, static_cast<int>(a.moneyPrefix)), a);
}

}  // namespace reference

std::string Describe(const Money& m) {
    char text[64];
    std::snprintf(text, sizeof text, "%.17g (bits %016llx) at %d", m.value,
                  static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(m.value)),
                  static_cast<int>(m.moneyPrefix));
    return text;
}

bool SameBits(const Money& a, const Money& b) {
    return std::bit_cast<std::uint64_t>(a.value) == std::bit_cast<std::uint64_t>(b.value) &&
           a.moneyPrefix == b.moneyPrefix;
}

// Runs every normalising operation on (a, b, factor) and on the reference; returns a description of the
// first difference, or an empty text.
std::string FirstDifference(const Money& a, const Money& b, double factor) {
    Money inPlace = a;
    Money::UpdateToConvention(inPlace);
    // A double beyond the float range has no float to narrow to; its infinity stands in.
    const float narrow =
        std::fabs(factor) > std::numeric_limits<float>::max() && std::isfinite(factor)
            ? std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(factor > 0 ? 1 : -1))
            : static_cast<float>(factor);
    const struct {
        const char* what;
        Money actual;
        Money expected;
    } results[] = {
        {"Money(value, prefix)", Money(a.value, a.moneyPrefix),
         reference::Normalised(a.value, static_cast<int>(a.moneyPrefix))},
        {"Money(value)", Money(a.value), reference::Normalised(a.value, 0)},
        {"UpdateToConvention", inPlace, reference::Normalised(a.value, static_cast<int>(a.moneyPrefix))},
        {"Add", Money::Add(a, b), reference::Rebuilt(reference::FullScale(a) + reference::FullScale(b), a)},
        {"Minus", Money::Minus(a, b),
         reference::Rebuilt(reference::FullScale(a) - reference::FullScale(b), a)},
        {"Multiply", Money::Multiply(a, b),
         reference::Rebuilt(reference::FullScale(a) * reference::FullScale(b), a)},
        {"Multiply by a factor", Money::Multiply(a, factor),
         reference::Rebuilt(reference::FullScale(a) * factor, a)},
        {"Division", Money::Division(a, factor), reference::Rebuilt(reference::FullScale(a) / factor, a)},
        {"digit_Add", Money::digit_Add(a, factor), reference::Rebuilt(reference::FullScale(a) + factor, a)},
        {"Simple_Add", Money::Simple_Add(a, b), reference::Rebuilt(a.value + b.value, a)},
        {"operator*", a * narrow,
         reference::Bounded(
             reference::Normalised(a.value * static_cast<double>(narrow), static_cast<int>(a.moneyPrefix)),
             a)},
        {"operator-", a - b, reference::AlignedMinus(a, b)},
    };
    for (const auto& r : results) {
        if (!SameBits(r.actual, r.expected)) {
            return std::string(r.what) + " of " + Describe(a) + " and " + Describe(b) + " / " +
                   std::to_string(factor) + ": " + Describe(r.actual) + ", the loop gives " +
                   Describe(r.expected);
        }
    }
    return {};
}

double Up(double x, int ulps) {
    for (int i = 0; i < ulps; ++i) x = std::nextafter(x, kInf);
    for (int i = 0; i > ulps; --i) x = std::nextafter(x, -kInf);
    return x;
}

int StepsFromEmpty(double amount) {
    return static_cast<int>(reference::Normalised(amount, 0).moneyPrefix);
}

// The smallest double the loop climbs k steps from EMPTY, found from the loop itself near 1000^k.
double SmallestClimbing(int k) {
    double x = std::strtod(("1e" + std::to_string(3 * k)).c_str(), nullptr);
    while (StepsFromEmpty(x) < k) x = Up(x, 1);
    while (StepsFromEmpty(Up(x, -1)) >= k) x = Up(x, -1);
    return x;
}

// Amounts where a count taken from anything but the loop goes wrong: around each step's smallest climbing
// amount and around the double nearest 1000^k, the bound, the double's ends, zeros, infinities and NaN;
// each with its negative.
std::vector<double> EdgeAmounts() {
    std::vector<double> amounts = {0.0,
                                   1.0,
                                   999.9999999999999,
                                   Money::kLargestAmount,
                                   Up(Money::kLargestAmount, 1),
                                   Up(Money::kLargestAmount, -1),
                                   std::numeric_limits<double>::max(),
                                   std::numeric_limits<double>::min(),
                                   Up(std::numeric_limits<double>::min(), -1),
                                   std::numeric_limits<double>::denorm_min(),
                                   1e-310,
                                   0.001,
                                   Up(0.001, -1),
                                   kInf};
    for (int k = 1; k <= kTop + 1; ++k) {
        // From EMPTY the loop stops at MAX, so no amount climbs one step more.
        if (k <= kTop) {
            const double smallest = SmallestClimbing(k);
            for (int ulps = -1; ulps <= 1; ++ulps) amounts.push_back(Up(smallest, ulps));
        }
        const double nearest = std::strtod(("1e" + std::to_string(3 * k)).c_str(), nullptr);
        for (int ulps = -2; ulps <= 2; ++ulps) amounts.push_back(Up(nearest, ulps));
    }
    const std::size_t positives = amounts.size();
    for (std::size_t i = 0; i < positives; ++i) amounts.push_back(-amounts[i]);
    amounts.push_back(kNaN);
    amounts.push_back(-kNaN);
    return amounts;
}

TEST(MoneyReferenceTest, TheLoopsOwnThresholdsAreNotThePowersOf1000) {
    // The reason the climb cannot count its steps against 1000^k: the loop's own rounding moves the
    // smallest climbing amount off it. If this stops holding the edge cases below lose their point.
    int off = 0;
    for (int k = 1; k <= kTop; ++k) {
        const double nearest = std::strtod(("1e" + std::to_string(3 * k)).c_str(), nullptr);
        off += SmallestClimbing(k) != nearest ? 1 : 0;
    }
    EXPECT_GT(off, 10);
    EXPECT_EQ(StepsFromEmpty(Up(1e90, -1)), 30);
}

TEST(MoneyReferenceTest, EdgeAmountsAtEveryPrefixMatchTheLoop) {
    const std::vector<double> amounts = EdgeAmounts();
    // The partners keep the first operand's amount (0, 1) or push it across the edges (itself, 1000).
    const Money partners[] = {Money(),      Raw(-0.0, 0), Raw(1.0, 0),
                              Raw(kNaN, 0), Raw(kInf, 0), Money::Largest()};
    const double factors[] = {1.0, 0.0, -0.0, 1000.0, 0.001, -1.0, kNaN};
    int failures = 0;
    for (int prefix = -2; prefix <= kTop + 2; ++prefix) {
        for (const double amount : amounts) {
            const Money a = Raw(amount, prefix);
            for (const Money& b : partners) {
                for (const double factor : factors) {
                    const std::string difference = FirstDifference(a, b, factor);
                    if (!difference.empty() && ++failures <= 20) ADD_FAILURE() << difference;
                }
            }
            const std::string self = FirstDifference(a, a, amount);
            if (!self.empty() && ++failures <= 20) ADD_FAILURE() << self;
        }
    }
    EXPECT_EQ(failures, 0);
}

TEST(MoneyReferenceTest, FarBelowEmptyTheClimbGoesOnPastMaxSteps) {
    // A prefix number forced below EMPTY by a cast: the climb may take more than 58 steps.
    const double amounts[] = {std::numeric_limits<double>::max(), 1e200, kInf, Up(1e270, -1)};
    for (const double amount : amounts) {
        for (const int prefix : {-1, -60, -1000}) {
            const std::string difference = FirstDifference(Raw(amount, prefix), Money(), 1.0);
            EXPECT_TRUE(difference.empty()) << difference;
        }
    }
}

// One random operand: mostly normal-form amounts at any prefix, some within a few ulps of a step's smallest
// climbing amount, and some anywhere in the doubles.
Money RandomAmount(std::mt19937_64& random) {
    static const std::vector<double> smallest = [] {
        std::vector<double> amounts;
        for (int k = 1; k <= kTop; ++k) amounts.push_back(SmallestClimbing(k));
        return amounts;
    }();
    const std::uint64_t kind = random() % 8;
    if (kind == 0) return Raw(std::bit_cast<double>(random()), static_cast<int>(random() % 61) - 1);
    if (kind == 2)
        return Raw(Up(smallest[random() % smallest.size()], static_cast<int>(random() % 7) - 3), 0);
    std::uniform_real_distribution<double> mantissa(0.0, 1000.0);
    const double value = (kind == 1 ? -1.0 : 1.0) * mantissa(random);
    return Raw(value, static_cast<int>(random() % static_cast<std::uint64_t>(kTop + 1)));
}

TEST(MoneyReferenceTest, RandomOperationsMatchTheLoop) {
#ifdef BRANNOCK_MONEY_CHECKED
    constexpr int kCases = 100'000;
#else
    constexpr int kCases = 3'000'000;
#endif
    std::mt19937_64 random(20270102);
    std::uniform_real_distribution<double> factorMantissa(0.0, 2.0);
    int failures = 0;
    for (int i = 0; i < kCases; ++i) {
        const Money a = RandomAmount(random);
        Money b = RandomAmount(random);
        const std::uint64_t shape = random() % 8;
        if (shape < 4) {
            // Near prefixes make the carries that cross steps.
            b.moneyPrefix = static_cast<MoneyPrefix>(
                std::max(0, static_cast<int>(a.moneyPrefix) - static_cast<int>(random() % 3)));
        } else if (shape == 4) {
            // A zero partner and a unit factor hand a's own amount to the climb.
            b = Money();
        }
        const double factor =
            shape == 4 ? 1.0
                       : factorMantissa(random) * std::pow(1000.0, static_cast<double>(random() % 7) - 3.0);
        const std::string difference = FirstDifference(a, b, factor);
        if (!difference.empty() && ++failures <= 20) ADD_FAILURE() << difference;
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
