// One engine frame with a busy island's load: components that step every frame and tweens that keep running.
// The goal is at most 50 microseconds for 1,000 of each.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
// Long enough that no tween ends however many frames the benchmark runs.
constexpr float kForever = 1e9f;

/// The least a stepped component can do.
class Stepper : public engine::Component {
  public:
    Stepper() { stepsEveryFrame = true; }
    int steps = 0;

  protected:
    void OnUpdate(float) override { ++steps; }
};

/// An engine with `components` stepped components and `tweens` running tweens, each on its own object.
std::unique_ptr<engine::Engine> Busy(int components, int tweens) {
    auto eng = std::make_unique<engine::Engine>(nullptr, std::make_unique<engine::FakeClock>());
    eng->RegisterScene("Bench", [&](engine::Scene& s) {
        for (int i = 0; i < components; ++i) s.Create("stepper" + std::to_string(i)).AddComponent<Stepper>();
    });
    eng->LoadScene("Bench");
    for (int i = 0; i < tweens; ++i) {
        engine::SceneObject& o = eng->CreateObject("moved" + std::to_string(i));
        eng->tweens.MoveLocal(o, {static_cast<float>(i), 1, 0}, kForever);
    }
    eng->Frame(kFrame);  // starts the components
    return eng;
}

void Run(benchmark::State& state, engine::Engine& eng) {
    for (auto _ : state) eng.Frame(kFrame);
    state.counters["stepped"] = static_cast<double>(eng.steppedCount());
    state.counters["tweens"] = static_cast<double>(eng.tweens.Count());
}

void BM_Frame(benchmark::State& state) {
    auto eng = Busy(static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Run(state, *eng);
}
BENCHMARK(BM_Frame)->Args({1000, 1000})->Args({1000, 0})->Args({0, 1000})->Unit(benchmark::kMicrosecond);

// The same frame while a finger is down over a small UI, which the frame hit-tests once per touch.
void BM_FrameWithTouch(benchmark::State& state) {
    auto eng = Busy(1000, 1000);
    engine::SceneObject& canvas = eng->CreateObject("Canvas");
    canvas.AddComponent<engine::Canvas>();
    for (int i = 0; i < 40; ++i) {
        engine::SceneObject& b = eng->CreateObject("Button" + std::to_string(i), &canvas);
        b.SetLocalPosition({100.0f + 20 * i, 1800, 0});
        b.AddComponent<engine::Button>();
    }
    eng->input.SetTouches({{0, {540, 960}, {}, engine::TouchPhase::Stationary}});
    Run(state, *eng);
}
BENCHMARK(BM_FrameWithTouch)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
