/*
 * Pins down the money type: a double mantissa with a prefix, where each prefix step is worth a
 * factor of 1000. Constructed amounts are brought to normal form, so Raw builds the ones that are
 * not, as a stored amount may be. Full-scale comparison and the affordability check are both
 * tested because they treat prefixes differently. Display text and JSON are separate paths: the
 * first follows a number format shared by the whole process, which the fixture resets around its
 * tests, and the second must not depend on it.
 */
#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <nlohmann/json.hpp>
#include <string>

#include "economy/Money.h"
#include "tests/common/TempDir.h"

namespace {

constexpr double kInf = std::numeric_limits<double>::infinity();
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// An amount exactly as given, skipping normalisation, as the stored form or a hand-made test value can be.
Money Raw(double value, MoneyPrefix prefix) {
    Money money;
    money.value = value;
    money.moneyPrefix = prefix;
    return money;
}

// The prefix is printed as a number because one outside the enumeration has an empty name.
std::string Describe(const Money& money) {
    return std::to_string(money.value) + " at prefix " + std::to_string(static_cast<int>(money.moneyPrefix));
}

// Relative comparison: long normalisation chains pile up one rounding per step.
void ExpectMoney(const Money& actual, double value, MoneyPrefix prefix) {
    EXPECT_EQ(actual.moneyPrefix, prefix) << Describe(actual);
    // Infinity minus infinity is NaN, and a tolerance scaled from zero is zero, so these two are
    // compared exactly.
    if (std::isinf(value) || value == 0.0) {
        EXPECT_EQ(actual.value, value) << Describe(actual);
    } else {
        EXPECT_NEAR(actual.value, value, std::fabs(value) * 1e-12) << Describe(actual);
    }
}

// Every test starts from the default number format and leaves it that way.
class MoneyTest : public ::testing::Test {
  protected:
    void SetUp() override { Money::SetNumberFormat('.', "-"); }
    void TearDown() override { Money::SetNumberFormat('.', "-"); }
};

// The JSON form stores the prefix as its number, so these numbers are part of the save format.
// Inserting or reordering a member would shift saved amounts by factors of 1000.
TEST(MoneyPrefixTest, NumbersAndNamesFollowTheSuffixTable) {
    const struct {
        MoneyPrefix prefix;
        int number;
        const char* name;
    } cases[] = {
        {MoneyPrefix::EMPTY, 0, ""},   {MoneyPrefix::K, 1, "K"},      {MoneyPrefix::M, 2, "M"},
        {MoneyPrefix::B, 3, "B"},      {MoneyPrefix::T, 4, "T"},      {MoneyPrefix::Q, 5, "Q"},
        {MoneyPrefix::aa, 6, "aa"},    {MoneyPrefix::bb, 7, "bb"},    {MoneyPrefix::zz, 31, "zz"},
        {MoneyPrefix::aaa, 32, "aaa"}, {MoneyPrefix::bbb, 33, "bbb"}, {MoneyPrefix::zzz, 57, "zzz"},
        {MoneyPrefix::MAX, 58, "MAX"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(static_cast<int>(c.prefix), c.number) << c.name;
        EXPECT_EQ(MoneyPrefixName(c.prefix), c.name) << c.number;
    }
    // Every letter in between, so a skipped or swapped member shows up.
    for (int i = 0; i < 26; ++i) {
        // The last letter closes each run: 6 + 25 = 31 is zz and 32 + 25 = 57 is zzz.
        const char letter = static_cast<char>('a' + i);
        EXPECT_EQ(MoneyPrefixName(static_cast<MoneyPrefix>(6 + i)), std::string(2, letter));
        EXPECT_EQ(MoneyPrefixName(static_cast<MoneyPrefix>(32 + i)), std::string(3, letter));
    }
    EXPECT_EQ(kMoneyPrefixCount, 59);
    // Numbers just outside 0 to 58 have to give an empty name instead of reading past the table.
    EXPECT_EQ(MoneyPrefixName(static_cast<MoneyPrefix>(59)), "");
    EXPECT_EQ(MoneyPrefixName(static_cast<MoneyPrefix>(-1)), "");
}

// A value of 1000 or more is divided by 1000 and moves up a prefix, until it is below 1000 or at
// MAX. A value between 0 and 1 is multiplied by 1000 and moves down, until it is at least 1 or at
// EMPTY: 1e-9 at M becomes 1e-6 at K, then 1e-3 at EMPTY. Zero keeps the prefix it was given.
TEST_F(MoneyTest, ConstructionNormalises) {
    const struct {
        double value;
        MoneyPrefix prefix;
        double expectValue;
        MoneyPrefix expectPrefix;
    } cases[] = {
        {1000.0, MoneyPrefix::EMPTY, 1.0, MoneyPrefix::K},
        {999.999, MoneyPrefix::EMPTY, 999.999, MoneyPrefix::EMPTY},
        {1.5e6, MoneyPrefix::EMPTY, 1.5, MoneyPrefix::M},
        {999999.0, MoneyPrefix::EMPTY, 999.999, MoneyPrefix::K},
        {0.5, MoneyPrefix::K, 500.0, MoneyPrefix::EMPTY},
        {0.25, MoneyPrefix::M, 250.0, MoneyPrefix::K},
        {0.5, MoneyPrefix::EMPTY, 0.5, MoneyPrefix::EMPTY},
        {0.0, MoneyPrefix::K, 0.0, MoneyPrefix::K},
        // Tiny positives step down only as far as EMPTY.
        {1e-9, MoneyPrefix::M, 1e-3, MoneyPrefix::EMPTY},
        {5e-7, MoneyPrefix::EMPTY, 5e-7, MoneyPrefix::EMPTY},
        // Negatives never move, neither up nor down.
        {-5000.0, MoneyPrefix::EMPTY, -5000.0, MoneyPrefix::EMPTY},
        {-2e6, MoneyPrefix::K, -2e6, MoneyPrefix::K},
        {-0.5, MoneyPrefix::M, -0.5, MoneyPrefix::M},
        // Beyond MAX the climb stops at MAX instead of leaving the enumeration.
        {1e174, MoneyPrefix::EMPTY, 1.0, MoneyPrefix::MAX},
        {1e180, MoneyPrefix::EMPTY, 1e6, MoneyPrefix::MAX},
        {5000.0, MoneyPrefix::MAX, 5000.0, MoneyPrefix::MAX},
        {std::numeric_limits<double>::max(), MoneyPrefix::EMPTY, 1.7976931348623157e134, MoneyPrefix::MAX},
        {kInf, MoneyPrefix::EMPTY, kInf, MoneyPrefix::MAX},
        {-kInf, MoneyPrefix::K, -kInf, MoneyPrefix::K},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " at " + std::to_string(static_cast<int>(c.prefix)));
        // Dividing infinity by 1000 never makes it smaller, so only the stop at MAX ends the climb
        // of the infinite row.
        ExpectMoney(Money(c.value, c.prefix), c.expectValue, c.expectPrefix);
    }

    // NaN equals nothing, not even itself, so it cannot go through the table. No size comparison
    // with it holds either, which is why it keeps its prefix.
    const Money nan(kNaN, MoneyPrefix::K);
    EXPECT_TRUE(std::isnan(nan.value));
    EXPECT_EQ(nan.moneyPrefix, MoneyPrefix::K);

    const Money plain;
    EXPECT_EQ(plain.value, 0.0);
    EXPECT_EQ(plain.moneyPrefix, MoneyPrefix::EMPTY);
}

// The amounts run from 1.234e-12 to 1.234e176, which is 123.4 at MAX. EMPTY and MAX are the ends
// of the scale, so each lacks one bound: EMPTY may hold a fraction, and MAX may hold 1000 or more.
TEST_F(MoneyTest, NormalFormHoldsAtEveryMagnitude) {
    for (int exponent = -12; exponent <= 176; ++exponent) {
        const double amount = 1.234 * std::pow(10.0, exponent);
        const Money money(amount);
        SCOPED_TRACE(Describe(money));
        if (money.moneyPrefix == MoneyPrefix::EMPTY) {
            EXPECT_GT(money.value, 0.0);
        } else {
            EXPECT_GE(money.value, 1.0);
        }
        if (money.moneyPrefix != MoneyPrefix::MAX) {
            EXPECT_LT(money.value, 1000.0);
        }
        // The full amount has to survive up to 58 steps of 1000, each with its own rounding, so
        // the tolerance is relative.
        EXPECT_NEAR(money.ToDouble(), amount, amount * 1e-12);
    }
    // Already normal: nothing moves, at any prefix.
    for (int number = 0; number < kMoneyPrefixCount; ++number) {
        const Money money(7.5, static_cast<MoneyPrefix>(number));
        EXPECT_EQ(money.value, 7.5);
        EXPECT_EQ(static_cast<int>(money.moneyPrefix), number);
    }
}

// 2500 at K is 2,500,000, hence 2.5 at M. Resetting has to clear the prefix too, because a zero
// left at M would still be shown with a suffix.
TEST_F(MoneyTest, UpdateToConventionAndResetMoneyWorkInPlace) {
    Money money = Raw(2500.0, MoneyPrefix::K);
    Money::UpdateToConvention(money);
    ExpectMoney(money, 2.5, MoneyPrefix::M);
    money.ResetMoney();
    EXPECT_EQ(money.value, 0.0);
    EXPECT_EQ(money.moneyPrefix, MoneyPrefix::EMPTY);
}

TEST_F(MoneyTest, ArithmeticResults) {
    const Money k1(1.0, MoneyPrefix::K);
    const Money k1_5(1.5, MoneyPrefix::K);
    const Money k2(2.0, MoneyPrefix::K);
    // Simple_Add adds the bare mantissas and starts from EMPTY: 600K + 600K makes 1200, which
    // normalises to 1.2K and not 1.2M. Multiply does count the prefixes: 2000 * 3000 is 6.0M.
    const struct {
        const char* what;
        Money result;
        double value;
        MoneyPrefix prefix;
    } cases[] = {
        {"600 + 600", Money(600) + Money(600), 1.2, MoneyPrefix::K},
        {"Add 1.0K and 1", Money::Add(k1, Money(1)), 1.001, MoneyPrefix::K},
        {"Add of negatives stays at EMPTY", Money::Add(Money(-5), Money(-3000)), -3005.0, MoneyPrefix::EMPTY},
        {"Minus 1.0K - 1.0K rebuilds from EMPTY", Money::Minus(k1, k1), 0.0, MoneyPrefix::EMPTY},
        {"Minus 1.5K - 2.0K", Money::Minus(k1_5, k2), -500.0, MoneyPrefix::EMPTY},
        {"Multiply 2.0K by 3.0K", Money::Multiply(k2, Money(3.0, MoneyPrefix::K)), 6.0, MoneyPrefix::M},
        {"Multiply by 1.0 normalises a stored amount", Money::Multiply(Raw(5000.0, MoneyPrefix::K), 1.0), 5.0,
         MoneyPrefix::M},
        {"Multiply 1.5K by 4", Money::Multiply(k1_5, 4.0), 6.0, MoneyPrefix::K},
        {"Division 3000 / 3", Money::Division(Money(3000), 3.0), 1.0, MoneyPrefix::K},
        {"Division 1.0K / 100", Money::Division(k1, 100.0), 10.0, MoneyPrefix::EMPTY},
        {"digit_Add 1.0K + 500", Money::digit_Add(k1, 500.0), 1.5, MoneyPrefix::K},
        {"Simple_Add ignores prefixes", Money::Simple_Add(k1_5, Money(2.0, MoneyPrefix::M)), 3.5,
         MoneyPrefix::EMPTY},
        {"Simple_Add 600K + 600K", Money::Simple_Add(Money(600, MoneyPrefix::K), Money(600, MoneyPrefix::K)),
         1.2, MoneyPrefix::K},
        {"1.5K * 2", k1_5 * 2.0f, 3.0, MoneyPrefix::K},
        {"1.5K * 0.5", k1_5 * 0.5f, 750.0, MoneyPrefix::EMPTY},
        {"2.0M - 500", Money(2.0, MoneyPrefix::M) - Money(500), 1.9995, MoneyPrefix::M},
        {"1.2K - 500", Money(1.2, MoneyPrefix::K) - Money(500), 700.0, MoneyPrefix::EMPTY},
        {"500 - 2.0K", Money(500) - k2, -1500.0, MoneyPrefix::EMPTY},
        {"1.0K - 1.0K stays at K", k1 - k1, 0.0, MoneyPrefix::K},
        {"2.0K - 500", k2 - Money(500), 1.5, MoneyPrefix::K},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ExpectMoney(c.result, c.value, c.prefix);
    }
}

// Results past either end are held at the largest amount or its negative, so an overflow does not
// travel on as infinity. A result that is not a number falls back to the first operand, and to
// zero if that is NaN itself. Infinity times zero follows the same path: the product is NaN, the
// first operand is infinite, and holding it in range gives the largest amount.
TEST_F(MoneyTest, ArithmeticNeverLeavesTheFiniteRange) {
    const Money largest = Money::Largest();
    const Money lowest = Raw(-Money::kLargestValue, MoneyPrefix::MAX);
    // 500 + 500 here makes 1000, over the limit, and there is no higher prefix to move to.
    const Money top = Raw(500.0, MoneyPrefix::MAX);  // the last prefix
    const Money n500(500);
    const struct {
        const char* what;
        Money result;
        Money expected;
    } cases[] = {
        {"sum near the double's end", Money(1e308) + Money(1e308), largest},
        {"sum at the last prefix", Money::Add(top, top), largest},
        {"product at the last prefix", Money::Multiply(top, 3.0), largest},
        {"product of two giants", Money::Multiply(top, top), largest},
        {"float product at the last prefix", top * 3.0f, largest},
        {"plain coins past the end", Money::digit_Add(largest, 1e300), largest},
        {"mantissas past the end",
         Money::Simple_Add(Raw(1e308, MoneyPrefix::EMPTY), Raw(1e308, MoneyPrefix::K)), largest},
        {"difference below the negative end", Money::Minus(lowest, top), lowest},
        {"aligned difference below the negative end", lowest - top, lowest},
        {"division by zero", Money::Division(n500, 0.0), largest},
        {"negative division by zero", Money::Division(Money(-5), 0.0), lowest},
        {"division by a denormal", Money::Division(n500, std::numeric_limits<double>::denorm_min()), largest},
        {"division by an infinity", Money::Division(n500, kInf), Money()},
        // Not a number: the first operand's amount stays.
        {"zero divided by zero", Money::Division(Money(0), 0.0), Money()},
        {"division by NaN", Money::Division(n500, kNaN), n500},
        {"product with NaN", Money::Multiply(n500, kNaN), n500},
        {"float product with NaN", n500 * std::numeric_limits<float>::quiet_NaN(), n500},
        {"sum with a NaN amount", Money::Add(n500, Raw(kNaN, MoneyPrefix::EMPTY)), n500},
        {"aligned difference with a NaN amount", n500 - Raw(kNaN, MoneyPrefix::K), n500},
        {"NaN plus a number", Money::Add(Raw(kNaN, MoneyPrefix::K), n500), Money()},
        {"infinity times zero", Money::Multiply(Raw(kInf, MoneyPrefix::EMPTY), 0.0), largest},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Exact equality is meant: a held result has to be the limit itself, not a value near it.
        EXPECT_EQ(c.result.value, c.expected.value) << Describe(c.result);
        EXPECT_EQ(c.result.moneyPrefix, c.expected.moneyPrefix) << Describe(c.result);
        EXPECT_TRUE(std::isfinite(c.result.ToDouble()));
    }
    // The limit's mantissa is low enough to show as 999.9; from 999.95 up it would be shown as
    // 1000.0.
    EXPECT_EQ(largest.ToString(), "999.9MAX");
    EXPECT_EQ(largest.ToDouble(), Money::kLargestAmount);
    // The largest amount survives its stored form.
    EXPECT_EQ(Money::FromJson(largest.ToJson())->ToDouble(), Money::kLargestAmount);
}

TEST_F(MoneyTest, FloatFactorIsWidenedBeforeMultiplying) {
    // In float, 3 * 0.1f rounds to 0.3f; the double product keeps 0.1f's exact value times 3.
    const Money result = Money(3) * 0.1f;
    // The double product is about 0.3000000045, the float one about 0.3000000119, so an exact
    // comparison tells them apart.
    EXPECT_EQ(result.value, 3.0 * static_cast<double>(0.1f));
    EXPECT_NE(result.value, static_cast<double>(3.0f * 0.1f));
}

// 0.5 at K is 500 and beats 499, although its mantissa is far smaller. 1.0M and 1000 at K are the
// same amount, so neither is greater nor less than the other.
TEST_F(MoneyTest, ComparisonsUseTheFullScaleAmount) {
    const Money halfK = Raw(0.5, MoneyPrefix::K);  // 500, deliberately not normalised
    const Money n499(499);
    EXPECT_TRUE(halfK > n499);
    EXPECT_FALSE(halfK < n499);
    EXPECT_TRUE(n499 < halfK);
    EXPECT_TRUE(Money::Less(n499, halfK));
    EXPECT_FALSE(Money::Less(halfK, n499));

    const Money m1(1.0, MoneyPrefix::M);
    const Money k1000 = Raw(1000.0, MoneyPrefix::K);
    EXPECT_FALSE(m1 > k1000);
    EXPECT_FALSE(m1 < k1000);
}

// A negative total affords nothing. Otherwise the higher prefix wins, and the mantissas count only
// when the prefixes are equal. That matches real size only for non-zero amounts in normal form, so
// both sides should be normalised first: 5000 at EMPTY loses to 1.0K here, while operator> would
// put it ahead.
TEST_F(MoneyTest, CanMinusComparesPrefixesFirst) {
    const struct {
        const char* what;
        Money m1;
        Money m2;
        bool expected;
    } cases[] = {
        {"negative total", Money(-1), Money(0), false},
        {"negative total at a higher prefix", Money(-1.0, MoneyPrefix::M), Money(5), false},
        {"equal amounts", Money(500), Money(500), true},
        {"999 vs 1.0K", Money(999), Money(1.0, MoneyPrefix::K), false},
        {"1.0K vs 999", Money(1.0, MoneyPrefix::K), Money(999), true},
        {"1.5K vs 1.2K", Money(1.5, MoneyPrefix::K), Money(1.2, MoneyPrefix::K), true},
        {"1.2K vs 1.5K", Money(1.2, MoneyPrefix::K), Money(1.5, MoneyPrefix::K), false},
        {"1.0M vs 999.9K", Money(1.0, MoneyPrefix::M), Money(999.9, MoneyPrefix::K), true},
        {"1.0aa vs 999zz", Money(1.0, MoneyPrefix::aa), Money(999.0, MoneyPrefix::zz), false},
        {"zero vs a negative price", Money(0), Money(-5), true},
        // A price that is not a number is never affordable, nor is anything from a total that is not one.
        {"a NaN price", Money(1.0, MoneyPrefix::M), Raw(kNaN, MoneyPrefix::EMPTY), false},
        {"a NaN price at the same prefix", Money(500), Raw(kNaN, MoneyPrefix::EMPTY), false},
        {"a NaN total", Raw(kNaN, MoneyPrefix::M), Money(5), false},
        // Prefix first: a total left out of normal form loses to a smaller amount at a higher prefix.
        {"5000 at EMPTY vs 1.0K", Raw(5000.0, MoneyPrefix::EMPTY), Money(1.0, MoneyPrefix::K), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Money::CanMinus(c.m1, c.m2), c.expected) << c.what;
    }
}

TEST_F(MoneyTest, ToIntTruncatesTowardZero) {
    const struct {
        Money money;
        std::int32_t expected;
    } cases[] = {
        {Money(2.5, MoneyPrefix::K), 2500},
        {Money(-1.7), -1},
        {Money(1.9), 1},
        {Money(0.0, MoneyPrefix::M), 0},
        {Money(1.0, MoneyPrefix::T), std::numeric_limits<std::int32_t>::max()},
        {Money(-1e12), std::numeric_limits<std::int32_t>::min()},
        {Money(kNaN), 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.money.ToInt(), c.expected) << Describe(c.money);
    }
    // 1.25 * 1000 * 1000 is exact in double, so the three ways to the full amount can be compared
    // without a tolerance.
    const Money money(1.25, MoneyPrefix::M);
    EXPECT_EQ(money.ToDouble(), 1250000.0);
    EXPECT_EQ(money.Purge(), 1250000.0);
    EXPECT_EQ(Money::Purge(money), 1250000.0);
}

TEST_F(MoneyTest, ToStringRoundsHalvesAwayFromZeroAfter15Digits) {
    const struct {
        Money money;
        const char* expected;
    } cases[] = {
        {Money(42), "42"},
        {Money(999.5), "1000"},
        {Money(999.999), "1000"},
        {Money(0.5), "1"},
        {Money(2.5), "3"},
        {Money(-2.5), "-3"},
        {Money(-500), "-500"},
        {Money(-5000), "-5000"},
        {Money(0), "0"},
        // 0.49999999999999994 is 0.500000000000000 at 15 digits, so it shows as 1, not 0.
        {Money(0.49999999999999994), "1"},
        {Money(1.5, MoneyPrefix::K), "1.5K"},
        {Money(12.0, MoneyPrefix::M), "12.0M"},
        {Money(3.25, MoneyPrefix::aa), "3.3aa"},
        {Money(1.25, MoneyPrefix::K), "1.3K"},
        // The double nearest 1.45 lies below it; the 15-digit reduction restores the half.
        {Money(1.45, MoneyPrefix::K), "1.5K"},
        {Money(999.96, MoneyPrefix::K), "1000.0K"},
        {Money(999.95, MoneyPrefix::zzz), "1000.0zzz"},
        {Money(0.0, MoneyPrefix::K), "0.0K"},
        {Money(1.0, MoneyPrefix::K) + Money(1), "1.0K"},
        {Money(2.0, MoneyPrefix::M) - Money(500), "2.0M"},
        {Money(-1.5, MoneyPrefix::B), "-1.5B"},
        {Money(7.0, MoneyPrefix::MAX), "7.0MAX"},
        {Raw(0.04, MoneyPrefix::K), "0.0K"},
        {Raw(0.05, MoneyPrefix::K), "0.1K"},
        // A mantissa that rounds to zero carries no minus sign.
        {Raw(-0.04, MoneyPrefix::K), "0.0K"},
        {Money(-0.4), "0"},
        {Raw(-0.0, MoneyPrefix::EMPTY), "0"},
        // Negative amounts never leave EMPTY, so every digit is printed, without grouping.
        {Money(-1e20), "-100000000000000000000"},
        {Money(-123456789012345678.0), "-123456789012346000"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.money.ToString(), c.expected) << Describe(c.money);
    }
}

// The format has two parts, the decimal character and the minus sign. The sign is a string because
// it may need several bytes: U+2212 takes three in UTF-8. It also leads negative infinity.
TEST_F(MoneyTest, ToStringUsesTheNumberFormat) {
    Money::SetNumberFormat(',', "\u2212");
    EXPECT_EQ(Money(1.5, MoneyPrefix::K).ToString(), "1,5K");
    EXPECT_EQ(Money(-500).ToString(), "\u2212500");
    EXPECT_EQ(Money(-1.25, MoneyPrefix::M).ToString(), "\u22121,3M");
    EXPECT_EQ(Money(-kInf).ToString(), "\u2212Infinity");
    // The stored form never follows the display's format.
    EXPECT_EQ(Money(1.5, MoneyPrefix::K).ToJson(), R"({"value":1.5,"moneyPrefix":1})");
}

TEST_F(MoneyTest, NumberFormatComesFromTheCLocale) {
    // Unusual values go in first, so that "-1.5K" can only come from the call under test. The C
    // locale defines no negative sign of its own, so the plain "-" has to be a fallback.
    Money::SetNumberFormat(',', "~");
    ASSERT_NE(std::setlocale(LC_ALL, "C"), nullptr);
    Money::ReadNumberFormatFromLocale();
    EXPECT_EQ(Money(-1.5, MoneyPrefix::K).ToString(), "-1.5K");
}

// Builds a German-style number format ("," for decimals, "." for thousands, "-" for negatives) as a locale
// of its own in `dir`, from a charmap and a definition written here, so that the test needs no locale
// installed on the machine: only localedef. Returns the locale's name, found through LOCPATH.
std::string MakeCommaLocale(const testutil::TempDir& dir) {
    {
        // The 128 ASCII characters under their Unicode names: the definition below refers to them so.
        std::ofstream charmap(dir / "ascii.charmap");
        charmap << "<code_set_name> BRANNOCK_TEST_ASCII\n<mb_cur_min> 1\n<mb_cur_max> 1\nCHARMAP\n";
        char line[32];
        // The entry for 'A' pairs the name U0041 with the byte \x41. Each line is 13 characters
        // long, well inside the buffer.
        for (int c = 0; c < 128; ++c) {
            std::snprintf(line, sizeof line, "<U%04X> \\x%02x\n", c, c);
            charmap << line;
        }
        charmap << "END CHARMAP\n";
        // Both streams close at the end of this block, so the two files are complete on disk
        // before localedef reads them.
        std::ofstream definition(dir / "comma.def");
        definition << "LC_NUMERIC\ndecimal_point \"<U002C>\"\nthousands_sep \"<U002E>\"\ngrouping 3;3\n"
                      "END LC_NUMERIC\n\nLC_MONETARY\nnegative_sign \"<U002D>\"\nEND LC_MONETARY\n";
    }
    const std::string name = "brannock_comma";
    // -c writes the locale although the categories it leaves out are only warned about; the output is
    // kept for the failure message.
    const std::string command = "localedef -c -f '" + (dir / "ascii.charmap").string() + "' -i '" +
                                (dir / "comma.def").string() + "' '" + (dir / "locales" / name).string() +
                                "' > '" + (dir / "localedef.out").string() + "' 2>&1";
    // The directory that receives the locale has to exist before localedef writes into it.
    std::filesystem::create_directories(dir / "locales");
    const int status = std::system(command.c_str());
    (void)status;  // warnings make it non-zero; whether the locale loads is what counts
    // Has to be set before the caller's setlocale, which looks the name up under this directory.
    // The caller unsets it again.
    setenv("LOCPATH", (dir / "locales").c_str(), 1);
    return name;
}

TEST_F(MoneyTest, CommaLocaleChangesTheDisplayButNotTheJson) {
    const testutil::TempDir dir("locale");
    const std::string name = MakeCommaLocale(dir);
    const char* set = std::setlocale(LC_ALL, name.c_str());
    // Only the lookup just made needs the variable. Left set, later setlocale calls in this
    // process would go on searching this test's directory.
    unsetenv("LOCPATH");
    if (set == nullptr) {
        std::ifstream out(dir / "localedef.out");
        FAIL() << "the test locale did not load; localedef said:\n" << out.rdbuf();
    }
    Money::SetNumberFormat('.', "~");  // so that both signs must come from the locale
    Money::ReadNumberFormatFromLocale();
    // Whatever depends on the locale is computed before the switch back to C, and the checks come
    // after it. A failing ASSERT leaves the test at once and would otherwise leave the comma
    // locale active for the tests that follow.
    const std::string text = Money(-1.5, MoneyPrefix::K).ToString();
    const std::string json = Money(2.5, MoneyPrefix::M).ToJson();
    // Reading is at stake as much as writing: a conversion that follows the locale, such as
    // strtod, would stop at the dot and give 2.
    const std::optional<Money> spaced = Money::FromJson(R"({ "value": 2.5, "moneyPrefix": 2 })");
    std::setlocale(LC_ALL, "C");
    EXPECT_EQ(text, "-1,5K");
    EXPECT_EQ(json, R"({"value":2.5,"moneyPrefix":2})");
    ASSERT_TRUE(spaced.has_value());
    EXPECT_EQ(spaced->value, 2.5);
}

// Infinity and NaN are shown without a suffix, whatever their prefix. A prefix that has no name is
// shown as a power of ten instead: 60 * 3 gives e180.
TEST_F(MoneyTest, ToStringAlwaysGivesTextBeyondTheRange) {
    EXPECT_EQ(Money(kInf).ToString(), "Infinity");
    EXPECT_EQ(Money(-kInf).ToString(), "-Infinity");
    EXPECT_EQ(Money(kNaN).ToString(), "NaN");
    EXPECT_EQ(Raw(kNaN, MoneyPrefix::K).ToString(), "NaN");

    // The largest double normalises to about 1.797e134 at MAX and is printed digit by digit, so
    // only its two ends are checked.
    const std::string huge = Money(std::numeric_limits<double>::max()).ToString();
    EXPECT_EQ(huge.substr(0, 4), "1797");
    EXPECT_EQ(huge.substr(huge.size() - 5), ".0MAX");

    const std::string tiny = Money(std::numeric_limits<double>::denorm_min()).ToString();
    EXPECT_EQ(tiny, "0");
    EXPECT_EQ(Raw(2.0, static_cast<MoneyPrefix>(60)).ToString(), "2.0e180");
}

// Whole mantissas are written without a decimal point, and MAX is stored as 58. The comparison is
// on exact text, so an added space or swapped members would fail.
TEST_F(MoneyTest, JsonIsWrittenCompactInMemberOrder) {
    EXPECT_EQ(Money(0).ToJson(), R"({"value":0,"moneyPrefix":0})");
    EXPECT_EQ(Money(1.5, MoneyPrefix::K).ToJson(), R"({"value":1.5,"moneyPrefix":1})");
    EXPECT_EQ(Money(-1500).ToJson(), R"({"value":-1500,"moneyPrefix":0})");
    EXPECT_EQ(Money(1.0, MoneyPrefix::MAX).ToJson(), R"({"value":1,"moneyPrefix":58})");

    const std::optional<Money> zero = Money::FromJson(Money(0).ToJson());
    ASSERT_TRUE(zero.has_value());
    // Neither greater nor less means equal, so a zero that was saved and read back still counts as
    // no money.
    EXPECT_FALSE(*zero > Money(0));
    EXPECT_FALSE(*zero < Money(0));
}

// An amount that changed slightly on each save and load would drift over time. 0.1 + 0.2, for
// example, needs all 17 digits of 0.30000000000000004; fewer would read back as a different
// double.
TEST_F(MoneyTest, JsonRoundTripKeepsEveryBit) {
    const Money cases[] = {
        Money(0.1 + 0.2),
        Raw(0.1 + 0.2, MoneyPrefix::M),
        Money(1e300),
        Raw(1e300, MoneyPrefix::EMPTY),
        Raw(std::numeric_limits<double>::max(), MoneyPrefix::EMPTY),
        Raw(std::numeric_limits<double>::denorm_min(), MoneyPrefix::EMPTY),
        Raw(std::numeric_limits<double>::min(), MoneyPrefix::K),
        Raw(-0.0, MoneyPrefix::K),
        Money(1.0 / 3.0, MoneyPrefix::zz),
        Money(-1500),
        Raw(123.0001220703125, MoneyPrefix::B),
        Raw(9007199254740993.0, MoneyPrefix::EMPTY),
        Raw(123456789012345683968.0, MoneyPrefix::EMPTY),
        Raw(1e-7, MoneyPrefix::EMPTY),
        Raw(5000.0, MoneyPrefix::K),  // read back as stored, not normalised
        Money(999.999, MoneyPrefix::MAX),
    };
    for (const Money& original : cases) {
        const std::string json = original.ToJson();
        SCOPED_TRACE(json);
        const std::optional<Money> read = Money::FromJson(json);
        ASSERT_TRUE(read.has_value());
        // Comparing the bits tells -0.0 from 0.0, which == treats as equal.
        EXPECT_EQ(std::bit_cast<std::uint64_t>(read->value), std::bit_cast<std::uint64_t>(original.value));
        EXPECT_EQ(read->moneyPrefix, original.moneyPrefix);

        // Any other JSON reader sees a plain object with the same number.
        const nlohmann::json parsed = nlohmann::json::parse(json);
        EXPECT_EQ(parsed.at("value").get<double>(), original.value);
        EXPECT_EQ(parsed.at("moneyPrefix").get<int>(), static_cast<int>(original.moneyPrefix));
    }
}

// Member order and whitespace are free, and the value may use an exponent. 2.5E3 at prefix 2 stays
// 2500 at M: reading does not normalise, so run UpdateToConvention before relying on the order of
// prefixes. 1e-400 is too small for a double and reads as 0 instead of being refused.
TEST_F(MoneyTest, JsonReaderAcceptsAnyObjectOfTheShape) {
    const struct {
        const char* json;
        double value;
        MoneyPrefix prefix;
    } cases[] = {
        {R"({"moneyPrefix":1,"value":1.5})", 1.5, MoneyPrefix::K},
        {R"({ "value" : 1.5 , "moneyPrefix" : 1 })", 1.5, MoneyPrefix::K},
        {"\n{\n\t\"value\": 2.5E3,\r\n\t\"moneyPrefix\": 2\n}\n", 2500.0, MoneyPrefix::M},
        {R"({"value":7,"moneyPrefix":58})", 7.0, MoneyPrefix::MAX},
        {R"({"value":-0.25,"moneyPrefix":0})", -0.25, MoneyPrefix::EMPTY},
        {R"({"value":1e-400,"moneyPrefix":0})", 0.0, MoneyPrefix::EMPTY},
        {R"({"value":123456789012345678901234567890,"moneyPrefix":3})", 1.2345678901234568e29,
         MoneyPrefix::B},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        const std::optional<Money> read = Money::FromJson(c.json);
        ASSERT_TRUE(read.has_value());
        EXPECT_EQ(read->value, c.value);
        EXPECT_EQ(read->moneyPrefix, c.prefix);
    }
}

// A departure from the shape gives no amount at all, not a partly filled one. The prefix must be
// written as a plain whole number from 0 to 58: 1.0 and 1e0 are refused although they equal 1, and
// 18446744073709551615, which is 2^64 - 1, must not wrap into a small number. A value of 1e400 is
// refused as too large, unlike the tiny 1e-400.
TEST_F(MoneyTest, JsonReaderGivesNoAmountForAnythingElse) {
    const char* cases[] = {
        "",
        " ",
        "null",
        "1.5",
        "[1.5,1]",
        "{}",
        R"({"value":1.5})",
        R"({"moneyPrefix":1})",
        R"({"value":"1.5","moneyPrefix":1})",
        R"({"value":null,"moneyPrefix":1})",
        R"({"value":true,"moneyPrefix":1})",
        R"({"value":1.5,"moneyPrefix":"K"})",
        R"({"value":1.5,"moneyPrefix":1.0})",
        R"({"value":1.5,"moneyPrefix":1e0})",
        R"({"value":1.5,"moneyPrefix":-1})",
        R"({"value":1.5,"moneyPrefix":59})",
        R"({"value":1.5,"moneyPrefix":18446744073709551615})",
        R"({"value":1.5,"moneyPrefix":1,"extra":0})",
        R"({"Value":1.5,"moneyPrefix":1})",
        R"({"value":1.5,"moneyPrefix":1})x",
        R"({"value":1.5,"moneyPrefix":1)",
        R"({"value":1.5,"moneyPrefix":1}})",
        R"({"value":01,"moneyPrefix":1})",
        R"({"value":.5,"moneyPrefix":1})",
        R"({"value":5.,"moneyPrefix":1})",
        R"({"value":+5,"moneyPrefix":1})",
        R"({"value":inf,"moneyPrefix":1})",
        R"({"value":NaN,"moneyPrefix":1})",
        R"({"value":1e400,"moneyPrefix":1})",
        R"({"value":1.5,"moneyPrefix":01})",
    };
    for (const char* json : cases) {
        EXPECT_FALSE(Money::FromJson(json).has_value()) << json;
    }
}

// JSON has no notation for infinity or NaN, so the mantissa is written as null, which the reader
// refuses. Such an amount therefore comes back as no amount, and the caller has to decide what to
// use in its place.
TEST_F(MoneyTest, NonFiniteAmountsStillWriteValidJson) {
    for (const Money& money : {Money(kInf), Money(-kInf), Money(kNaN)}) {
        const std::string json = money.ToJson();
        SCOPED_TRACE(json);
        EXPECT_TRUE(nlohmann::json::accept(json));
        EXPECT_FALSE(Money::FromJson(json).has_value());
    }
    EXPECT_EQ(Money(kInf).ToJson(), R"({"value":null,"moneyPrefix":58})");
}

}  // namespace
