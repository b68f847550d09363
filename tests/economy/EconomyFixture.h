// A headless engine with an economy scene, for the economy tests.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "economy/DataManager.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "engine/Engine.h"

namespace economy_test {

// Counts boat requests instead of reaching a work-site owner.
class CountingGameManager : public Managers::GameManager {
  public:
    static inline int boatsRequested = 0;

  protected:
    void SpawnBoat() override { ++boatsRequested; }
};

inline constexpr const char* kSceneName = "EconomyTest";
inline constexpr float kFrame = 1.0f / 30.0f;

// Loads a scene with the saved state and an economy manager into `eng`; `configure` plays the scene's
// settings.
inline Managers::GameManager& StartEconomy(engine::Engine& eng,
                                           std::function<void(Managers::GameManager&)> configure = {}) {
    eng.RegisterScene(kSceneName, [configure](engine::Scene& s) {
        s.Create("DataManager").AddComponent<DataManager>();
        auto& gm = s.Create("GameManager").AddComponent<CountingGameManager>();
        if (configure) configure(gm);
    });
    eng.LoadScene(kSceneName);
    auto* gm = Managers::GameManager::Instance.get();
    EXPECT_NE(gm, nullptr);
    return *gm;
}

class EconomyFixture : public ::testing::Test {
  protected:
    engine::Engine eng{engine::PlayerPrefs::InMemory(), std::make_unique<engine::FakeClock>()};

    void SetUp() override {
        CountingGameManager::boatsRequested = 0;
        engine::GetLog().Clear();
    }
    void TearDown() override { EventManagerScript::OnMoneyUpdated.Clear(); }

    engine::PlayerPrefs& prefs() { return eng.prefs(); }

    Managers::GameManager& Start(std::function<void(Managers::GameManager&)> configure = {}) {
        return StartEconomy(eng, std::move(configure));
    }

    // Marks the store as holding a saved economy, so the next start restores it.
    void MarkResumed() { prefs().SetInt("IsFirstTimeStart", 1); }

    void RunFor(float seconds) {
        const int frames = static_cast<int>(std::lround(seconds / kFrame));
        for (int i = 0; i < frames; ++i) eng.Frame(kFrame);
    }
};

inline double Full(const Money& m) {
    return m.ToDouble();
}

}  // namespace economy_test
