// Money against plain doubles doing the same job: adding an earning, testing affordability, printing the
// total and saving it as JSON. Each Money benchmark has its double baseline in the same run, and the run
// ends with a table of each one's time over its baseline's (the median of the repetitions, when repeated;
// --benchmark_repetitions=5 --benchmark_enable_random_interleaving=true spreads a noisy machine's load).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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
BENCHMARK(BM_DoubleAdd)->Arg(1)->Arg(2)->Arg(5)->Arg(20)->Arg(57);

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
BENCHMARK(BM_MoneyAdd)->Arg(1)->Arg(2)->Arg(5)->Arg(20)->Arg(57);

// The same pairs as full-scale doubles: the baseline of BM_MoneyAddMixed.
void BM_DoubleAddMixed(benchmark::State& state) {
    const auto pairs = MixedPairs();
    std::array<std::pair<double, double>, pairs.size()> full;
    for (std::size_t i = 0; i < pairs.size(); ++i)
        full[i] = {pairs[i].first.ToDouble(), pairs[i].second.ToDouble()};
    std::size_t i = 0;
    for (auto _ : state) {
        double sum = full[i].first + full[i].second;
        benchmark::DoNotOptimize(sum);
        i = (i + 1) % full.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DoubleAddMixed);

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

// Each Money benchmark and the double baseline its time is divided by.
const std::pair<const char*, const char*> kRatios[] = {
    {"BM_MoneyAdd/1", "BM_DoubleAdd/1"},
    {"BM_MoneyAdd/2", "BM_DoubleAdd/2"},
    {"BM_MoneyAdd/5", "BM_DoubleAdd/5"},
    {"BM_MoneyAdd/20", "BM_DoubleAdd/20"},
    {"BM_MoneyAdd/57", "BM_DoubleAdd/57"},
    {"BM_MoneyAddMixed", "BM_DoubleAddMixed"},
    {"BM_MoneyCanMinus", "BM_DoubleCompare"},
    {"BM_MoneyToString", "BM_DoubleSnprintf"},
    {"BM_MoneyJsonRoundTrip", "BM_DoubleJsonRoundTrip"},
};

// The console output as usual, keeping every run's time per iteration for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            // With --benchmark_report_aggregates_only only the aggregates arrive: take their median.
            if (run.run_type == Run::RT_Iteration)
                times_[run.run_name.str()].push_back(run.GetAdjustedRealTime());
            else if (run.aggregate_name == "median")
                medians_[run.run_name.str()] = run.GetAdjustedRealTime();
        }
        ConsoleReporter::ReportRuns(runs);
    }

    /// Prints each ratio whose two benchmarks both ran.
    void PrintRatios() {
        std::printf("\n%-24s %-24s %10s %10s %8s\n", "Money", "double", "Money ns", "double ns", "ratio");
        for (const auto& [money, plain] : kRatios) {
            const std::optional<double> moneyTime = TimeOf(money), plainTime = TimeOf(plain);
            if (!moneyTime || !plainTime) continue;
            std::printf("%-24s %-24s %10.3f %10.3f %7.2fx\n", money, plain, *moneyTime, *plainTime,
                        *moneyTime / *plainTime);
        }
    }

  private:
    std::optional<double> TimeOf(const std::string& name) const {
        if (auto it = times_.find(name); it != times_.end()) return Median(it->second);
        if (auto it = medians_.find(name); it != medians_.end()) return it->second;
        return std::nullopt;
    }

    static double Median(std::vector<double> times) {
        std::sort(times.begin(), times.end());
        const std::size_t n = times.size();
        return n % 2 == 1 ? times[n / 2] : (times[n / 2 - 1] + times[n / 2]) / 2.0;
    }

    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> medians_;
};

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
