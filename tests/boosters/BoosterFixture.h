// A headless economy with the booster manager and the few widgets it writes, on a store in a temporary
// folder so that a test can quit and start again with the wall clock moved on.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boosters/BoosterManager.h"
#include "boosters/SpeedBoosterTimer.h"
#include "economy/DataManager.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "tests/common/TempDir.h"

namespace booster_test {

inline constexpr float kFrame = 1.0f / 30.0f;
inline constexpr const char* kScene = "BoosterTest";

/// The options every test sells: x2 for 10 minutes, x3 for 10 minutes, x5 for 15 minutes; time warps of 30,
/// 60 and 120 minutes.
inline constexpr int kPrices[] = {15, 25, 60};
inline constexpr int kMinutes[] = {10, 10, 15};
inline constexpr int kFactors[] = {2, 3, 5};
inline constexpr int kWarpPrices[] = {10, 18, 32};

inline void BuildBoosterScene(engine::Scene& s) {
    s.Create("DataManager").AddComponent<DataManager>();
    s.Create("GameManager").AddComponent<Managers::GameManager>();
    s.Create("EventManager").AddComponent<EventManagerScript>();

    engine::SceneObject& hud = s.Create("Hud");
    hud.AddComponent<engine::Canvas>();
    engine::SceneObject& strip = s.Create("Strip", &hud);
    strip.SetLocalPosition({0, BoosterManager::kTimerPanelShownY, 0});
    auto& timerText = s.Create("Timer", &strip).AddComponent<engine::Text>();
    auto& multiplier = s.Create("Multiplier", &strip).AddComponent<engine::Text>();
    auto& header = s.Create("HeaderIcon", &strip).AddComponent<engine::Image>();
    engine::SceneObject& panel = s.Create("BoosterPanel", &hud);
    panel.SetActive(false);
    auto& icon = s.Create("Icon", &panel).AddComponent<engine::Image>();
    engine::SceneObject& rewardPanel = s.Create("TimeRewardPanel", &hud);
    rewardPanel.SetActive(false);
    auto& amount = s.Create("Amount", &rewardPanel).AddComponent<engine::Text>();
    auto& warp30 = s.Create("Warp30", &hud).AddComponent<engine::Text>();
    auto& warp60 = s.Create("Warp60", &hud).AddComponent<engine::Text>();
    auto& warp120 = s.Create("Warp120", &hud).AddComponent<engine::Text>();

    engine::SceneObject& managerObject = s.Create("BoosterManager");
    auto& m = managerObject.AddComponent<BoosterManager>();
    engine::SceneObject& timerTemplate = s.Create("BoosterTimer", &managerObject);
    timerTemplate.SetActive(false);
    m.boosterSpeedBoosterTimer = &timerTemplate.AddComponent<SpeedBoosterTimer>();
    for (int i = 0; i < 3; ++i) {
        m.boosterGemsRequired.push_back(kPrices[i]);
        m.boosterTime.push_back(kMinutes[i]);
        m.boosterFactor.push_back(kFactors[i]);
        m.boosterIcon.push_back({"icon" + std::to_string(i), {200.0f + 10.0f * i, 200}});
        m.headerBoosterIcon.push_back({"header" + std::to_string(i), {60, 60}});
        m.timeWarpGemsRequired.push_back(kWarpPrices[i]);
    }
    m.jumpTime = {30, 60, 120};
    m.timeTextAmount = &amount;
    m.timeRewardPanel = &rewardPanel;
    m.timeWarp30 = &warp30;
    m.timeWarp60 = &warp60;
    m.timeWarp120 = &warp120;
    m.boosterPanel = &panel;
    m.iconImage = &icon;
    m.headerIconImage = &header;
    m.timerPanel = &strip;
    m.timerText = &timerText;
    m.multiplierBoosterText = &multiplier;
}

class BoosterFixture : public testing::Test {
  protected:
    void SetUp() override { engine::GetLog().Clear(); }
    void TearDown() override {
        eng.reset();
        EventManagerScript::OnMoneyUpdated.Clear();
    }

    /// Starts the game on the store in the test's folder with the wall clock at `wallNow`, after `seed` has
    /// written to the store, and runs the first frame (the manager's restore).
    void Boot(const std::function<void(engine::PlayerPrefs&)>& seed = {}) {
        eng.reset();
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        if (seed) {
            seed(*prefs);
            ASSERT_TRUE(prefs->Save());
        }
        auto fake = std::make_unique<engine::FakeClock>(wallNow);
        clock = fake.get();
        eng = std::make_unique<engine::Engine>(std::move(prefs), std::move(fake));
        eng->RegisterScene(kScene, BuildBoosterScene);
        eng->LoadScene(kScene);
        eng->Frame(kFrame);
    }

    /// A first start with `gems` to spend.
    void StartWithGems(int gems) {
        Boot([gems](engine::PlayerPrefs& p) { p.SetInt("TotalDiamonds", gems); });
    }

    /// Quits as the platform does, then starts again once `awaySeconds` of wall-clock time have passed.
    void Restart(double awaySeconds) {
        eng->SendQuit();
        wallNow = clock->Now().Plus(awaySeconds);
        eng.reset();
        Boot();
    }

    /// Ends the game and empties the store, for the next case of a table.
    void Wipe() {
        eng.reset();
        for (const auto& f : std::filesystem::directory_iterator(dir.path())) std::filesystem::remove_all(f);
    }

    /// Runs frames of `dt` for about `seconds`; the wall clock runs along.
    void Run(double seconds, float dt = kFrame) {
        const long frames = std::lround(seconds / dt);
        for (long i = 0; i < frames; ++i) Frame(dt);
    }
    void Frame(float dt = kFrame) {
        clock->Advance(dt);
        eng->Frame(dt);
    }

    BoosterManager& bm() { return *BoosterManager::Instance; }
    Managers::GameManager& gm() { return *Managers::GameManager::Instance; }
    engine::PlayerPrefs& prefs() { return eng->prefs(); }

    /// The active multipliers in map order.
    std::vector<int> Speeds() {
        std::vector<int> out;
        for (const auto& s : bm().activeBoosterStates()) out.push_back(s.speed);
        return out;
    }
    /// The entry of multiplier `speed`; fails the test when there is none.
    BoosterManager::BoosterState Entry(int speed) {
        for (const auto& s : bm().activeBoosterStates())
            if (s.speed == speed) return s;
        ADD_FAILURE() << "no x" << speed;
        return {0, 0, 0};
    }
    /// The countdown of multiplier `speed`.
    SpeedBoosterTimer& Timer(int speed) {
        for (auto& [key, entry] : bm().activeBoosters)
            if (key == speed && entry.timer) return *entry.timer;
        throw std::runtime_error("no countdown for x" + std::to_string(speed));
    }
    float StripY() { return bm().timerPanel->localPosition().y; }
    const std::string& TimerLabel() { return bm().timerText->text; }
    const std::string& MultiplierLabel() { return bm().multiplierBoosterText->text; }

    size_t ErrorLines() {
        size_t n = 0;
        for (const auto& line : engine::GetLog().Lines())
            if (line.level == engine::LogLevel::Error) ++n;
        return n;
    }

    testutil::TempDir dir{"boosters"};
    /// The wall clock at the next Boot: a winter night in UTC+01:00.
    engine::DateTime wallNow{1798761600LL * 1000000, 60};
    std::unique_ptr<engine::Engine> eng;
    engine::FakeClock* clock = nullptr;
};

}  // namespace booster_test
