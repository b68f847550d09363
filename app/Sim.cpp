#include "app/Sim.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/Players.h"
#include "app/Report.h"
#include "app/Timeline.h"

namespace app {

std::string Validate(const SimOptions& o) {
    if (!(o.seconds >= 0) || !std::isfinite(o.seconds)) return "--seconds must be a non-negative number";
    if (!(o.dt > 0) || !std::isfinite(o.dt)) return "--dt must be a positive number of seconds";
    if (o.dt > 1.0f) return "--dt must be at most 1 second";
    if (!IsKnownPolicy(o.policy)) return "--policy must be idle, greedy or random, not '" + o.policy + "'";
    if (o.restartEvery < 0) return "--restart-every must be non-negative";
    if (o.away < 0) return "--away must be non-negative";
    if (o.worlds < 0) return "--worlds must be non-negative";
    if (!(o.sampleEvery > 0)) return "--sample-every must be positive";
    for (const std::string* p : {&o.csvPath, &o.svgPath}) {
        if (p->empty()) continue;
        std::ofstream probe(*p, std::ios::app);
        if (!probe) return "cannot write " + *p;
    }
    return {};
}

namespace {

// The wall clock of a run: its start plus all game time so far plus the time spent away.
class SimClock final : public engine::WallClock {
  public:
    SimClock(engine::DateTime start, const double& pastGame, const double& skipped,
             engine::Engine* const& eng)
        : start_(start), pastGame_(pastGame), skipped_(skipped), eng_(eng) {}
    engine::DateTime Now() const override {
        double game = pastGame_ + (eng_ ? eng_->time.time : 0.0);
        return start_.Plus(game + skipped_);
    }

  private:
    engine::DateTime start_;
    const double& pastGame_;
    const double& skipped_;
    engine::Engine* const& eng_;
};

void DrawProgress(double t, double total, const nlohmann::json& s, int world) {
    int width = 30;
    int filled = total > 0 ? static_cast<int>(width * std::min(1.0, t / total)) : width;
    std::string bar(static_cast<size_t>(filled), '#');
    bar.resize(static_cast<size_t>(width), '.');
    std::fprintf(stderr, "\r[%s] %7.0fs money %-8s sites %-2d world %d ", bar.c_str(), t,
                 s.value("totalMoney", std::string("-")).c_str(), s.value("sitesFinished", 0), world);
    std::fflush(stderr);
}

// The fields a quit saves and a start restores.
nlohmann::json SavedPart(const nlohmann::json& state) {
    nlohmann::json out;
    for (const char* k : {"totalMoney", "totalMoneyValue", "totalDiamonds", "earningIndex", "speedIndex",
                          "countIndex", "currentEarningAmount", "currentEarningUpgradePrice",
                          "currentSpeedUpgradePrice", "currentEmployeeCountPrice", "totalEmployeesUnlocked",
                          "currentSpeed", "currentLevel", "isSpeedMax", "isEmployeeCountMax"})
        if (state.contains(k)) out[k] = state[k];
    return out;
}

}  // namespace

int RunSim(const CommonOptions& common, const SimOptions& o) {
    engine::DateTime start = o.start ? *o.start : engine::SystemClock().Now();
    double pastGame = 0, skipped = 0;
    engine::Engine* current = nullptr;
    auto player = MakePlayer(o.policy, o.seed);
    Timeline timeline;
    nlohmann::json restartStates = nlohmann::json::array();

    auto boot = [&] {
        auto eng = MakeEngine(common, std::make_unique<SimClock>(start, pastGame, skipped, current));
        current = eng.get();
        eng->LoadScene(FirstScene(*eng));
        return eng;
    };
    std::unique_ptr<engine::Engine> eng = boot();
    const long long frames = static_cast<long long>(std::ceil(o.seconds / o.dt - 1e-9));
    bool paused = false;
    double nextSample = 0, nextProgress = 0;
    long long frame = 0;
    for (; frame < frames; ++frame) {
        double total = pastGame + eng->time.time;
        if (o.pauseAt && !paused && total >= o.pauseAt->first) {
            paused = true;
            eng->SendPause(true);
            eng->SendFocus(false);
            skipped += o.pauseAt->second;
            eng->SendFocus(true);
            eng->SendPause(false);
        }
        if (o.restartEvery > 0 && eng->time.time >= o.restartEvery - 1e-9) {
            nlohmann::json before = SavedPart(CollectState(*eng));
            eng->SendQuit();
            pastGame += eng->time.time;
            current = nullptr;
            eng.reset();
            skipped += o.away;
            eng = boot();
            timeline.Restarted(pastGame);
            restartStates.push_back(
                {{"time", pastGame}, {"before", before}, {"after", SavedPart(CollectState(*eng))}});
        }
        player->Act(*eng);
        eng->Frame(o.dt);
        total = pastGame + eng->time.time;
        Snapshot snap = TakeSnapshot(*eng);
        timeline.Observe(total, snap);
        if (total + 1e-9 >= nextSample) {
            timeline.Sample(total, snap);
            nextSample += o.sampleEvery;
        }
        if (o.progress && total >= nextProgress) {
            DrawProgress(total, o.seconds, CollectState(*eng), timeline.world());
            nextProgress = total + 5;
        }
        if (o.worlds > 0 && timeline.worldsCompleted() >= o.worlds) {
            ++frame;
            break;
        }
    }
    if (o.progress) std::fprintf(stderr, "\n");

    double total = pastGame + eng->time.time;
    nlohmann::json state = CollectState(*eng);
    timeline.Sample(total, TakeSnapshot(*eng));
    eng->SendQuit();
    current = nullptr;
    eng.reset();

    nlohmann::json report = state;
    report["gameTime"] = total;
    report["frames"] = frame;
    report["policy"] = o.policy;
    report["seed"] = o.seed;
    report["worldsCompleted"] = timeline.worldsCompleted();
    report["world"] = timeline.world();
    report["restarts"] = timeline.restarts();
    report["milestones"] = timeline.Milestones();
    if (o.restartEvery > 0) report["restartStates"] = restartStates;

    if (!o.csvPath.empty() && !timeline.WriteCsv(o.csvPath)) {
        std::cerr << "brannock: cannot write " << o.csvPath << "\n";
        return 1;
    }
    if (!o.svgPath.empty() && !timeline.WriteSvg(o.svgPath)) {
        std::cerr << "brannock: cannot write " << o.svgPath << "\n";
        return 1;
    }
    if (o.summary || o.progress) timeline.PrintSummary(std::cerr);
    if (o.report) std::cout << report.dump() << std::endl;
    return 0;
}

}  // namespace app
