// A headless economy with the rewarded-video buttons, the earning doubler and the free-gems button, on a
// store in a temporary folder so that a test can quit, or be killed, and start again with the wall clock
// moved on.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "boosters/FreeGemsTimer.h"
#include "boosters/PermanentEarningBonus.h"
#include "boosters/PermanentEarningTimer.h"
#include "boosters/RewardButton.h"
#include "economy/DataManager.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "services/AnalyticEvents.h"
#include "services/Platform.h"
#include "services/Preferences.h"
#include "tests/common/TempDir.h"

namespace rewards_test {

/// 40 frames a second: a countdown subtracts each frame's time rounded to the millisecond, and 25 ms is
/// whole, so that the countdowns here keep step with game time and the wall clock (at 30 frames a second
/// every frame takes 33 ms off, and a minute lasts 60.6 s).
inline constexpr float kFrame = 0.025f;
inline constexpr const char* kScene = "RewardsTest";

inline engine::Button& AddButton(engine::Scene& s, const char* name, engine::SceneObject& parent) {
    return s.Create(name, &parent).AddComponent<engine::Button>();
}

/// A rewarded-video button of `type` named `name`.
inline Ads_Integration::RewardButton& AddVideo(engine::Scene& s, const char* name,
                                               engine::SceneObject& parent,
                                               Ads_Integration::RewardType type) {
    engine::Button& button = AddButton(s, name, parent);
    auto& video = button.object().AddComponent<Ads_Integration::RewardButton>();
    video.myRewardType = type;
    video.myButton = &button;
    return video;
}

inline engine::Text& AddText(engine::Scene& s, const char* name, engine::SceneObject& parent) {
    return s.Create(name, &parent).AddComponent<engine::Text>();
}

inline void BuildRewardsScene(engine::Scene& s) {
    using Ads_Integration::RewardType;
    s.Create("DataManager").AddComponent<DataManager>();
    s.Create("GameManager").AddComponent<Managers::GameManager>();
    s.Create("EventManager").AddComponent<EventManagerScript>();
    s.Create("Analytics").AddComponent<AnalyticEvents>();

    engine::SceneObject& hud = s.Create("Hud");
    hud.AddComponent<engine::Canvas>();
    // The doubler: its offer button starts hidden and comes when a video is ready; the badge and its
    // countdown start hidden too.
    Ads_Integration::RewardButton& doublerVideo =
        AddVideo(s, "DoublerButton", hud, RewardType::PermanentEarning);
    doublerVideo.object().SetActive(false);
    engine::Text& doublerLabel = AddText(s, "DoublerLabel", doublerVideo.object());
    engine::SceneObject& anchor = s.Create("BadgeAnchor", &hud);
    engine::SceneObject& badge = s.Create("Badge", &anchor);
    badge.SetActive(false);
    engine::SceneObject& countdownObject = s.Create("Countdown", &badge);
    countdownObject.SetActive(false);
    auto& countdown = countdownObject.AddComponent<PermanentEarningTimer>();
    countdown.timerText = &AddText(s, "CountdownText", countdownObject);
    auto& doubler = s.Create("Doubler").AddComponent<PermanentEarningBonus>();
    doubler.timer = &countdown;
    doubler.permanentBoosterTimer = &doublerLabel;
    doubler.permanentEarningButton = doublerVideo.myButton;
    doubler.permanentEarningTimerImage = &badge;

    AddVideo(s, "GemsVideo", hud, RewardType::FreeGems);
    AddVideo(s, "VipVideo", hud, RewardType::VipBonus);
    AddVideo(s, "LevelUpVideo", hud, RewardType::LevelUpX5Bonus);

    // The free-gems button, in a shop that starts closed.
    engine::SceneObject& shop = s.Create("Shop", &hud);
    shop.SetActive(false);
    engine::Button& claim = AddButton(s, "FreeGemsButton", shop);
    auto& freeGems = claim.object().AddComponent<FreeGemsTimer>();
    freeGems.rewardButton = &claim;
    freeGems.freeText = &AddText(s, "FreeText", claim.object());
    freeGems.gemsTimer = &AddText(s, "GemsTimerText", claim.object());
    freeGems.gemsTimer->object().SetActive(false);
    FreeGemsTimer* fg = &freeGems;
    claim.AddListener([fg] { fg->ButtonClick(); });
}

class RewardsFixture : public testing::Test {
  protected:
    void SetUp() override { engine::GetLog().Clear(); }
    void TearDown() override {
        eng.reset();
        EventManagerScript::OnMoneyUpdated.Clear();
    }

    /// Starts on the store in the test's folder with the wall clock at `wallNow`, after `seed` has written
    /// to the store, and runs the first frame.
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
        eng->RegisterScene(kScene, [this](engine::Scene& s) {
            BuildRewardsScene(s);
            if (extra) extra(s);
        });
        eng->LoadScene(kScene);
        Frame();
    }

    /// Quits as the platform does, then starts again once `awaySeconds` of wall-clock time have passed.
    void Restart(double awaySeconds) {
        eng->SendQuit();
        wallNow = clock->Now().Plus(awaySeconds);
        eng.reset();
        Boot();
    }
    /// What the file holds now: all that a process killed at this moment would leave behind.
    std::unique_ptr<engine::PlayerPrefs> OnDisk() {
        return engine::PlayerPrefs::Open(dir.path(), engine::PlayerPrefs::Backup::Skip);
    }

    /// Runs frames for about `seconds`; the wall clock runs along.
    void Run(double seconds) {
        for (long i = std::lround(seconds / kFrame); i > 0; --i) Frame();
    }
    void Frame() {
        clock->Advance(kFrame);
        eng->Frame(kFrame);
    }

    engine::SceneObject& Obj(const std::string& name) {
        engine::SceneObject* o = eng->Find(name, true);
        if (!o) throw std::runtime_error("no object " + name);
        return *o;
    }
    bool Shown(const std::string& name) { return Obj(name).activeInHierarchy(); }
    Ads_Integration::RewardButton& Video(const std::string& name) {
        return *Obj(name).GetComponent<Ads_Integration::RewardButton>();
    }
    Managers::GameManager& gm() { return *Managers::GameManager::Instance; }
    PermanentEarningBonus& doubler() { return *PermanentEarningBonus::Instance; }
    PermanentEarningTimer& countdown() { return *Obj("Countdown").GetComponent<PermanentEarningTimer>(); }
    FreeGemsTimer& freeGems() { return *Obj("FreeGemsButton").GetComponent<FreeGemsTimer>(); }
    int Step() { return Preferences::Instance().Booster_permanent_state(); }

    /// The placements of the "ad_rewarded_shown" events so far.
    std::vector<std::string> RewardEvents() {
        std::vector<std::string> out;
        for (const auto& e : dynamic_cast<RecordingAppEvents&>(*Platform::Of(*eng).appEvents).events)
            if (e.name == "ad_rewarded_shown" && e.parameters)
                out.push_back(std::get<std::string>(e.parameters->at("placement")));
        return out;
    }

    size_t ErrorLines() {
        size_t n = 0;
        for (const auto& line : engine::GetLog().Lines())
            if (line.level == engine::LogLevel::Error) ++n;
        return n;
    }

    /// Builds more into the scene after the common part, when set.
    std::function<void(engine::Scene&)> extra;
    testutil::TempDir dir{"rewards"};
    /// The wall clock at the next Boot: a winter night in UTC+01:00.
    engine::DateTime wallNow{1798761600LL * 1000000, 60};
    std::unique_ptr<engine::Engine> eng;
    engine::FakeClock* clock = nullptr;
};

}  // namespace rewards_test
