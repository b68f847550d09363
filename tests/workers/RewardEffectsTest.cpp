// The reward effects: the particle manager's pools, the fly-in groups and their icons, the coin bursts.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "economy/DataManager.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "workers/CoinMovement.h"
#include "workers/CoinsMove.h"
#include "workers/ParticleManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr engine::Vec3 kLabel{230, 80, 0};

// This scene has no harbour or boats, so the hook that would bring one does nothing here. The rest
// of the game manager runs as usual.
class QuietGameManager : public Managers::GameManager {
  protected:
    void SpawnBoat() override {}
};

// Says how many of each effect the test scene gets. A test names only the fields it cares about
// and the others keep these defaults.
struct Pools {
    int coinGroups = 1;
    int gemGroups = 3;
    int bursts = 2;
    /// Icons per group, each at its own point.
    std::vector<engine::Vec3> icons{{540, 900, 0}, {600, 960, 0}};
};

class RewardEffects : public ::testing::Test {
  protected:
    std::unique_ptr<engine::Engine> eng;
    ParticleManager* manager = nullptr;

    void TearDown() override {
        eng.reset();
        EventManagerScript::OnMoneyUpdated.Clear();
    }

    void Load(const Pools& pools) {
        // Ends the old scene before the new one is built, since tests call this several times in
        // one body.
        eng.reset();
        eng = std::make_unique<engine::Engine>(engine::PlayerPrefs::InMemory(),
                                               std::make_unique<engine::FakeClock>());
        // The pools are captured by value because the builder is kept by the engine and runs
        // later, from LoadScene. It also sets the manager pointer, which is valid only until the
        // next Load.
        eng->RegisterScene("Effects", [this, pools](engine::Scene& s) {
            s.Create("DataManager").AddComponent<DataManager>();
            s.Create("GameManager").AddComponent<QuietGameManager>();
            engine::SceneObject& canvas = s.Create("Canvas");
            canvas.AddComponent<engine::Canvas>();
            s.Create("MoneyLabel", &canvas).SetPosition(kLabel);
            manager = &s.Create("ParticleManager").AddComponent<ParticleManager>();
            auto group = [&](const std::string& name) {
                engine::SceneObject& g = s.Create(name, &canvas);
                auto& movement = g.AddComponent<UI::CoinMovement>();
                // The group is given the label's name, not a pointer. Tests check that each icon
                // ends up holding the object itself.
                movement.destinationName = "MoneyLabel";
                for (size_t i = 0; i < pools.icons.size(); ++i) {
                    engine::SceneObject& icon = s.Create(name + ".icon" + std::to_string(i), &g);
                    icon.SetPosition(pools.icons[i]);
                    icon.AddComponent<engine::Image>();
                    movement.coins.push_back(&icon.AddComponent<UI::CoinsMove>());
                }
                // Built hidden, because switching a group on is what starts its flight.
                g.SetActive(false);
                return &g;
            };
            for (int i = 0; i < pools.coinGroups; ++i)
                manager->moveAbleCoins.push_back(group("coins" + std::to_string(i)));
            for (int i = 0; i < pools.gemGroups; ++i)
                manager->moveAbleGems.push_back(group("gems" + std::to_string(i)));
            for (int i = 0; i < pools.bursts; ++i) {
                engine::SceneObject& b = s.Create("burst" + std::to_string(i));
                auto& p = b.AddComponent<engine::ParticleSystem>();
                // With these two flags the active state is the whole control: switching the object
                // on plays the burst, and the end of the burst switches it off.
                p.playOnEnable = true;
                p.hideWhenDone = true;
                p.duration = 0.9f;
                b.SetActive(false);
                manager->coinsParticles.push_back(&b);
            }
        });
        eng->LoadScene("Effects");
        eng->Frame(kFrame);
    }

