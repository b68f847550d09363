// The worker simulation on the authored island: the work-site owner's per-frame step with eight workers
// at work, and a whole world built headless by eight workers against real time.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "economy/DataManager.h"
#include "economy/GameManager.h"
#include "engine/Engine.h"
#include "scenes/GameScenes.h"
#include "workers/Worker.h"
#include "workers/WorkerManager.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr float kFrame = 1.0f / 30.0f;
constexpr int kWorkers = 8;

// A resumed save with every worker unlocked, so all eight boats come at start-up.
std::unique_ptr<engine::Engine> EightWorkerGame() {
    auto eng = std::make_unique<engine::Engine>(engine::PlayerPrefs::InMemory(),
                                                std::make_unique<engine::FakeClock>());
    DataManager::IsFirstTimeStart(1);
    DataManager::TotalMoney(Money());
    DataManager::EmployeeCurrentEarningAmount(Money(500.0));
    DataManager::EmployeeEarningUpgradeAmount(Money(500.0));
    DataManager::EmployeeSpeedUpgradeAmount(Money(500.0));
    DataManager::EmployeeCountUpgradeAmount(Money(500.0));
    DataManager::EmployeeCurrentSpeed(2.0f);
    DataManager::TotalEmployeesUnlocked(kWorkers);
    DataManager::MultiplyFactor("CountIndex", kWorkers);
    scenes::RegisterAll(*eng);
    return eng;
}

bool AllIdle(const WorkerManager& owner) {
    for (const Worker* w : owner.workerList)
        if (w->workerState != WorkerState::None) return false;
    return true;
}

// Reaches the owner's per-frame step from outside, as the engine does.
struct StepAccess : WorkerManager {
    static constexpr auto step = &StepAccess::OnUpdate;
};

// Loads the gameplay scene and runs it until all eight workers are enrolled.
WorkerManager& StartBuilding(engine::Engine& eng) {
    eng.LoadScene(scenes::kGamePlay);
    WorkerManager& owner = *WorkerManager::Instance.get();
    while (owner.workersEnrolled() < kWorkers) eng.Frame(kFrame);
    return owner;
}

void BM_WorkerManagerStep(benchmark::State& state) {
    auto eng = EightWorkerGame();
    WorkerManager* owner = &StartBuilding(*eng);
    // The engine no longer steps the owner; the loop does, timing that call alone.
    owner->SetEnabled(false);
    int64_t steps = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        (owner->*StepAccess::step)(kFrame);
        const auto t1 = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        eng->Frame(kFrame);
        ++steps;
        if (AllIdle(*owner)) {
            owner = &StartBuilding(*eng);
            owner->SetEnabled(false);
        }
    }
    state.counters["workers"] = static_cast<double>(owner->workersEnrolled());
    state.counters["steps"] = static_cast<double>(steps);
}
BENCHMARK(BM_WorkerManagerStep)->UseManualTime()->Unit(benchmark::kNanosecond)->MinTime(2.0);

// Reported as game seconds per wall second; the scene load (parsing the island) is timed separately.
void BM_WholeWorldEightWorkers(benchmark::State& state) {
    double gameSeconds = 0, frameWall = 0, loadWall = 0;
    int64_t frames = 0;
    for (auto _ : state) {
        auto eng = EightWorkerGame();
        const auto t0 = Clock::now();
        eng->LoadScene(scenes::kGamePlay);
        const auto t1 = Clock::now();
        WorkerManager& owner = *WorkerManager::Instance.get();
        const double start = eng->time.time;
        while (!owner.worldCompleted()) {
            eng->Frame(kFrame);
            ++frames;
        }
        const auto t2 = Clock::now();
        benchmark::DoNotOptimize(owner.blocksPainted());
        gameSeconds += eng->time.time - start;
        loadWall += std::chrono::duration<double>(t1 - t0).count();
        frameWall += std::chrono::duration<double>(t2 - t1).count();
    }
    state.counters["gameSeconds"] = gameSeconds / static_cast<double>(state.iterations());
    state.counters["frameNs"] = frameWall * 1e9 / static_cast<double>(frames);
    state.counters["speedup"] = gameSeconds / frameWall;
    state.counters["speedupWithLoad"] = gameSeconds / (frameWall + loadWall);
}
BENCHMARK(BM_WholeWorldEightWorkers)->Unit(benchmark::kMillisecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
