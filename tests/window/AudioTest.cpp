// The game's sounds: the synthesised clips and the mixer that follows the scene's sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "app/window/Audio.h"

namespace {

// Largest absolute sample in the half-open range from `from` to `to`. The end is cut to the size
// of the vector, so the default reaches the last sample, and an empty range gives 0.
float Peak(const std::vector<float>& v, size_t from = 0, size_t to = SIZE_MAX) {
    float p = 0;
    for (size_t i = from; i < std::min(to, v.size()); ++i) p = std::max(p, std::fabs(v[i]));
    return p;
}

TEST(Audio, EveryClipIsAudibleWithinRangeAndEffectsAreShortAndFadeOut) {
    for (const std::string& name : window::ClipNames()) {
        SCOPED_TRACE(name);
        const std::vector<float> clip = window::SynthesiseClip(name);
        ASSERT_FALSE(clip.empty());
        EXPECT_GT(Peak(clip), 0.05f);
        EXPECT_LE(Peak(clip), 1.0f);
        const size_t tail = window::kAudioRate / 100;  // the last hundredth of a second
        if (name == "music") {
            EXPECT_EQ(clip.size(), static_cast<size_t>(8 * window::kAudioRate))
                << "eight bars of half-second beats";
            // Loops without a click: it ends where it starts, near silence.
            EXPECT_LT(std::fabs(clip.front()), 0.02f);
            // Looks at the last eight samples only, as the music need not fade out but just meet
            // its quiet start.
            EXPECT_LT(Peak(clip, clip.size() - 8), 0.05f);
        } else {
            EXPECT_LT(clip.size(), static_cast<size_t>(window::kAudioRate)) << "an effect, under a second";
            EXPECT_LT(Peak(clip, clip.size() - tail), 0.05f) << "fades out by itself";
        }
    }
    EXPECT_TRUE(window::SynthesiseClip("no such clip").empty());
}

// Plays the part of a scene: it owns the sources and hands the mixer plain pointers to them. A
// change to a source takes effect at the next Follow, and Loudest then mixes what follows from it.
class MixerTest : public ::testing::Test {
  protected:
    window::Mixer mixer;
    std::vector<int16_t> out = std::vector<int16_t>(2048);

    // Each source has its own allocation, so the returned reference stays valid when later calls
    // make the vector grow.
    engine::AudioSource& Source(const char* clip, bool loop = false) {
        sources_.push_back(std::make_unique<engine::AudioSource>());
        sources_.back()->clip = clip;
        sources_.back()->loop = loop;
        return *sources_.back();
    }
    void Follow() {
        std::vector<const engine::AudioSource*> list;
        for (auto& s : sources_)
            if (s) list.push_back(s.get());
        mixer.Follow(list);
    }
    // Every call moves playback on by one buffer of 2048 samples, so two calls in a row hear
    // different parts of a clip. Samples are widened to int before std::abs because the positive
    // of -32768 does not fit in 16 bits.
    int Loudest() {
        mixer.Mix(out.data(), static_cast<int>(out.size()));
        int p = 0;
        for (int16_t s : out) p = std::max(p, std::abs(static_cast<int>(s)));
        return p;
    }
    // Empties the slot and destroys the source, so the caller's reference must not be used again.
    // Follow skips empty slots.
    void Forget(engine::AudioSource& s) {
        for (auto& p : sources_)
            if (p.get() == &s) p.reset();
    }
    std::vector<std::unique_ptr<engine::AudioSource>> sources_;
};

TEST_F(MixerTest, EachPlaySinceTheLastFrameSoundsOnceAndRunsOut) {
    engine::AudioSource& coin = Source("block");
    Follow();
    EXPECT_EQ(Loudest(), 0) << "nothing played yet";
    coin.Play();
    coin.Play();
    Follow();
    EXPECT_EQ(mixer.voiceCount(), 1u) << "two plays in one frame are one sound";
    EXPECT_GT(Loudest(), 1000);
    Follow();
    EXPECT_EQ(mixer.started(), 1) << "no new play, no new sound";
    // Twenty buffers are 40960 samples, enough for the effect to reach its end and give up its
    // voice.
    for (int i = 0; i < 20; ++i) Loudest();
    EXPECT_EQ(mixer.voiceCount(), 0u);
    EXPECT_EQ(Loudest(), 0);
}

TEST_F(MixerTest, AMutedSourceIsSilencedAtOnceAndItsPlaysAreNotHeardLater) {
    engine::AudioSource& buy = Source("purchase");
    Follow();
    buy.Play();
    Follow();
    ASSERT_GT(Loudest(), 0);
    buy.mute = true;
    Follow();
    EXPECT_EQ(Loudest(), 0) << "what was sounding stops";
    buy.Play();
    // This Follow takes note of the play while the source is muted, so the one after unmuting
    // finds nothing new to start.
    Follow();
    buy.mute = false;
    Follow();
    EXPECT_EQ(Loudest(), 0) << "a play made while muted is not saved up";
}

TEST_F(MixerTest, ALoopSoundsWhilePlayingUnmutedAndInTheScene) {
    engine::AudioSource& music = Source("music", true);
    music.Play();
    Follow();
    // Two buffers are added together because the music begins near silence.
    EXPECT_GT(Loudest() + Loudest(), 0);
    music.mute = true;
    Follow();
    EXPECT_EQ(Loudest(), 0);
    music.mute = false;
    Follow();
    EXPECT_EQ(mixer.voiceCount(), 1u) << "unmuted, it sounds again";
    music.Stop();
    Follow();
    EXPECT_EQ(mixer.voiceCount(), 0u);
    music.Play();
    Follow();
    // The source is destroyed while playing, without a Stop, so its absence from the list must be
    // enough to end the voice.
    Forget(music);  // gone from the scene with the object that held it
    Follow();
    EXPECT_EQ(mixer.voiceCount(), 0u);
}

TEST_F(MixerTest, ManySoundsAtOnceKeepTheLoopAndDropTheOldestEffect) {
    engine::AudioSource& music = Source("music", true);
    music.Play();
    std::vector<engine::AudioSource*> taps;
    // With the loop this makes six sounds more than the mixer has voices.
    for (size_t i = 0; i < window::Mixer::kMaxVoices + 5; ++i) taps.push_back(&Source("tap"));
    Follow();
    for (auto* t : taps) t->Play();
    Follow();
    EXPECT_EQ(mixer.voiceCount(), window::Mixer::kMaxVoices);
    music.Stop();
    Follow();
    // Had the loop lost its voice to a tap, stopping it would leave the count at the maximum.
    EXPECT_EQ(mixer.voiceCount(), window::Mixer::kMaxVoices - 1) << "the loop was among them";
}

}  // namespace
