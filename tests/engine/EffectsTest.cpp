// Particle systems that play once when shown, sounds on scene objects, and the game's random numbers.
#include <gtest/gtest.h>

#include <memory>

#include "EngineFixture.h"
#include "engine/AudioSource.h"
#include "engine/Random.h"
#include "engine/Render.h"

namespace {

using enginetest::EngineTest;
using enginetest::kFrame;

// Drives particle systems and sound sources through showing, hiding, playing and replaying, and
// checks the random generator's bounds and repeatability. Burst builds a configured system on a
// hidden object, so a test decides when it is shown, and Run then moves engine time on in fixed
// frames until the effect should have ended. The play counter tells a new play from one still
// running, which the playing flag alone cannot do.
class Effects : public EngineTest {
  protected:
    engine::ParticleSystem& Burst(float duration, bool playOnEnable, bool hideWhenDone) {
        Load("Effects", [](engine::Scene&) {});
        auto& p = eng.CreateObject("Burst").AddComponent<engine::ParticleSystem>();
        p.duration = duration;
        p.playOnEnable = playOnEnable;
        p.hideWhenDone = hideWhenDone;
        p.object().SetActive(false);
        return p;
    }
    // Runs whole frames until the time is reached, so it may overshoot by part of a frame. The
    // small tolerance keeps rounding from adding an extra one.
    void Run(double seconds) {
        const double until = eng.time.time + seconds;
        while (eng.time.time + 1e-9 < until) eng.Frame(kFrame);
    }
};

TEST_F(Effects, ABurstWithADurationStopsByItselfAndAReplayMovesItsEnd) {
    engine::ParticleSystem& p = Burst(1.0f, false, false);
    p.object().SetActive(true);
    EXPECT_FALSE(p.playing) << "not played on showing unless asked to";
    p.Play();
    Run(0.6);
    // The replay at 0.6 s moves the end from 1.0 to 1.6 s: still playing at 1.2 s, stopped at 1.7
    // s.
    p.Play();
    EXPECT_EQ(p.plays, 2);
    Run(0.6);
    EXPECT_TRUE(p.playing) << "the replay plays its full second";
    Run(0.5);
    EXPECT_FALSE(p.playing);
    EXPECT_TRUE(p.object().activeSelf());
}

TEST_F(Effects, AShownBurstPlaysOnceAndHidesReadyToBeShownAgain) {
    engine::ParticleSystem& p = Burst(0.5f, true, true);
    p.object().SetActive(true);
    EXPECT_TRUE(p.playing);
    EXPECT_EQ(p.plays, 1);
    // One frame beyond the duration leaves room for the step that notices the end and hides the
    // object.
    Run(0.5 + kFrame);
    EXPECT_FALSE(p.playing);
    EXPECT_FALSE(p.object().activeSelf());
    p.object().SetActive(true);
    EXPECT_EQ(p.plays, 2);
}

TEST_F(Effects, ASourceCountsItsPlaysAndPlaysWhenEnabledIfAskedTo) {
    Load("Sounds", [](engine::Scene&) {});
    auto& effect = eng.CreateObject("Effect").AddComponent<engine::AudioSource>();
    auto& onShow = eng.CreateObject("OnShow").AddComponent<engine::AudioSource>();
    onShow.playOnEnable = true;
    // The source was added before its flag was set, so the object is switched off and on to enable
    // it again with the flag in place.
    onShow.object().SetActive(false);
    onShow.object().SetActive(true);
    EXPECT_EQ(onShow.plays, 1);
    EXPECT_EQ(effect.plays, 0);
    effect.Play();
    effect.Play();
    effect.Stop();
    EXPECT_EQ(effect.plays, 2);
    EXPECT_FALSE(effect.playing);
}

TEST(Random, RangeStaysWithinItsBoundsAndRepeatsFromTheSameSeed) {
    // Both generators are default-constructed and drawn in step, so their values must match
    // exactly.
    engine::Random a, b;
    // Both start outside the range on the wrong side, so the first draw replaces them.
    float lo = 1, hi = 0;
    for (int i = 0; i < 10000; ++i) {
        const float v = a.Range(0.1f, 0.25f);
        ASSERT_EQ(v, b.Range(0.1f, 0.25f));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_GE(lo, 0.1f);
    EXPECT_LE(hi, 0.25f);
    EXPECT_LT(lo, 0.11f) << "spread over the range";
    EXPECT_GT(hi, 0.24f);
}

}  // namespace
