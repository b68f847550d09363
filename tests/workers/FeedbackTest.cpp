// What the player sees of the game going on, in the gameplay scene as its content builds it: the amount a
// paid block rises with, the reward effects of every collected reward, the glow on affordable upgrades and
// the hint before the first paid block.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "boosters/BoosterManager.h"
#include "boosters/RewardButton.h"
#include "economy/EventManagerScript.h"
#include "economy/GameManager.h"
#include "economy/Money.h"
#include "economy/UpgradeGlow.h"
#include "engine/Engine.h"
#include "engine/Render.h"
#include "engine/Ui.h"
#include "scenes/GameScenes.h"
#include "scenes/RewardsData.h"
#include "tests/common/TempDir.h"
#include "workers/FirstBlockHint.h"
#include "workers/PaidAmount.h"
#include "workers/ParticleManager.h"
#include "workers/WorkerManager.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
// Long enough for the first worker to land, walk in and paint its first block.
constexpr int kFramesToFirstBlock = 60 * 30;

// Plays the gameplay scene on a fake clock, one hand-made frame at a time. Start must come before
// the other helpers, and each Start replaces the world, so references taken from an earlier one
// must not be used again. The members are public because the case tables' lambdas reach them
// through a Feedback&, which protected access would not allow from a test class.
class Feedback : public ::testing::Test {
  public:
    std::unique_ptr<engine::Engine> eng;

    // The money event is static and outlives the engine. Clearing it keeps the next test's updates
    // from reaching listeners of this world.
    void TearDown() override {
        eng.reset();
        EventManagerScript::OnMoneyUpdated.Clear();
    }
    void Start(std::unique_ptr<engine::PlayerPrefs> prefs = engine::PlayerPrefs::InMemory()) {
        // Drops the old world before the new one is built. The assignment alone would destroy it
        // afterwards, with two worlds alive at once behind the same static Instance pointers.
        eng.reset();
        eng = std::make_unique<engine::Engine>(std::move(prefs), std::make_unique<engine::FakeClock>());
        scenes::RegisterAll(*eng);
        eng->LoadScene(scenes::kGamePlay);
        Frame();
    }
    /// One frame as the window runs it: the game step, then what a drawn picture needs.
    void Frame() {
        eng->Frame(kFrame);
        eng->PrepareDraw();
    }
    void Run(double seconds) {
        // Rounded, not cut off: kFrame as a float is slightly more than 1/30, so 1.4 / kFrame is
        // just under 42 and truncation would lose a frame.
        const long frames = std::lround(seconds / kFrame);
        for (long i = 0; i < frames; ++i) Frame();
    }
    // Stops on the very frame the first block is painted, so callers can measure from there. The
    // limit is 1800 frames, or 60 seconds; the assertion catches both running out of time and two
    // blocks in one frame.
    void RunToFirstBlock() {
        for (int f = 0; f < kFramesToFirstBlock && island().blocksPainted() == 0; ++f) Frame();
        ASSERT_EQ(island().blocksPainted(), 1);
    }
    engine::SceneObject& Obj(const std::string& name) {
        engine::SceneObject* o = eng->Find(name, true);
        // Throwing makes a wrong name fail the test with that name in the message, where a null
        // could not be returned as a reference.
        if (!o) throw std::runtime_error("no object named " + name);
        return *o;
    }
    bool Press(const std::string& name) { return engine::ui::Press(*eng, name); }
    Managers::GameManager& gm() { return *Managers::GameManager::Instance; }
    WorkerManager& island() { return *WorkerManager::Instance; }
    PaidAmount& amounts() { return *PaidAmount::Instance; }
    ParticleManager& effects() { return *ParticleManager::Instance; }
    UI::FirstBlockHint& hint() { return *eng->FindObjectOfType<UI::FirstBlockHint>(); }
    /// The labels showing an amount now.
    std::vector<size_t> Live() {
        // The indices serve for both rises() and labels. They come in pool order, not by age.
        std::vector<size_t> out;
        for (size_t i = 0; i < amounts().rises().size(); ++i)
            if (amounts().rises()[i].live) out.push_back(i);
        return out;
    }
};

