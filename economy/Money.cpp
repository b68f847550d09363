#include "economy/Money.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>
#include <system_error>
#include <utility>

namespace {

// The stored form exactly as ToJson writes it; reading checks for it first so that saves written by the
// game itself skip the general JSON parser.
constexpr std::string_view kJsonHead = R"({"value":)";
constexpr std::string_view kJsonMiddle = R"(,"moneyPrefix":)";
constexpr char kJsonTail = '}';

// Rounds the non-negative finite `magnitude` the way the display's "0" and "0.0" formats do: first to 15
// significant digits (correctly rounded), then half away from zero to `decimals` places. Writes the digits
// without separator, at least decimals + 1 of them, and returns their count; *isZero tells whether every
// digit is 0.
std::size_t RoundForDisplay(double magnitude, int decimals, std::string& digits, bool* isZero) {
    // "d.dddddddddddddde±XX": 15 significant digits and the power of ten of the first one.
    char sci[32];
    const auto written = std::to_chars(sci, sci + sizeof sci, magnitude, std::chars_format::scientific, 14);
    char significant[15];
    significant[0] = sci[0];
    std::memcpy(significant + 1, sci + 2, 14);
    int exponent = 0;
    std::from_chars(sci + 18, written.ptr, exponent);
    if (sci[17] == '-') exponent = -exponent;

    // Digits from 10^exponent down to 10^-decimals survive the rounding.
    const int kept = exponent + 1 + decimals;
    digits.clear();
    if (kept >= 15) {
        digits.append(significant, 15);
        digits.append(static_cast<std::size_t>(kept - 15), '0');
    } else if (kept > 0) {
        digits.append(significant, static_cast<std::size_t>(kept));
        if (significant[kept] >= '5') {
            int i = kept - 1;
            while (i >= 0 && digits[static_cast<std::size_t>(i)] == '9')
                digits[static_cast<std::size_t>(i--)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                digits.insert(digits.begin(), '1');
            }
        }
    } else if (kept == 0 && significant[0] >= '5') {
        digits.push_back('1');
    }

    *isZero = digits.find_first_not_of('0') == std::string::npos;
    const auto minimum = static_cast<std::size_t>(decimals + 1);
    if (digits.size() < minimum) digits.insert(0, minimum - digits.size(), '0');
    return digits.size();
}

// Scans one JSON number (RFC 8259 grammar) from `p`; returns its end, or nullptr when it is not one.
const char* ScanJsonNumber(const char* p, const char* end) {
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (p < end && *p == '-') ++p;
    if (p == end) return nullptr;
    if (*p == '0') {
        ++p;
    } else if (isDigit(*p)) {
        while (p < end && isDigit(*p)) ++p;
    } else {
        return nullptr;
    }
    if (p < end && *p == '.') {
        ++p;
        if (p == end || !isDigit(*p)) return nullptr;
        while (p < end && isDigit(*p)) ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '+' || *p == '-')) ++p;
        if (p == end || !isDigit(*p)) return nullptr;
        while (p < end && isDigit(*p)) ++p;
    }
    return p;
}

std::optional<Money> StoredMoney(double value, std::int64_t prefix) {
    if (!std::isfinite(value) || prefix < 0 || prefix >= kMoneyPrefixCount) return std::nullopt;
    Money money;
    money.value = value;
    money.moneyPrefix = static_cast<MoneyPrefix>(prefix);
    return money;
}

// The exact shape ToJson writes. Returns false when the text is anything else, so the caller falls back to
// the general parser; *result is then untouched.
bool ReadCanonicalJson(std::string_view json, std::optional<Money>* result) {
    const char* p = json.data();
    const char* const end = p + json.size();
    if (json.substr(0, kJsonHead.size()) != kJsonHead) return false;
    p += kJsonHead.size();

    const char* numberEnd = ScanJsonNumber(p, end);
    if (numberEnd == nullptr) return false;
    double value = 0.0;
    const auto parsedValue = std::from_chars(p, numberEnd, value);
    if (parsedValue.ec != std::errc() || parsedValue.ptr != numberEnd) return false;
    p = numberEnd;

    if (std::string_view(p, static_cast<std::size_t>(end - p)).substr(0, kJsonMiddle.size()) != kJsonMiddle)
        return false;
    p += kJsonMiddle.size();

    // An integer: no fraction or exponent, no leading zeros.
    const char* integerEnd = ScanJsonNumber(p, end);
    if (integerEnd == nullptr ||
        std::find_if(p, integerEnd, [](char c) { return c == '.' || c == 'e' || c == 'E'; }) != integerEnd)
        return false;
    std::int64_t prefix = 0;
    const auto parsedPrefix = std::from_chars(p, integerEnd, prefix);
    if (parsedPrefix.ec != std::errc() || parsedPrefix.ptr != integerEnd) return false;
    p = integerEnd;

    if (p + 1 != end || *p != kJsonTail) return false;
    *result = StoredMoney(value, prefix);
    return true;
}