    void Run(double seconds) {
        // Follows the engine's own clock instead of counting frames. The small margin keeps
        // rounding from adding a frame when the time lands a hair short of the target.
        const double until = eng->time.time + seconds;
        while (eng->time.time + 1e-9 < until) eng->Frame(kFrame);
    }
    static std::vector<bool> Shown(const std::vector<engine::SceneObject*>& pool) {
        std::vector<bool> out;
        for (auto* o : pool) out.push_back(o->activeSelf());
        return out;
    }
    static UI::CoinsMove& Icon(engine::SceneObject* group, size_t i) {
        return *group->GetComponent<UI::CoinMovement>()->coins.at(i);
    }
};

TEST_F(RewardEffects, GemGrantsUseTheGemGroupsInTurn) {
    Load({});
    std::vector<int> used;
    for (int grant = 0; grant < 4; ++grant) {
        // Goes through the game manager rather than the pool, so the link from a gem grant to its
        // effect is tested too.
        Managers::GameManager::Instance->UpdateDiamonds(10);
        for (size_t g = 0; g < manager->moveAbleGems.size(); ++g) {
            if (!manager->moveAbleGems[g]->activeSelf()) continue;
            used.push_back(static_cast<int>(g));
            // Hidden again at once, so the next round finds only the group that its own grant has
            // shown.
            manager->moveAbleGems[g]->SetActive(false);
        }
    }
    EXPECT_EQ(used, (std::vector<int>{0, 1, 2, 0}));
    // The index names the group to be used next. Four grants over three groups leave it at 1.
    EXPECT_EQ(manager->gemsIndex, 1);
    EXPECT_EQ(manager->coinsIndex, 0) << "gems leave the coin pool alone";
}

TEST_F(RewardEffects, ShowCoinsParticleShowsTheFirstBurstsThenOneCoinFlyIn) {
    // A length of 3 is more than the two bursts there are and shows both. Zero and negative
    // lengths show none, yet the coin fly-in still starts in each case.
    const struct {
        int length;
        std::vector<bool> bursts;
    } cases[] = {
        {3, {true, true}}, {2, {true, true}}, {1, {true, false}}, {0, {false, false}}, {-2, {false, false}}};
    for (const auto& c : cases) {
        SCOPED_TRACE("length " + std::to_string(c.length));
        Load({.coinGroups = 2});
        manager->ShowCoinsParticle(c.length);
        EXPECT_EQ(Shown(manager->coinsParticles), c.bursts);
        EXPECT_EQ(Shown(manager->moveAbleCoins), (std::vector<bool>{true, false}));
        EXPECT_EQ(manager->coinsIndex, 1);
    }
}

// An empty pool cannot be authored, but a call on one must not index past its end.
TEST_F(RewardEffects, CallsOnEmptyPoolsDoNothing) {
    Load({.coinGroups = 0, .gemGroups = 0, .bursts = 0});
    manager->ShowMoveAbleCoins();
    manager->ShowMoveAbleGems();
    manager->ShowCoinsParticle(3);
    // A gem grant reaches the empty gem pool by the normal path and must be harmless there as
    // well.
    Managers::GameManager::Instance->UpdateDiamonds(5);
    // The turn does not advance when there is no group to show.
    EXPECT_EQ(manager->coinsIndex, 0);
    EXPECT_EQ(manager->gemsIndex, 0);
}