// The show of the first paid block, frame by frame from the block, measured on screen against the point
// the block itself projects to (the camera still eases in at the start).
TEST_F(Feedback, APaidBlockShowsItsAmountRisingFromTheBlockFadingAndGone) {
    // What the first block pays, as the money total shows money; the earning doubler doubles it.
    const struct {
        float earningFactor;
        const char* text;
    } cases[] = {{1.0f, "+500"}, {2.0f, "+1.0K"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        Start();
        // Set after Start, which makes a new manager, and before the block is paid: 500 * 2 =
        // 1000, shown as "+1.0K".
        gm().permanentEarningFactor = c.earningFactor;
        RunToFirstBlock();
        ASSERT_EQ(Live().size(), 1u);
        EXPECT_EQ(amounts().labels[Live()[0]]->text, c.text);
        EXPECT_DOUBLE_EQ(gm().totalMoney.ToDouble(), 500.0 * c.earningFactor)
            << "the figure is what was paid";
    }
    // From here on the test follows the show left by the last case, still on the frame of its
    // payment.
    const size_t i = Live()[0];
    engine::Text& label = *amounts().labels[i];
    EXPECT_TRUE(label.object().activeInHierarchy());

    const engine::Camera& camera = *engine::Camera::Main(*eng);
    const engine::Vec3 block = amounts().rises()[i].anchor;
    // The label starts on the block: the ray through it passes the block.
    {
        const engine::Vec3 at = label.object().position();
        const engine::Ray ray = engine::physics::ScreenPointToRay(camera, {at.x, at.y});
        const engine::Vec3 toBlock = block - ray.origin;
        // The distance along the ray to the point nearest the block; the direction must have
        // length 1 for this. The allowed miss grows with it: 2 units for a block 40 away. A block
        // behind the camera gives a negative limit and fails.
        const float along = engine::Vec3::Dot(toBlock, ray.direction);
        const float off = engine::Vec3::Distance(ray.origin + ray.direction * along, block);
        EXPECT_LT(off, 0.05f * along) << "the label starts where the block is seen";
    }

    std::vector<float> rises, opacities;
    // Opacity is taken relative to the label's alpha at the start, so 1 means fully shown whatever
    // alpha the scene gave it.
    const float authored = label.color.a;
    // The cap of 200 frames turns a show that never ends into a failed length check below instead
    // of an endless loop.
    while (amounts().rises()[i].live && rises.size() < 200) {
        const std::optional<engine::Vec2> seen = engine::physics::WorldToScreenPoint(camera, block);
        ASSERT_TRUE(seen);
        // Screen y grows downwards, so a label above the block gives a positive rise. The block is
        // projected again each frame, which takes the camera's own movement out of the figure.
        rises.push_back(seen->y - label.object().position().y);
        opacities.push_back(label.color.a / authored);
        Frame();
    }
    const double frames = PaidAmount::kSeconds / kFrame;
    EXPECT_NEAR(static_cast<double>(rises.size()), frames, 2.0) << "the show lasts its time";
    for (size_t f = 1; f < rises.size(); ++f) {
        EXPECT_GE(rises[f], rises[f - 1] - 1e-3f) << "frame " << f << ": it only rises";
        EXPECT_LE(opacities[f], opacities[f - 1] + 1e-6f) << "frame " << f << ": it only fades";
    }
    // The last sample is from the last live frame, just before the full rise is reached, hence the
    // 5 % of slack.
    EXPECT_NEAR(rises.back(), PaidAmount::kRise, PaidAmount::kRise * 0.05f);
    EXPECT_FLOAT_EQ(opacities[rises.size() / 3], 1.0f) << "fully shown early on";
    EXPECT_LT(opacities.back(), 0.1f) << "all but gone at the end";
    EXPECT_FALSE(label.object().activeSelf()) << "hidden once its time is up";
}

TEST_F(Feedback, AmountsReadAsMoneyAndABurstReusesTheOldestLabel) {
    Start();
    const struct {
        Money amount;
        const char* text;
    } cases[] = {
        {Money(520), "+520"}, {Money(1.5, MoneyPrefix::K), "+1.5K"}, {Money(2.0, MoneyPrefix::M), "+2.0M"}};
    // The manager's object takes the place of a painted block, as this test looks at texts and
    // label reuse, not at positions.
    const engine::SceneObject& block = Obj("GameManager");
    for (const auto& c : cases) {
        amounts().Show(c.amount, block);
        // No frame passes between the calls, so no label expires and the pool fills from the
        // front: the last live index is the newest.
        EXPECT_EQ(amounts().labels[Live().back()]->text, c.text);
    }
    // Three labels are already live, and this adds amounts 3 up to kMaxLabels, one more than fits.
    // The expected texts go with a pool of six: 3, 4 and 5 take the free labels, 6 restarts label
    // 0, and label 1 keeps "+1.5K". Another pool size needs another text here.
    for (size_t n = 3; n < PaidAmount::kMaxLabels + 1; ++n) amounts().Show(Money(n), block);
    EXPECT_EQ(Live().size(), PaidAmount::kMaxLabels) << "one more than the pool restarts the oldest";
    EXPECT_EQ(amounts().labels[0]->text, "+6");
    EXPECT_EQ(amounts().labels[1]->text, "+1.5K");
    Run(PaidAmount::kSeconds + 2 * kFrame);
    EXPECT_TRUE(Live().empty());
}

// Every way a reward is collected plays the island's effects where the player looks: coin bursts and a
// coin fly-in for money, a gem fly-in for gems.
TEST_F(Feedback, EveryCollectedRewardPlaysItsBurstsAndFlyIns) {
    // Written into the prefs before Start, so that the world already loads with a full level bar
    // and diamonds in hand.
    auto levelReady = [] {
        auto prefs = engine::PlayerPrefs::InMemory();
        prefs->SetFloat("LevelFillBarProgress", 1.0f);
        prefs->SetInt("TotalDiamonds", 20);
        return prefs;
    };
    // Calls Rewarded on the button's component directly, so no video has to play.
    auto video = [](Feedback& t, std::string_view button) {
        auto* reward = t.Obj(std::string(button)).GetComponent<Ads_Integration::RewardButton>();
        ASSERT_NE(reward, nullptr);
        EXPECT_TRUE(reward->Rewarded());
    };
    auto levelUp = [](Feedback& t) {
        ASSERT_TRUE(t.Press("LevelButton"));
        // Lets 42 frames pass between the level button and the press on one of the panel's
        // buttons.
        t.Run(1.4);
    };
    const struct {
        const char* name;
        bool levelReady;
        std::function<void(Feedback&)> collect;
        int bursts;
        bool coins, gems;
    } cases[] = {
        {"the level bonus", true,
         [&](Feedback& t) {
             levelUp(t);
             ASSERT_TRUE(t.Press("LevelUpCloseButton"));
         },
         1, true, false},
        {"the level bonus for gems", true,
         [&](Feedback& t) {
             levelUp(t);
             ASSERT_TRUE(t.Press("LevelUpGemsButton"));
         },
         2, true, false},
        {"the level bonus for a video", true,
         [&](Feedback& t) {
             levelUp(t);
             video(t, scenes::kLevelUpVideoButton);
         },
         3, true, false},
        {"the earning doubler", false, [&](Feedback& t) { video(t, scenes::kPermanentEarningButton); }, 1,
         true, false},
        {"gems for a video", false, [&](Feedback& t) { video(t, scenes::kVideoGemsButton); }, 0, false, true},
        {"a time warp", false,
         [](Feedback&) {
             BoosterManager::Instance->ShowTimePanel(Money(3000));
             BoosterManager::Instance->OnTimeWarpCollectButtonClick();
         },
         1, true, false},
    };
    auto shown = [](const std::vector<engine::SceneObject*>& pool) {
        int n = 0;
        for (const engine::SceneObject* o : pool) n += o->activeSelf() ? 1 : 0;
        return n;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case, so effects left over from the case before are not counted.
        Start(c.levelReady ? levelReady() : engine::PlayerPrefs::InMemory());
        Run(0.5);
        // Nothing may be playing yet; otherwise the counts below could not be put down to the
        // reward.
        ASSERT_EQ(
            shown(effects().coinsParticles) + shown(effects().moveAbleCoins) + shown(effects().moveAbleGems),
            0);
        c.collect(*this);
        // Counted with no frame after the collecting call, before any effect can run out. The pool
        // limits the number: three bursts asked of a pool of two would show two.
        EXPECT_EQ(shown(effects().coinsParticles), std::min<int>(c.bursts, effects().coinsParticles.size()));
        EXPECT_EQ(shown(effects().moveAbleCoins), c.coins ? 1 : 0);
        EXPECT_EQ(shown(effects().moveAbleGems), c.gems ? 1 : 0);
    }
}

TEST_F(Feedback, AnUpgradeGlowsExactlyWhileItCanBeBought) {
    // The order here is the order of the lit columns below: earning, speed, count.
    const char* const glows[] = {"EmployeeEarningGlow", "EmployeeSpeedGlow", "EmployeeCountGlow"};
    // Every upgrade starts at 500.
    const struct {
        const char* name;
        double money;
        bool speedMax;
        std::vector<bool> lit;
    } cases[] = {
        {"nothing to spend", 0, false, {false, false, false}},
        {"a coin short", 499, false, {false, false, false}},
        {"the price exactly", 500, false, {true, true, true}},
        {"a finished upgrade", 5000, true, {true, false, true}},
    };
    auto lit = [&] {
        std::vector<bool> out;
        for (const char* g : glows) out.push_back(Obj(g).GetComponent<UI::UpgradeGlow>()->lit());
        return out;
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        EXPECT_EQ(lit(), (std::vector<bool>{false, false, false})) << "a new player has nothing to spend";
        // Setting the total directly tells no one, so the event is raised by hand, after both
        // values are in place. No frame runs before the check: the glows have to answer the event
        // itself.
        gm().totalMoney = Money(c.money);
        gm().isSpeedMax = c.speedMax;
        EventManagerScript::MoneyUpdateCalled();
        EXPECT_EQ(lit(), c.lit);
    }

    // A lit glow breathes while it stays lit, and goes dark the moment its price is spent.
    Start();
    gm().totalMoney = Money(500);
    EventManagerScript::MoneyUpdateCalled();
    engine::Image& glow = *Obj("EmployeeEarningGlow").GetComponent<engine::Image>();
    float dimmest = 1, brightest = 0;
    // Sixty frames are two seconds, which must hold enough of a pulse to swing the alpha by more
    // than 0.3.
    for (int f = 0; f < 60; ++f) {
        Frame();
        dimmest = std::min(dimmest, glow.color.a);
        brightest = std::max(brightest, glow.color.a);
    }
    EXPECT_GT(brightest - dimmest, 0.3f) << "it pulses";
    // The price takes all of the 500, so the other two glows must go dark as well, and at once,
    // before another frame.
    ASSERT_TRUE(Press("EmployeeEarningButton"));
    EXPECT_EQ(lit(), (std::vector<bool>{false, false, false}));
    // As long as the pulse was watched above, so a pulse still running would have had time to show
    // the glow again.
    Run(2);
    EXPECT_FALSE(glow.object().activeSelf()) << "no breath brings it back";
}

TEST_F(Feedback, TheHintShowsUntilTheFirstPaidBlockAndNeverAfter) {
    testutil::TempDir dir{"first-block-hint"};
    // Prefs on disk, because the restarts below open the same directory again.
    Start(engine::PlayerPrefs::Open(dir.path()));
    engine::SceneObject& shown = Obj("FirstBlockHint");
    EXPECT_TRUE(shown.activeInHierarchy()) << "a new player sees it from the start";
    Run(5);
    EXPECT_TRUE(hint().Showing()) << "it waits for the first block";
    RunToFirstBlock();
    // The fade starts with the paid block; two more frames allow for rounding.
    Run(UI::FirstBlockHint::kFadeSeconds + 2 * kFrame);
    EXPECT_FALSE(shown.activeSelf()) << "gone after the first paid block";
    // Ends the session with the quit message before the restarts read what it left on disk.
    eng->SendQuit();

    // A restart on the same save, and a new world on a levelled player's save, start without it.
    const struct {
        const char* name;
        std::function<void(engine::PlayerPrefs&)> edit;
    } restarts[] = {
        {"a restart", nullptr},
        {"a new world",
         [](engine::PlayerPrefs& p) {
             // This wipes whatever the first run stored about its paid block, so the level alone
             // has to keep the hint away. It also empties the save for good, so this case must
             // stay after the plain restart.
             p.DeleteAll();
             p.SetInt("CurrentLevel", 3);
         }},
    };
    for (const auto& r : restarts) {
        SCOPED_TRACE(r.name);
        auto prefs = engine::PlayerPrefs::Open(dir.path());
        // The plain restart has no edit and takes the save just as the first run left it.
        if (r.edit) {
            r.edit(*prefs);
            ASSERT_TRUE(prefs->Save());
        }
        Start(std::move(prefs));
        Run(1);
        EXPECT_FALSE(hint().Showing());
        eng->SendQuit();
    }
}

}  // namespace
