// The timed bonus offers: the first one of a run at 90 s, one every 45 s after, each draining over 15 s; and
// what a reload of the scene does to the rhythm, before the first offer and while one is up.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "boosters/ButtonScript.h"
#include "boosters/InGameBooster.h"
#include "engine/Engine.h"
#include "engine/Ui.h"
#include "services/AnalyticEvents.h"
#include "services/Platform.h"

namespace {

constexpr float kFrame = 1.0f / 30.0f;
constexpr const char* kOffers = "Offers";
constexpr const char* kEmpty = "Empty";
const char* const kNames[] = {"OfferA", "OfferB", "OfferC"};

void BuildOffers(engine::Scene& s, bool withOffers) {
    s.Create("Analytics").AddComponent<AnalyticEvents>();
    engine::SceneObject& canvas = s.Create("Canvas");
    canvas.AddComponent<engine::Canvas>();
    auto& scheduler = s.Create("Scheduler").AddComponent<InGameBooster>();
    if (!withOffers) return;
    for (const char* name : kNames) {
        engine::SceneObject& offer = s.Create(name, &canvas);
        offer.SetActive(false);
        auto& script = offer.AddComponent<TimeBonusScripts::ButtonScript>();
        script.fillAmountImage = &s.Create(std::string(name) + "Fill", &offer).AddComponent<engine::Image>();
        scheduler.inLoopBonuses.push_back(&script);
    }
}

class TimedOffersTest : public testing::Test {
  protected:
    void SetUp() override {
        eng = std::make_unique<engine::Engine>(engine::PlayerPrefs::InMemory(),
                                               std::make_unique<engine::FakeClock>());
        eng->RegisterScene(kOffers, [](engine::Scene& s) { BuildOffers(s, true); });
        eng->RegisterScene(kEmpty, [](engine::Scene& s) { BuildOffers(s, false); });
        eng->RegisterScene("Before", [](engine::Scene&) {});
    }

    /// Runs frames until game time `t`.
    void RunUntil(double t) {
        while (eng->time.time + kFrame * 0.5 < t) eng->Frame(kFrame);
    }
    /// The offer shown now, or empty.
    std::string Showing() {
        std::string shown;
        for (const char* name : kNames)
            if (engine::SceneObject* o = eng->Find(name)) shown += o->name();
        return shown;
    }
    /// The offers of the "bonus_displayed" events so far.
    std::vector<std::string> Displayed() {
        std::vector<std::string> out;
        for (const auto& e : dynamic_cast<RecordingAppEvents&>(*Platform::Of(*eng).appEvents).events)
            if (e.name == "bonus_displayed") out.push_back(std::get<std::string>(e.parameters->at("bonus")));
        return out;
    }

    std::unique_ptr<engine::Engine> eng;
};

TEST_F(TimedOffersTest, TheFirstOfferOfARunComesAt90SecondsAndOneEvery45SecondsAfter) {
    eng->LoadScene("Before");
    RunUntil(5);
    eng->LoadScene(kOffers);  // the scheduler starts at 5 s
    RunUntil(89.9);
    EXPECT_EQ(Showing(), "") << "not at 50 s, 45 s after its start";
    RunUntil(90.1);
    const std::string first = Showing();
    ASSERT_NE(first, "");
    const engine::Image* fill = eng->Find(first + "Fill")->GetComponent<engine::Image>();
    RunUntil(97.6);
    EXPECT_NEAR(fill->fillAmount, 0.5f, 0.01f) << "the fill drains evenly over 15 s";
    RunUntil(104.9);
    EXPECT_EQ(Showing(), first);
    RunUntil(105.1);
    EXPECT_EQ(Showing(), "");
    RunUntil(134.9);
    EXPECT_EQ(Showing(), "");
    RunUntil(135.1);
    EXPECT_NE(Showing(), "");
    EXPECT_EQ(Displayed().size(), 2u);
    EXPECT_EQ(Displayed().front(), first);
    RunUntil(600);
    EXPECT_EQ(InGameBooster::Flags(*eng).offersShown, 12) << "90 s, then every 45 s up to 585 s";
}

// A reload while an offer is up: the new scheduler goes on offering, and the first timed call is not made a
// second time. A reload before that call: the new scheduler makes it, at the time the first one would have.
TEST_F(TimedOffersTest, AReloadKeepsTheRhythmGoing) {
    const struct {
        const char* name;
        double reloadAt;
        double nextOffer;  // the first offer after the reload
    } cases[] = {{"while an offer is up", 95, 95}, {"before the first timed call", 20, 90}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        eng.reset();
        SetUp();
        eng->LoadScene(kOffers);
        RunUntil(c.reloadAt);
        eng->LoadScene(kOffers);
        eng->Frame(kFrame);
        if (c.nextOffer > c.reloadAt) {
            RunUntil(c.nextOffer - 0.2);
            EXPECT_EQ(Showing(), "");
        }
        RunUntil(c.nextOffer + 0.2);
        EXPECT_NE(Showing(), "");
        EXPECT_FALSE(InGameBooster::Flags(*eng).initPending);
        RunUntil(300);
        EXPECT_GE(InGameBooster::Flags(*eng).offersShown, 4);
    }
}

TEST_F(TimedOffersTest, WithoutOffersNothingIsShownOrLogged) {
    eng->LoadScene(kEmpty);
    RunUntil(300);
    EXPECT_EQ(InGameBooster::Flags(*eng).offersShown, 0);
    EXPECT_TRUE(Displayed().empty());
}

}  // namespace