TEST_F(RewardEffects, IconsPopUpThenFlyAtRisingSpeedsAndHideOnArrival) {
    Load({.gemGroups = 1, .icons = {{540, 900, 0}, {560, 900, 0}, {580, 900, 0}, {600, 900, 0}}});
    engine::SceneObject* group = manager->moveAbleGems[0];
    manager->ShowMoveAbleGems();
    std::vector<float> speeds;
    for (size_t i = 0; i < 4; ++i) speeds.push_back(Icon(group, i).moveSpeed);
    // Each icon is 50 faster than the one before it, so icon 3 flies at 500 + 3 * 50 = 650.
    EXPECT_EQ(speeds, (std::vector<float>{500, 550, 600, 650}));
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(Icon(group, i).destination, eng->Find("MoneyLabel", true));
        EXPECT_FLOAT_EQ(Icon(group, i).object().localScale().x, 0.0f) << "popping up from nothing";
    }
    // The pop-up time may differ between icons, so this waits for the longest one and two frames
    // more.
    Run(UI::CoinsMove::kMaxPopSeconds + 2 * kFrame);
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(Icon(group, i).isMove) << "icon " << i;
        EXPECT_FLOAT_EQ(Icon(group, i).object().localScale().x, 1.0f);
    }
    // Flying straight at the label, each at its own speed: the last icon has the most ground covered.
    const engine::Vec3 first = Icon(group, 0).object().position();
    Run(0.5);
    const float covered = engine::Vec3::Distance(first, Icon(group, 0).object().position());
    // Half a second at 500 units a second is 250 units. The slack is the ground covered in one
    // frame, about 17 units.
    EXPECT_NEAR(covered, 500 * 0.5f, 500 * kFrame + 1e-2f);
    Run(2.0);  // about 900 units to go at 500 a second or more
    for (size_t i = 0; i < 4; ++i)
        EXPECT_FALSE(Icon(group, i).object().activeSelf()) << "arrived, icon " << i;
    // The icons hide one by one on arrival, but their group stays on until its own time runs out.
    EXPECT_TRUE(group->activeSelf());
    Run(0.5);
    EXPECT_FALSE(group->activeSelf()) << "the group hides itself 3 s after it was shown";
}

TEST_F(RewardEffects, AGroupHiddenMidFlightStartsAgainFromWhereItsIconsStood) {
    // Far enough from the label that the flight outlasts the group's three seconds.
    Load({.coinGroups = 1, .icons = {{540, 1900, 0}}});
    engine::SceneObject* group = manager->moveAbleCoins[0];
    manager->ShowMoveAbleCoins();
    Run(1.0);
    const engine::Vec3 midFlight = Icon(group, 0).object().position();
    manager->ShowMoveAbleCoins();  // still shown: plays on, nothing restarts
    eng->Frame(kFrame);
    // The label lies at y = 80, so a falling y means the icon is still on its way. A restart would
    // have put it back at 1900.
    EXPECT_LT(Icon(group, 0).object().position().y, midFlight.y);
    // Together with the second before, this passes the group's 3 s while the icon is still in the
    // air.
    Run(2.1);
    ASSERT_FALSE(group->activeSelf());
    EXPECT_TRUE(Icon(group, 0).object().activeSelf()) << "hidden with its group, not arrived";
    // The pool has a single group, so its turn comes round to the same one each time.
    manager->ShowMoveAbleCoins();
    // The icon returns to its authored place, not to where it was when the group was hidden.
    // Otherwise each cut-off flight would start nearer to the label than the last.
    EXPECT_FLOAT_EQ(Icon(group, 0).object().position().y, 1900.0f);
    EXPECT_FALSE(Icon(group, 0).isMove) << "it pops up again before it flies";
}

TEST_F(RewardEffects, ABurstPlaysWhenShownAndHidesWhenDoneReadyToPlayAgain) {
    Load({});
    auto* burst = manager->coinsParticles[0]->GetComponent<engine::ParticleSystem>();
    // Showing the burst is enough to start it; the test never calls play itself.
    manager->ShowCoinsParticle(1);
    EXPECT_TRUE(burst->playing);
    EXPECT_EQ(burst->plays, 1);
    manager->ShowCoinsParticle(1);  // still playing: showing it again changes nothing
    EXPECT_EQ(burst->plays, 1);
    // The burst lasts 0.9 s, and one more frame lets it notice the end and hide itself.
    Run(0.9 + kFrame);
    EXPECT_FALSE(burst->playing);
    EXPECT_FALSE(burst->object().activeSelf());
    // Now that the burst is hidden, showing it is a real change again and counts as a second play.
    manager->ShowCoinsParticle(1);
    EXPECT_EQ(burst->plays, 2);
}

}  // namespace
