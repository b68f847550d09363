// What the island's progress adds to the economy save: the save as it was before the island was kept
// beside the save that also writes "IslandProgress" of the full island (and the moment of the save), both
// in turn in every iteration on the same store of the real gameplay scene, so that the machine's load hits
// them alike. The counters give each one's microseconds per save and their ratio.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string_view>

#include "economy/DataManager.h"
#include "economy/GameManager.h"
#include "engine/Engine.h"
#include "scenes/GameScenes.h"
#include "tests/common/TempDir.h"
#include "workers/HousePath.h"
#include "workers/WorkerManager.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The economy save without the island: the sixteen economy entries and the flush, as
// GameManager::SaveData wrote them before the island was kept.
void EconomyOnlySave(engine::Engine& eng, const Managers::GameManager& gm) {
    DataManager::TotalMoney(gm.totalMoney);
    DataManager::EmployeeCurrentEarningAmount(gm.currentEarningAmount);
    DataManager::EmployeeEarningUpgradeAmount(gm.currentEarningUpgradePrice);
    DataManager::EmployeeCountUpgradeAmount(gm.currentEmployeeCountPrice);
    DataManager::EmployeeSpeedUpgradeAmount(gm.currentSpeedUpgradePrice);
    DataManager::TotalEmployeesUnlocked(gm.TotalEmployeesUnlocked());
    DataManager::EmployeeCurrentSpeed(gm.EmployeeSpeed());
    DataManager::MultiplyFactor("SpeedIndex", gm.speedIndex);
    DataManager::MultiplyFactor("CountIndex", gm.countIndex);
    DataManager::MultiplyFactor("EarningIndex", gm.earningIndex);
    DataManager::TimeToUpgrade("timeToUpdateCountFactor", gm.timeToUpdateCountFactor);
    DataManager::TimeToUpgrade("timeToUpdateEarningFactor", gm.timeToUpdateEarningFactor);
    DataManager::TimeToUpgrade("timeToUpdateSpeedFactor", gm.timeToUpdateSpeedFactor);
    DataManager::TotalDiamonds(gm.totalDiamonds);
    DataManager::IsEarningBoostEnable(gm.isEarningBoostEnable ? 1 : 0);
    DataManager::IsBoostEnable(gm.isBoostEnable ? 1 : 0);
    eng.prefs().Save();
}

// file:1 is the store on disk, as a player's game has it; file:0 an in-memory store, where only the work
// before the write is left.
void BM_EconomySaveBesideSaveWithIsland(benchmark::State& state) {
    const testutil::TempDir dir("island-save-bench");
    auto prefs = state.range(0) ? engine::PlayerPrefs::Open(dir.path()) : engine::PlayerPrefs::InMemory();
    if (state.range(0) && prefs->File().empty()) {
        state.SkipWithError("no prefs file");
        return;
    }
    engine::Engine eng(std::move(prefs), std::make_unique<engine::FakeClock>());
    scenes::RegisterAll(eng);
    eng.LoadScene(scenes::kGamePlay);
    Managers::GameManager* gm = Managers::GameManager::Instance.get();
    WorkerManager* island = WorkerManager::Instance.get();
    if (!gm || !island) {
        state.SkipWithError("no gameplay scene");
        return;
    }
    // The whole island built: every site with its full count of blocks.
    for (HousePath* site : island->housePath) site->Restore(site->BlockCount(), true);

    double economySeconds = 0.0;
    double withIslandSeconds = 0.0;
    for (auto _ : state) {
        gm->UpdateMoney(Money(500.0));
        auto start = Clock::now();
        EconomyOnlySave(eng, *gm);
        const double economy = Seconds(start);
        gm->UpdateMoney(Money(500.0));
        start = Clock::now();
        gm->SaveData();
        const double withIsland = Seconds(start);
        economySeconds += economy;
        withIslandSeconds += withIsland;
        state.SetIterationTime(economy + withIsland);
    }
    auto perSave = [&](double seconds) { return seconds * 1e6 / static_cast<double>(state.iterations()); };
    state.counters["economy_us"] = perSave(economySeconds);
    state.counters["with_island_us"] = perSave(withIslandSeconds);
    state.counters["ratio"] = economySeconds > 0.0 ? withIslandSeconds / economySeconds : 0.0;
    state.counters["island_bytes"] = static_cast<double>(eng.prefs().GetString("IslandProgress").size());
}
BENCHMARK(BM_EconomySaveBesideSaveWithIsland)
    ->ArgName("file")
    ->Arg(1)
    ->Arg(0)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace
