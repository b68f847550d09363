// The camera rig, the tap, the reward effects and the sounds as the gameplay scene builds them from its
// content, driven through the game's own paths (gem grants, the level-up panel, the upgrade buttons).
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "economy/Money.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "workers/CameraTouchScript.h"
#include "workers/CoinMovement.h"
#include "workers/CoinsMove.h"
#include "workers/GameSounds.h"
#include "workers/ParticleManager.h"
#include "workers/TapEffects.h"
#include "workers/WorkerManager.h"

namespace {

// One simulated frame of a thirtieth of a second. The waits below are turned into counts of these
// steps, so a wait of 1.4 s is 42 frames.
constexpr float kFrame = 1.0f / 30.0f;
// Straight ahead from where the camera starts: the island's ground in front of the harbour.
constexpr engine::Vec2 kIsland{540, 960};

using Sound = GameSounds::Sound;

// Runs the real gameplay scene on an in-memory store and a fake clock, so no test touches a saved
// game or waits in real time. The members are public because the case tables hold lambdas that get
// a GamePlayEffects& and call them from inside derived test classes, where protected access
// through a base reference would not compile.
class GamePlayEffects : public ::testing::Test {
  public:
    std::unique_ptr<engine::Engine> eng;

    // The engine goes first, and then the static event is emptied. The event outlives the engine,
    // so handlers left in it would carry over into the next test.
    void TearDown() override {
        eng.reset();
        EventManagerScript::OnMoneyUpdated.Clear();
    }
    // Drops the running engine before building the next one, so two never exist side by side, and
    // tests can call this once per case in a loop. The one frame at the end means tests look at a
    // scene that has already been stepped.
    void Start(std::unique_ptr<engine::PlayerPrefs> prefs = engine::PlayerPrefs::InMemory()) {
        eng.reset();
        eng = std::make_unique<engine::Engine>(std::move(prefs), std::make_unique<engine::FakeClock>());
        scenes::RegisterAll(*eng);
        eng->LoadScene(scenes::kGamePlay);
        Frame();
    }
    // The touches given here replace those of the frame before. A call without arguments therefore
    // means that no finger is down, and a touch has to be passed again in each frame it should
    // last.
    void Frame(std::vector<engine::Touch> touches = {}) {
        eng->input.SetTouches(std::move(touches));
        eng->Frame(kFrame);
    }
    // Rounds to the nearest whole number of frames. The float step is not exactly a thirtieth, so
    // plain truncation could drop the last frame: 1.4 s must give 42, not 41.
    void Run(double seconds) {
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) Frame();
    }
    // A tap takes two frames, one that begins the touch and one that ends it, with the same finger
    // id and the same point.
    void Tap(engine::Vec2 at) {
        Frame({{0, at, {}, engine::TouchPhase::Began}});
        Frame({{0, at, {}, engine::TouchPhase::Ended}});
    }
    // Throws instead of returning null, so a wrong name fails the test with that name in the
    // message rather than crashing on a null reference.
    engine::SceneObject& Obj(const std::string& name) {
        engine::SceneObject* o = eng->Find(name, true);
        if (!o) throw std::runtime_error("no object named " + name);
        return *o;
    }
    bool Press(const std::string& name) { return engine::ui::Press(*eng, name); }
    ParticleManager& effects() { return *ParticleManager::Instance; }
    Managers::GameManager& gm() { return *Managers::GameManager::Instance; }
    GameSounds& sounds() { return *GameSounds::Instance; }
    int Plays(Sound s) { return sounds().Source(s)->plays; }
    // Gives one flag per pool entry, in pool order. Comparing the whole list checks which entries
    // are on and also that no other one is.
    static std::vector<bool> Shown(const std::vector<engine::SceneObject*>& pool) {
        std::vector<bool> out;
        for (auto* o : pool) out.push_back(o->activeSelf());
        return out;
    }
};

// A store whose level bar was saved full, so the level button shows at the first frame.
std::unique_ptr<engine::PlayerPrefs> LevelReady(int gems) {
    auto prefs = engine::PlayerPrefs::InMemory();
    // The store is filled before the engine exists, because the scene is loaded inside Start and
    // the values have to be there by then.
    prefs->SetFloat("LevelFillBarProgress", 1.0f);
    prefs->SetInt("TotalDiamonds", gems);
    return prefs;
}

