// Two identical runs of a busy little scene end in the same state, bit for bit.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"

namespace enginetest {
namespace {

using engine::Ease;
using engine::Vec3;

/// Wanders about with tweens, ticks on a timer, runs a routine, and now and then copies or removes itself.
class Mover : public engine::CopyableComponent<Mover> {
  public:
    Mover(std::vector<std::string>* log, uint32_t seed) : log_(log), seed_(seed) { stepsEveryFrame = true; }
    int steps = 0;

  protected:
    void OnStart() override {
        engine().scheduler.InvokeRepeating(this, 0.2f, 0.35f, [this] { Note("tick"); });
        // The routine is started with this component as its owner, since it holds a reference to
        // the mover across its waits.
        engine().scheduler.Start(this, Wander(*this));
    }
    void OnUpdate(float) override {
        ++steps;
        // The seed picks the step on which a tween starts, which spreads the movers over different
        // frames. With seed 0 the first hit is step 17; the draws then change the seed and so
        // shift the next hit.
        if (steps % 17 == static_cast<int>(seed_ % 17)) {
            const Ease eases[] = {Ease::Linear, Ease::OutQuad, Ease::OutElastic, Ease::OutBounce};
            // Next() lies between -2 and 2, so the duration falls between about 0 and 0.2 s. The
            // ease is chosen after the draws, from the seed they left behind.
            engine()
                .tweens.MoveLocal(object(), {Next(), Next(), Next()}, 0.1f + Next() * 0.05f)
                .SetEase(eases[seed_ % 4])
                .OnComplete([this] { Note("arrived"); });
        }
        if (steps == 90 && seed_ % 5 == 0) engine().Destroy(object());
        if (steps == 120 && seed_ % 7 == 0) engine().Instantiate(object()).SetLocalScale({Next(), 1, 1});
    }

  private:
    // The loop has no exit of its own. Each round mixes three kinds of wait: a time, a frame and a
    // condition on the step count.
    static engine::Routine Wander(Mover& self) {
        for (;;) {
            co_await engine::WaitSeconds{0.3f};
            self.object().SetLocalScale(self.object().localScale() * 1.01f);
            co_await engine::NextFrame{};
            co_await engine::WaitUntil{[&self] { return self.steps % 10 == 0; }};
            self.Note("wandered");
        }
    }
    float Next() {
        // Unsigned arithmetic wraps by definition, so the sequence depends on the seed alone.
        seed_ = seed_ * 1664525u + 1013904223u;
        // Dropping 8 bits leaves 24, which a float holds exactly; dividing by 2^24 and scaling
        // gives -2 up to but not including 2. From seed 0 the first draw is 3960563 / 16777216 * 4
        // - 2, about -1.056.
        return static_cast<float>(seed_ >> 8) / 16777216.0f * 4.0f - 2.0f;
    }
    void Note(const char* what) {
        log_->push_back(std::to_string(creationOrder()) + " " + what + " " +
                        std::to_string(engine().time.frameCount));
    }
    std::vector<std::string>* log_;
    uint32_t seed_;
};

struct RunState {
    std::vector<std::string> log;
    std::vector<uint64_t> objects;  // creation order, steps and position bits of every mover
    friend bool operator==(const RunState&, const RunState&) = default;
};

RunState RunBusyScene() {
    RunState state;
    {
        // The engine lives in an inner block while the state is outside, because movers write to
        // the log through a pointer for as long as they exist.
        engine::Engine eng(nullptr, std::make_unique<engine::FakeClock>());
        eng.RegisterScene("Busy", [&](engine::Scene& s) {
            for (uint32_t i = 0; i < 24; ++i)
                s.Create("mover" + std::to_string(i)).AddComponent<Mover>(&state.log, i * 2654435761u);
        });
        eng.LoadScene("Busy");
        // Uneven steps, one of 1/60 s and then two of 1/24 s, make timers and tweens come due at
        // varying points within a frame.
        for (int frame = 0; frame < 400; ++frame) eng.Frame(frame % 3 == 0 ? 1.0f / 60 : 1.0f / 24);
        for (Mover* m : eng.FindObjectsOfType<Mover>(true)) {
            Vec3 p = m->object().position();
            state.objects.push_back(m->creationOrder());
            state.objects.push_back(static_cast<uint64_t>(m->steps));
            // Bits are stored instead of floats, so the comparison tells 0 from -0 and treats
            // identical NaNs as equal.
            for (float f : {p.x, p.y, p.z, m->object().localScale().x})
                state.objects.push_back(std::bit_cast<uint32_t>(f));
        }
    }
    return state;
}

TEST(DeterminismTest, TwoRunsOfTheSameSceneEndAlike) {
    RunState first = RunBusyScene();
    RunState second = RunBusyScene();
    // Guards against a hollow pass: two runs in which nothing happened would also be equal.
    EXPECT_GT(first.log.size(), 500u);
    EXPECT_EQ(first, second);
}

}  // namespace
}  // namespace enginetest
