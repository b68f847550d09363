// Drives the real gameplay scene headless: a player's presses by object name and fixed frame steps.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "economy/HudScript.h"
#include "economy/LevelUpPanel.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"

namespace uitest {

/// The game's own frame time at 30 frames per second.
inline constexpr float kFrame = 1.0f / 30.0f;

class GamePlayFixture : public testing::Test {
  protected:
    void TearDown() override { eng.reset(); }

    /// Starts the game on `prefs` (a fresh in-memory store when none is given).
    void Start(std::unique_ptr<engine::PlayerPrefs> prefs = nullptr) {
        Load(std::move(prefs));
        eng->Frame(kFrame);
    }

    /// Loads the gameplay scene on `prefs` without running a frame: every component is created, none has
    /// started.
    void Load(std::unique_ptr<engine::PlayerPrefs> prefs = nullptr) {
        if (!prefs) prefs = engine::PlayerPrefs::InMemory();
        eng.reset();  // a game still running would keep the singletons' slots
        eng = std::make_unique<engine::Engine>(std::move(prefs), std::make_unique<engine::FakeClock>());
        scenes::RegisterAll(*eng);
        eng->LoadScene(scenes::kGamePlay);
    }

    /// Runs whole frames for about `seconds` of game time.
    void Run(double seconds) {
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) eng->Frame(kFrame);
    }

    Managers::GameManager& gm() { return *Managers::GameManager::Instance; }
    GamePlayGui& gui() { return *GamePlayGui::Instance; }
    HudScript& hud() { return *eng->FindObjectOfType<HudScript>(true); }

    engine::SceneObject& Obj(const std::string& name) {
        engine::SceneObject* o = eng->Find(name, true);
        if (!o) throw std::runtime_error("no object named " + name);
        return *o;
    }
    bool Shown(const std::string& name) { return Obj(name).activeInHierarchy(); }
    const std::string& Label(const std::string& name) { return Obj(name).GetComponent<engine::Text>()->text; }
    bool Press(const std::string& name) { return engine::ui::Press(*eng, name); }
    bool Interactable(const std::string& name) {
        return Obj(name).GetComponent<engine::Button>()->interactable;
    }

    /// Sets the money total and raises the money-updated event, as any earning does.
    void SetMoney(const Money& money) {
        gm().totalMoney = money;
        EventManagerScript::MoneyUpdateCalled();
    }

    std::unique_ptr<engine::Engine> eng;
};

/// A store whose level bar was saved full, so the level button shows at the first frame.
inline std::unique_ptr<engine::PlayerPrefs> LevelReadyPrefs(int gems, int level = 0) {
    auto prefs = engine::PlayerPrefs::InMemory();
    prefs->SetFloat("LevelFillBarProgress", 1.0f);
    prefs->SetInt("TotalDiamonds", gems);
    prefs->SetInt("CurrentLevel", level);
    return prefs;
}

}  // namespace uitest
