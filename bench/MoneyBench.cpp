// Money against plain doubles doing the same job: adding an earning, testing affordability, printing the
// total and saving it as JSON. Each Money benchmark has its double baseline in the same run.
#include <benchmark/benchmark.h>

#include <array>
#include <cstddef>
#include <cstdio>
#include <nlohmann/json.hpp>
#include <string>

#include "economy/Money.h"

namespace {

// A mid-game total and the price of an upgrade it just covers.
const Money kTotal(12.5, MoneyPrefix::M);
const Money kPrice(12.4, MoneyPrefix::M);

// Amounts as the game produces them: results of arithmetic, so mantissas often carry 16 or 17 digits.
std::array<Money, 16> DisplayAmounts() {
    std::array<Money, 16> amounts;
    Money running(500);
    for (Money& amount : amounts) {
        running = Money::Multiply(running, 7.3) + Money(0.1 + 0.2);
        amount = running;
    }
    return amounts;
}

// Mixed operand pairs, so the normalisation loops do not always run the same number of steps.
std::array<std::pair<Money, Money>, 64> MixedPairs() {
    std::array<std::pair<Money, Money>, 64> pairs;
    double total = 700.0;
    for (std::size_t i = 0; i < pairs.size(); ++i) {
        total *= 1.9;
        pairs[i] = {Money(total), Money(total / (3.0 + static_cast<double>(i % 5)))};
    }
    return pairs;
}

// Operands live in a two-element array that DoNotOptimize pins to memory, so every iteration reloads them
// and neither kind of benchmark carries a register dependency from one iteration to the next.
//
// The argument is the total's prefix (the earning sits one step lower): normalising the sum divides by
// 1000 once per step, and that division, not the bookkeeping, is what an Add costs.
void BM_DoubleAdd(benchmark::State& state) {
    const auto prefix = static_cast<MoneyPrefix>(state.range(0));
    double operands[2] = {Money(12.5, prefix).ToDouble(),
                          Money(350.0, static_cast<MoneyPrefix>(state.range(0) - 1)).ToDouble()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(operands);
        double sum = operands[0] + operands[1];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleAdd)->Arg(1)->Arg(2)->Arg(5);

void BM_MoneyAdd(benchmark::State& state) {
    const auto prefix = static_cast<MoneyPrefix>(state.range(0));
    Money operands[2] = {Money(12.5, prefix), Money(350.0, static_cast<MoneyPrefix>(state.range(0) - 1))};
    for (auto _ : state) {
        benchmark::DoNotOptimize(operands);
        Money sum = operands[0] + operands[1];
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoneyAdd)->Arg(1)->Arg(2)->Arg(5);

void BM_MoneyAddMixed(benchmark::State& state) {
    const auto pairs = MixedPairs();
    std::size_t i = 0;
    for (auto _ : state) {
        Money sum = pairs[i].first + pairs[i].second;
        benchmark::DoNotOptimize(sum);
        i = (i + 1) % pairs.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoneyAddMixed);

void BM_DoubleCompare(benchmark::State& state) {
    double operands[2] = {kTotal.ToDouble(), kPrice.ToDouble()};
    for (auto _ : state) {
        benchmark::DoNotOptimize(operands);
        bool affordable = operands[0] >= operands[1];
        benchmark::DoNotOptimize(affordable);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleCompare);

void BM_MoneyCanMinus(benchmark::State& state) {
    Money operands[2] = {kTotal, kPrice};
    for (auto _ : state) {
        benchmark::DoNotOptimize(operands);
        bool affordable = Money::CanMinus(operands[0], operands[1]);
        benchmark::DoNotOptimize(affordable);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoneyCanMinus);

void BM_DoubleSnprintf(benchmark::State& state) {
    const auto amounts = DisplayAmounts();
    std::size_t i = 0;
    char text[64];
    for (auto _ : state) {
        std::snprintf(text, sizeof text, "%.1f", amounts[i].value);
        benchmark::DoNotOptimize(text);
        benchmark::ClobberMemory();
        i = (i + 1) % amounts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleSnprintf);

void BM_MoneyToString(benchmark::State& state) {
    const auto amounts = DisplayAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        std::string text = amounts[i].ToString();
        benchmark::DoNotOptimize(text);
        i = (i + 1) % amounts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoneyToString);

void BM_DoubleJsonRoundTrip(benchmark::State& state) {
    const auto amounts = DisplayAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string text = nlohmann::json(amounts[i].ToDouble()).dump();
        double back = nlohmann::json::parse(text).get<double>();
        benchmark::DoNotOptimize(back);
        i = (i + 1) % amounts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleJsonRoundTrip);

void BM_MoneyJsonRoundTrip(benchmark::State& state) {
    const auto amounts = DisplayAmounts();
    std::size_t i = 0;
    for (auto _ : state) {
        const std::string text = amounts[i].ToJson();
        std::optional<Money> back = Money::FromJson(text);
        benchmark::DoNotOptimize(back);
        i = (i + 1) % amounts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoneyJsonRoundTrip);

// Text not in the written shape (here: spaced) takes the general JSON parser.
void BM_MoneyJsonReadSpaced(benchmark::State& state) {
    const std::string text = R"({ "value": 12.85, "moneyPrefix": 2 })";
    for (auto _ : state) {
        std::optional<Money> back = Money::FromJson(text);
        benchmark::DoNotOptimize(back);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MoneyJsonReadSpaced);

}  // namespace