TEST_F(GamePlayEffects, EveryFlyInFliesToItsLabelAndArrivesThere) {
    Start();
    // The coin and gem pools go through the same steps and differ only in the label that their
    // icons must reach.
    const struct {
        std::vector<engine::SceneObject*>* pool;
        const char* label;
    } pools[] = {{&effects().moveAbleCoins, "TotalMoneyText"}, {&effects().moveAbleGems, "TotalGemsText"}};
    for (const auto& p : pools) {
        SCOPED_TRACE(p.label);
        ASSERT_FALSE(p.pool->empty());
        const engine::Vec3 label = Obj(p.label).position();
        for (engine::SceneObject* group : *p.pool) {
            // The groups are switched on directly instead of through the manager, so the whole
            // pool flies at once rather than one group per call.
            group->SetActive(true);
            auto* movement = group->GetComponent<UI::CoinMovement>();
            ASSERT_FALSE(movement->coins.empty());
            // Compares object identity, not just position: each icon must have found the very
            // label object that the scene shows.
            for (UI::CoinsMove* icon : movement->coins) EXPECT_EQ(icon->destination, &Obj(p.label));
        }
        // The last place each icon was seen before it hid is the label.
        std::vector<UI::CoinsMove*> icons;
        for (engine::SceneObject* group : *p.pool)
            for (UI::CoinsMove* icon : group->GetComponent<UI::CoinMovement>()->coins) icons.push_back(icon);
        std::vector<engine::Vec3> last(icons.size());
        // Ninety frames are 3 s. Positions are read before the frame is stepped, so the value kept
        // for an icon is from just before the step that hid it. That is why the check below allows
        // 40 units: at 500 units a second one step covers about 17.
        for (int f = 0; f < 90; ++f) {
            for (size_t i = 0; i < icons.size(); ++i)
                if (icons[i]->object().activeInHierarchy()) last[i] = icons[i]->object().position();
            Frame();
        }
        for (const engine::Vec3& at : last) EXPECT_LT(engine::Vec3::Distance(at, label), 40.0f);
    }
}

TEST_F(GamePlayEffects, ATapOnTheIslandBurstsOnItsGround) {
    Start();
    Run(1);
    Tap(kIsland);
    engine::SceneObject& burst = Obj("tapBurst");
    EXPECT_TRUE(burst.activeSelf());
    EXPECT_TRUE(burst.GetComponent<engine::ParticleSystem>()->playing);
    // The height shows that the screen point was turned into a place on the ground, not just that
    // the burst was switched on somewhere.
    EXPECT_NEAR(burst.position().y, 0.5f, 0.05f) << "on the grass";
    EXPECT_TRUE(gm().isTap);
    // Taps on the top bar are the interface's.
    burst.SetActive(false);
    // The burst was switched off by hand just before, so it can be on afterwards only if this
    // second tap showed it.
    Tap({540, 60});
    EXPECT_FALSE(burst.activeSelf());
}