std::optional<Money> ReadAnyJson(std::string_view json) {
    const nlohmann::json document = nlohmann::json::parse(json.begin(), json.end(), nullptr, false);
    if (!document.is_object() || document.size() != 2) return std::nullopt;
    const auto value = document.find("value");
    const auto prefix = document.find("moneyPrefix");
    if (value == document.end() || prefix == document.end()) return std::nullopt;
    if (!value->is_number() || !prefix->is_number_integer()) return std::nullopt;
    if (prefix->is_number_unsigned() &&
        prefix->get<std::uint64_t>() >= static_cast<std::uint64_t>(kMoneyPrefixCount))
        return std::nullopt;
    return StoredMoney(value->get<double>(), prefix->get<std::int64_t>());
}

}  // namespace

Money operator-(const Money& a, const Money& b) {
    const std::int64_t shift =
        static_cast<std::int64_t>(a.moneyPrefix) - static_cast<std::int64_t>(b.moneyPrefix);
    const int steps = static_cast<int>(std::min<std::int64_t>(shift < 0 ? -shift : shift, Money::kMaxSteps));
    double aligned = b.value;
    if (shift > 0) {
        for (int i = 0; i < steps; ++i) aligned /= 1000.0;
    } else {
        for (int i = 0; i < steps; ++i) aligned *= 1000.0;
    }
    return Money::Bounded(Money(a.value - aligned, a.moneyPrefix), a);
}

double Money::CastFullScale(double value, int prefix) {
    return money_detail::FullScale(value, std::min(prefix, kMaxSteps));
}

std::int32_t Money::ToInt() const {
    const double full = ToDouble();
    if (std::isnan(full)) return 0;
    // The cast is undefined outside the int range, so the ends are pinned first.
    if (full >= 2147483648.0) return std::numeric_limits<std::int32_t>::max();
    if (full <= -2147483649.0) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(full);
}

std::string Money::ToString() const {
    const NumberFormat& format = CurrentNumberFormat();
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0.0 ? format.minusSign + "Infinity" : std::string("Infinity");

    const bool plain = moneyPrefix == MoneyPrefix::EMPTY;
    const int decimals = plain ? 0 : 1;
    std::string digits;
    bool isZero = false;
    const std::size_t count = RoundForDisplay(std::fabs(value), decimals, digits, &isZero);

    std::string text;
    text.reserve(count + 8);
    // A mantissa that rounds to zero shows without a sign: "-0.0K" would only puzzle the player.
    if (std::signbit(value) && !isZero) text += format.minusSign;
    text.append(digits, 0, count - static_cast<std::size_t>(decimals));
    if (!plain) {
        text += format.decimalSeparator;
        text += digits.back();
        const std::string_view name = MoneyPrefixName(moneyPrefix);
        if (!name.empty()) {
            text += name;
        } else {
            // A prefix without a member (only reachable through a cast) shows its power of ten.
            text += 'e';
            text += std::to_string(3 * static_cast<std::int64_t>(moneyPrefix));
        }
    }
    return text;
}

std::string Money::ToJson() const {
    // Longest case: the head, 24 characters of double, the middle, 11 of int32 and the tail.
    char buffer[64];
    char* p = buffer;
    std::memcpy(p, kJsonHead.data(), kJsonHead.size());
    p += kJsonHead.size();
    if (std::isfinite(value)) {
        // The shortest digits that read back to the same double, never locale-dependent.
        p = std::to_chars(p, buffer + sizeof buffer - 1, value).ptr;
    } else {
        std::memcpy(p, "null", 4);
        p += 4;
    }
    std::memcpy(p, kJsonMiddle.data(), kJsonMiddle.size());
    p += kJsonMiddle.size();
    p = std::to_chars(p, buffer + sizeof buffer - 1, static_cast<std::int32_t>(moneyPrefix)).ptr;
    *p++ = kJsonTail;
    return std::string(buffer, p);
}

std::optional<Money> Money::FromJson(std::string_view json) {
    std::optional<Money> result;
    if (ReadCanonicalJson(json, &result)) return result;
    return ReadAnyJson(json);
}

void Money::SetNumberFormat(char decimalSeparator, std::string minusSign) {
    NumberFormat& format = CurrentNumberFormat();
    format.decimalSeparator.assign(1, decimalSeparator);
    format.minusSign = std::move(minusSign);
}

void Money::ReadNumberFormatFromLocale() {
    const std::lconv* conventions = std::localeconv();
    NumberFormat& format = CurrentNumberFormat();
    const char* separator = conventions != nullptr ? conventions->decimal_point : nullptr;
    // C has no minus sign for plain numbers; the monetary one is the user's choice where a locale sets it.
    const char* minus = conventions != nullptr ? conventions->negative_sign : nullptr;
    format.decimalSeparator = separator != nullptr && *separator != '\0' ? separator : ".";
    format.minusSign = minus != nullptr && *minus != '\0' ? minus : "-";
}

Money::NumberFormat& Money::CurrentNumberFormat() {
    static NumberFormat format;
    return format;
}
