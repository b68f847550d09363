// Fuzzes the stored money form. Money::FromJson reads whatever the store holds, so it must take any bytes
// without crashing; whatever it accepts must be a finite mantissa at a named prefix whose own stored form
// reads back bit for bit, and which the display and the arithmetic take without leaving the finite range.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "economy/Money.h"

namespace {

void Require(bool holds) {
    if (!holds) std::abort();
}

bool SameBits(double a, double b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<Money> money = Money::FromJson(text);
    if (!money) return 0;

    Require(std::isfinite(money->value));
    const int prefix = static_cast<int>(money->moneyPrefix);
    Require(prefix >= 0 && prefix < kMoneyPrefixCount);

    const std::optional<Money> again = Money::FromJson(money->ToJson());
    Require(again.has_value() && SameBits(again->value, money->value) &&
            again->moneyPrefix == money->moneyPrefix);

    Require(!money->ToString().empty());
    for (const Money& result :
         {Money::Add(*money, *money), Money::Minus(*money, *money), Money::Multiply(*money, *money),
          Money::Division(*money, money->value), *money * 1000.0f, *money - *money})
        Require(std::isfinite(result.ToDouble()));
    return 0;
}