TEST_F(GamePlayEffects, TheLevelUpBonusPlaysItsCoinBurstsAndOneCoinFlyIn) {
    // Closing the panel shows one burst and the gems button shows two. Both start a single coin
    // fly-in, so only the burst column differs.
    const struct {
        const char* button;
        std::vector<bool> bursts;
    } cases[] = {{"LevelUpCloseButton", {true, false, false}}, {"LevelUpGemsButton", {true, true, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        // A fresh scene per case puts the pools back to hidden and their turn back to the first
        // group. Without it the flags of the second case would include what the first one left on.
        Start(LevelReady(20));
        ASSERT_TRUE(Press("LevelButton"));
        Run(1.4);
        ASSERT_TRUE(Press(c.button));
        // No frame runs between the press and these checks, so the effects have to be shown by the
        // press itself.
        EXPECT_EQ(Shown(effects().coinsParticles), c.bursts);
        EXPECT_EQ(Shown(effects().moveAbleCoins), (std::vector<bool>{true, false, false, false}));
    }
}

TEST_F(GamePlayEffects, TheCameraRigStartsOnItsTargetAndEasesToItsHeight) {
    Start();
    auto* control = eng->FindObjectOfType<Utilities::CameraTouchScript>();
    ASSERT_NE(control, nullptr);
    ASSERT_NE(control->camRotator, nullptr);
    // The script sits on the camera object, and that object hangs under the rotator. Moving the
    // rotator therefore carries the camera along.
    EXPECT_EQ(control->object().parent(), control->camRotator);
    Run(2);
    // After 60 frames the easing must have closed the gap to within a thousandth of a unit.
    EXPECT_NEAR(control->camRotator->position().y, control->currentValue, 1e-3f);
    EXPECT_EQ(engine::Camera::Main(*eng), control->object().GetComponent<engine::Camera>());
}

// Each kind of event plays its own sound once; the first frames play none.
TEST_F(GamePlayEffects, EachEventPlaysItsSound) {
    const struct {
        const char* name;
        // A null entry means a plain empty store. The others are functions, not ready stores,
        // because a store is moved into the engine and could not be handed out from a const table.
        std::function<std::unique_ptr<engine::PlayerPrefs>()> prefs;
        std::function<void(GamePlayEffects&)> act;
        Sound sound;
    } cases[] = {
        {"a purchase", nullptr,
         [](GamePlayEffects& t) {
             // The balance is set directly, which announces nothing, so the event is raised by
             // hand before the button is pressed.
             t.gm().totalMoney = Money(1e9);
             EventManagerScript::MoneyUpdateCalled();
             ASSERT_TRUE(t.Press("EmployeeEarningButton"));
         },
         Sound::Purchase},
        {"a gem gain", nullptr, [](GamePlayEffects& t) { t.gm().UpdateDiamonds(10); }, Sound::Gem},
        {"a gem purchase", [] { return LevelReady(20); },
         [](GamePlayEffects& t) {
             ASSERT_TRUE(t.Press("LevelButton"));
             t.Run(1.4);
             ASSERT_TRUE(t.Press("LevelUpGemsButton"));
         },
         Sound::Purchase},
        {"a panel opening", nullptr, [](GamePlayEffects& t) { ASSERT_TRUE(t.Press("SettingsButton")); },
         Sound::Panel},
        {"a level-up", [] { return LevelReady(0); },
         [](GamePlayEffects& t) {
             ASSERT_TRUE(t.Press("LevelButton"));
             t.Run(1.4);
             ASSERT_TRUE(t.Press("LevelUpCloseButton"));
         },
         Sound::LevelUp},
        {"a tap", nullptr, [](GamePlayEffects& t) { t.Tap(kIsland); }, Sound::Tap},
        {"a paid block", nullptr,
         [](GamePlayEffects& t) {
             // Waits at most 1800 frames, which is one minute of game time, and stops at the first
             // painted block. Stopping there matters because a second block would add a second
             // play.
             for (int f = 0; f < 60 * 30 && WorkerManager::Instance->blocksPainted() == 0; ++f) t.Frame();
             ASSERT_EQ(WorkerManager::Instance->blocksPainted(), 1);
         },
         Sound::Block},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start(c.prefs ? c.prefs() : engine::PlayerPrefs::InMemory());
        Run(0.5);
        // Every sound must still be silent after the scene has started and run for half a second.
        // This catches a start that treats loaded values, such as the saved 20 gems, as a fresh
        // gain.
        for (size_t s = 0; s < GameSounds::kSoundCount; ++s)
            EXPECT_EQ(sounds().effects[s]->plays, 0) << "sound " << s << " before anything happened";
        // The loop above does not stop the test when it fails, so the count is taken again and the
        // check below stays a difference of one.
        const int before = Plays(c.sound);
        c.act(*this);
        // One more frame lets a sound that is played in the frame after the event be counted as
        // well.
        Frame();
        EXPECT_EQ(Plays(c.sound), before + 1);
        EXPECT_TRUE(sounds().music->playing);
    }
}

TEST_F(GamePlayEffects, TheSettingsMuteSoundAndMusicAtOnce) {
    auto prefs = engine::PlayerPrefs::InMemory();
    // Only the sound setting is stored. The music setting is left out, and the checks below expect
    // it to be on in that case.
    prefs->SetInt("IsSoundOn", 0);
    Start(std::move(prefs));
    EXPECT_TRUE(sounds().Source(Sound::Purchase)->mute);
    EXPECT_FALSE(sounds().music->mute);

    ASSERT_TRUE(Press("SettingsButton"));
    Frame();  // the panel sets its toggles from the settings as it starts
    // An assertion that fails in here leaves only the lambda, not the test. The lambda must return
    // void for the assertions to compile.
    auto toggle = [this](const char* name) {
        auto* t = Obj(name).GetComponent<engine::Toggle>();
        ASSERT_NE(t, nullptr);
        ASSERT_TRUE(t->Press());
    };
    // The presses go in opposite directions: sound was stored as off and is switched on, music was
    // on and is switched off.
    toggle("SoundToggle");
    toggle("MusicToggle");
    Frame();
    for (engine::AudioSource* s : sounds().effects) EXPECT_FALSE(s->mute);
    EXPECT_TRUE(sounds().music->mute) << "the next frame already obeys the toggle";
    EXPECT_TRUE(sounds().music->playing) << "muted, not stopped: it sounds again when switched back on";
}

}  // namespace
