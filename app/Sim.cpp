#include "app/Sim.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <nlohmann/json.hpp>
#include <vector>

#include "app/DesktopServices.h"
#include "app/Players.h"
#include "app/Report.h"
#include "app/Timeline.h"

namespace app {

namespace {
// What a run can honour. Longer runs or finer frames than these are no run anyone waits for, and the bounds
// keep the frame count, the game clock and every moment the game stores far inside their types.
constexpr double kMaxSeconds = 1e7;  // about 116 days of game time
constexpr float kMinDt = 1e-4f;      // 10,000 frames per game second
constexpr float kMaxDt = 1.0f;
constexpr double kMaxAway = 1e8;      // about 3 years away at a time
constexpr double kMaxWallSpan = 1e9;  // about 32 years of wall clock over the whole run

bool Within(double v, double lo, double hi) {
    return v >= lo && v <= hi;  // false for NaN
}
// At least one frame: the loop looks at the clock once per frame, so a shorter step is a step per frame.
// Compared in the frame time's own precision, so that `--dt 0.1 --restart-every 0.1` holds.
bool AtLeastOneFrame(double v, float dt) {
    return static_cast<float>(v) >= dt;
}
}  // namespace

std::string Validate(const SimOptions& o) {
    if (!Within(o.seconds, 0, kMaxSeconds)) return "--seconds must be between 0 and 10000000";
    if (!Within(o.dt, kMinDt, kMaxDt)) return "--dt must be between 0.0001 and 1 second";
    if (!IsKnownPolicy(o.policy)) return "--policy must be idle, greedy or random, not '" + o.policy + "'";
    if (o.restartEvery != 0 &&
        !(Within(o.restartEvery, 0, kMaxSeconds) && AtLeastOneFrame(o.restartEvery, o.dt)))
        return "--restart-every must be 0 (never) or from the frame time up to 10000000 seconds";
    if (!Within(o.away, 0, kMaxAway)) return "--away must be between 0 and 100000000 seconds";
    if (o.pauseAt && !(Within(o.pauseAt->first, 0, kMaxSeconds) && Within(o.pauseAt->second, 0, kMaxAway)))
        return "--pause-at T:D needs T between 0 and 10000000 and D between 0 and 100000000 seconds";
    const double restarts = o.restartEvery > 0 ? std::floor(o.seconds / o.restartEvery) : 0;
    if (o.seconds + restarts * o.away + (o.pauseAt ? o.pauseAt->second : 0) > kMaxWallSpan)
        return "--away and --pause-at would move the wall clock more than 1000000000 seconds over the run";
    if (o.worlds < 0) return "--worlds must be non-negative";
    if (!o.startScene.empty() && !IsStartScene(o.startScene))
        return "--start-scene: " + UnknownSceneMessage(o.startScene);
    if (!(Within(o.sampleEvery, 0, kMaxSeconds) && AtLeastOneFrame(o.sampleEvery, o.dt)))
        return "--sample-every must be from the frame time up to 10000000 seconds";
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

// The fields a quit saves and a start restores at once.
nlohmann::json SavedPart(const nlohmann::json& state) {
    nlohmann::json out;
    for (const char* k : {"totalMoney", "totalMoneyValue", "totalDiamonds", "earningIndex", "speedIndex",
                          "countIndex", "currentEarningAmount", "currentEarningUpgradePrice",
                          "currentSpeedUpgradePrice", "currentEmployeeCountPrice", "totalEmployeesUnlocked",
                          "currentLevel", "isSpeedMax", "isEmployeeCountMax"})
        if (state.contains(k)) out[k] = state[k];
    return out;
}

// The fields the booster manager restores a moment after the start, with the worker speed they multiply.
nlohmann::json BoosterPart(const nlohmann::json& state) {
    nlohmann::json out;
    for (const char* k : {"currentSpeed", "currentBoosterSpeed", "activeBoosters", "pendingTimeWarp"})
        if (state.contains(k)) out[k] = state[k];
    return out;
}

}  // namespace

int RunSim(const CommonOptions& common, const SimOptions& o) {
    engine::DateTime start = o.start ? *o.start : engine::SystemClock().Now();
    double pastGame = 0, skipped = 0;
    engine::Engine* current = nullptr;
    PlayerOptions playing;
    playing.buyBoosters = o.buyBoosters;
    playing.watchVideos = o.watchVideos;
    playing.claimGems = o.claimGems;
    auto player = MakePlayer(o.policy, o.seed, playing);
    if (o.acceptConsent) player = AcceptingConsent(std::move(player));
    Timeline timeline;
    nlohmann::json restartStates = nlohmann::json::array();
    // Each start counts its own videos and offers; the report adds up the whole run's.
    RewardCounts earlierRewards;

    auto boot = [&](bool first) {
        auto eng = MakeEngine(common, std::make_unique<SimClock>(start, pastGame, skipped, current));
        current = eng.get();
        InstallRegion(*eng, o.region);
        InstallRewardedVideo(*eng, {o.videoLoad, VideoPlayback::GameTime});
        if (first) CheckContent(*eng);
        eng->LoadScene(o.startScene.empty() ? FirstScene(*eng) : o.startScene);
        return eng;
    };
    std::unique_ptr<engine::Engine> eng = boot(true);
    // Until the gameplay scene is in, a start shows the consent and loading scenes, which have no economy:
    // the timeline skips them, and a restart's restored economy is read once the scene is there.
    bool starting = true;
    bool restoreAwaited = false;
    // The boosters come back a moment after the economy; the player waits for them, so that what is compared
    // is the restore's alone.
    bool boostersAwaited = false;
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
            const nlohmann::json quitting = CollectState(*eng);
            nlohmann::json before = SavedPart(quitting);
            before.update(BoosterPart(quitting));
            earlierRewards += CountRewards(*eng);
            eng->SendQuit();
            pastGame += eng->time.time;
            current = nullptr;
            eng.reset();
            skipped += o.away;
            eng = boot(false);
            timeline.Restarted(pastGame);
            restartStates.push_back({{"time", pastGame}, {"before", before}, {"after", nullptr}});
            starting = restoreAwaited = true;
        }
        if (restoreAwaited && TakeSnapshot(*eng).hasEconomy) {
            restartStates.back()["after"] = SavedPart(CollectState(*eng));
            restoreAwaited = false;
            boostersAwaited = true;
        }
        if (boostersAwaited && BoosterRestoreSettled(*eng)) {
            restartStates.back()["after"].update(BoosterPart(CollectState(*eng)));
            boostersAwaited = false;
        }
        if (!boostersAwaited) player->Act(*eng);
        eng->Frame(o.dt);
        total = pastGame + eng->time.time;
        Snapshot snap = TakeSnapshot(*eng);
        starting = starting && !snap.hasEconomy;
        timeline.Observe(total, snap);
        if (total + 1e-9 >= nextSample) {
            if (!starting) timeline.Sample(total, snap);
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
    nlohmann::json services = CollectServices(*eng);
    RewardCounts rewards = earlierRewards;
    rewards += CountRewards(*eng);
    state["videosWatched"] = rewards.videosWatched;
    state["offersShown"] = rewards.offersShown;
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
    report.update(services);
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
    if (o.report) {
        std::cout << report.dump() << std::endl;
        if (!std::cout) {
            std::cerr << "brannock: cannot write the report to stdout\n";
            return 1;
        }
    }
    return 0;
}

}  // namespace app
