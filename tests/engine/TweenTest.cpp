// Tweens: easing curves, the values they write, their callbacks, stopping them, and their targets going away.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Ui.h"
#include "tests/engine/EngineFixture.h"

namespace enginetest {
namespace {

using engine::Ease;
using engine::SceneObject;
using engine::Vec3;

// Reference values of the standard Penner curves.
TEST(EaseTest, CurvesMatchTheStandardValues) {
    // One point on a curve: the eased value expected at progress t.
    struct Sample {
        Ease ease;
        float t;
        float expected;
    };
    // The bounce curve is made of four arcs, and 0.2, 0.5, 0.8 and 0.95 fall on one each. The
    // elastic curve passes its target on the way, as 1.25 at 0.1 shows, so eased values are not
    // limited to the range 0 to 1.
    const Sample samples[] = {
        {Ease::Linear, 0.0f, 0.0f},          {Ease::Linear, 0.25f, 0.25f},
        {Ease::Linear, 1.0f, 1.0f},          {Ease::OutQuad, 0.0f, 0.0f},
        {Ease::OutQuad, 0.25f, 0.4375f},     {Ease::OutQuad, 0.5f, 0.75f},
        {Ease::OutQuad, 1.0f, 1.0f},         {Ease::OutBounce, 0.0f, 0.0f},
        {Ease::OutBounce, 0.2f, 0.3025f},    {Ease::OutBounce, 0.5f, 0.765625f},
        {Ease::OutBounce, 0.8f, 0.94f},      {Ease::OutBounce, 0.95f, 0.98453125f},
        {Ease::OutBounce, 1.0f, 1.0f},       {Ease::OutElastic, 0.0f, 0.0f},
        {Ease::OutElastic, 0.1f, 1.25f},     {Ease::OutElastic, 0.25f, 0.91161165f},
        {Ease::OutElastic, 0.5f, 1.015625f}, {Ease::OutElastic, 1.0f, 1.0f},
    };
    for (const Sample& s : samples) {
        SCOPED_TRACE(testing::Message() << "ease " << static_cast<int>(s.ease) << " at " << s.t);
        EXPECT_NEAR(engine::Evaluate(s.ease, s.t), s.expected, 2e-6f);
    }
    // Progress outside 0 to 1 is clamped before the curve is applied. Unclamped, OutQuad would
    // give -3 at -1 and 0 at 2.
    EXPECT_EQ(engine::Evaluate(Ease::OutQuad, -1.0f), 0.0f);
    EXPECT_EQ(engine::Evaluate(Ease::OutQuad, 2.0f), 1.0f);
}

using TweenTest = EngineTest;

// Every kind of tween writes exactly its target at the end, whatever rounding the steps on the way had.
TEST_F(TweenTest, EveryKindEndsExactlyOnItsTarget) {
    // Uneven start values and a turned parent make rounding on the way likely, so an exact end
    // value has to come from writing the target itself.
    SceneObject& parent = eng.CreateObject("parent");
    parent.SetPosition({0.3f, -1.7f, 2.9f});
    parent.SetEulerAngles({0, 33, 0});
    SceneObject& obj = eng.CreateObject("obj", &parent);
    obj.SetLocalPosition({0.1f, 0.2f, 0.3f});
    obj.SetLocalScale({0.3f, 0.7f, 1.1f});
    auto& image = obj.AddComponent<engine::Image>();
    image.fillAmount = 0.1f;
    float f = 0.1f;
    double d = 0.1;
    int i = 3;

    // Pairs the call that starts a tween with the check of what it wrote, so that one loop can run
    // all the kinds.
    struct Case {
        const char* kind;
        std::function<void()> start;
        std::function<void()> check;
    };
    // Compared with exact equality below. Computing start + (target - start) at the end could miss
    // these values by the last bit.
    const Vec3 to{0.7f, -3.3f, 1.9f};
    const Case cases[] = {
        {"local position", [&] { eng.tweens.MoveLocal(obj, to, 0.37f); },
         [&] { EXPECT_EQ(obj.localPosition(), to); }},
        {"local height", [&] { eng.tweens.MoveLocalY(obj, -0.55f, 0.37f); },
         [&] { EXPECT_EQ(obj.localPosition().y, -0.55f); }},
        {"scale", [&] { eng.tweens.Scale(obj, to, 0.37f); }, [&] { EXPECT_EQ(obj.localScale(), to); }},
        {"scale y", [&] { eng.tweens.ScaleAxis(obj, 1, 1.3f, 0.37f).SetEase(Ease::OutElastic); },
         [&] { EXPECT_EQ(obj.localScale().y, 1.3f); }},
        {"scale z", [&] { eng.tweens.ScaleAxis(obj, 2, 0.9f, 0.37f).SetEase(Ease::OutBounce); },
         [&] { EXPECT_EQ(obj.localScale().z, 0.9f); }},
        {"fill", [&] { eng.tweens.Fill(image, 0.7f, 0.37f); }, [&] { EXPECT_EQ(image.fillAmount, 0.7f); }},
        {"float", [&] { eng.tweens.Value(&obj, 0.1f, 0.7f, 0.37f, [&](float v) { f = v; }); },
         [&] { EXPECT_EQ(f, 0.7f); }},
        {"double", [&] { eng.tweens.Value(&obj, 0.1, 0.7, 0.37f, [&](double v) { d = v; }); },
         [&] { EXPECT_EQ(d, 0.7); }},
        {"int", [&] { eng.tweens.ValueInt(&obj, 3, 30, 0.37f, [&](int v) { i = v; }); },
         [&] { EXPECT_EQ(i, 30); }},
    };
    // The cases run one after another on the same object, and a case starts from the values the
    // earlier ones left.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        c.start();
        EXPECT_TRUE(eng.tweens.IsTweening(obj));
        // 0.37 s is 11.1 frames, so the tween ends in the twelfth, partway through a step. The
        // progress has to stop at 1 there and not run past it.
        Frames(12);
        EXPECT_FALSE(eng.tweens.IsTweening(obj));
        c.check();
    }

    // World position and rotation under a turned parent.
    eng.tweens.Move(obj, to, 0.37f);
    Frames(12);
    // World values pass through the parent's transform on the way in and out, so these are
    // compared with a tolerance and not exactly.
    EXPECT_NEAR(Vec3::Distance(obj.position(), to), 0.0f, 1e-5f);
    eng.tweens.Rotate(obj, {0, 250, 0}, 0.37f);
    Frames(12);
    EXPECT_NEAR(obj.eulerAngles().y, 250.0f, 1e-3f);
    // Facing a point: its heading is atan2(dx, dz).
    eng.tweens.LookAtYaw(obj, obj.position() + Vec3{-1, 5, 0}, 0.37f);
    Frames(12);
    // The point lies at dx = -1, dz = 0, which is a heading of -90, read back as 270. The 5 units
    // of height must not tilt the object, so its pitch stays 0.
    EXPECT_NEAR(obj.eulerAngles().y, 270.0f, 1e-3f);
    EXPECT_NEAR(obj.eulerAngles().x, 0.0f, 1e-3f);
}

TEST_F(TweenTest, ValuesFollowTheEasingOnTheWay) {
    for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::OutElastic, Ease::OutBounce}) {
        SCOPED_TRACE(static_cast<int>(ease));
        float v = 0;
        // A tween can run without a target; its setter is then all that receives the value.
        eng.tweens.Value(nullptr, 2.0f, 4.0f, 1.0f, [&](float x) { v = x; }).SetEase(ease);
        for (int frame = 1; frame <= 30; ++frame) {
            Frames(1);
            if (frame == 6 || frame == 15 || frame == 24) {
                EXPECT_NEAR(v, 2.0f + 2.0f * engine::Evaluate(ease, frame / 30.0f), 1e-4f)
                    << "frame " << frame;
            }
        }
        EXPECT_EQ(v, 4.0f);
        // A finished tween is removed, so the next easing starts with an empty list.
        EXPECT_EQ(eng.tweens.Count(), 0u);
    }
    // Whole numbers round to the nearest.
    std::vector<int> seen;
    // The four steps give 0.75, 1.5, 2.25 and 3, which round to 1, 2, 2 and 3. Cutting off the
    // fraction would give 0, 1, 2 and 3.
    eng.tweens.ValueInt(nullptr, 0, 3, 4 * kFrame, [&](int x) { seen.push_back(x); }).SetEase(Ease::Linear);
    Frames(4);
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 2, 3}));
}

// The delay and the tween last 15 frames each. The object is moved at frame 10, during the delay,
// to show that the start value is read at frame 15 and not when the tween is made.
TEST_F(TweenTest, DelayedTweenTakesItsStartValueWhenItStartsAndCallsBackInOrder) {
    SceneObject& obj = eng.CreateObject("obj");
    std::vector<std::string> calls;
    eng.tweens.MoveLocalY(obj, 10, 0.5f)
        .SetDelay(0.5f)
        .SetEase(Ease::Linear)
        .OnStart([&] { calls.push_back("start " + std::to_string(eng.time.frameCount)); })
        .OnUpdate([&](float e) {
            // The last update passes exactly 1, so it can be picked out by equality. It comes
            // before OnComplete in the same frame.
            if (e == 1.0f) calls.push_back("last update " + std::to_string(eng.time.frameCount));
        })
        .OnComplete([&] { calls.push_back("complete " + std::to_string(eng.time.frameCount)); });
    Frames(10);
    obj.SetLocalPosition({0, 4, 0});
    EXPECT_EQ(obj.localPosition().y, 4.0f) << "nothing is written during the delay";
    Frames(5);
    EXPECT_EQ(calls, std::vector<std::string>{"start 15"});
    Frames(7);
    // Frame 22 is 7 of 15 frames in: 4 + 6 * 7 / 15 = 6.8. Had the start value been taken at
    // creation, it would be about 4.67.
    EXPECT_NEAR(obj.localPosition().y, 4.0f + 6.0f * 7 / 15, 1e-4f);
    Frames(10);
    EXPECT_EQ(calls, (std::vector<std::string>{"start 15", "last update 30", "complete 30"}));
    EXPECT_EQ(obj.localPosition().y, 10.0f);
}

// A tween made in an update, one made by a finished tween and a delayed call of the same length all end
// as much game time after they were made as they last.
TEST_F(TweenTest, TweensAndDelayedCallsMeasureTimeAlike) {
    Probe& p = AddProbe("P", true);
    // Zero stands for a callback that has not run, as the first frame is number 1.
    int64_t tweenDone = 0, callDone = 0, chainDone = 0;
    p.onUpdate = [&](Probe& self) {
        // Starts the work once, in the third update, so that it begins in the middle of a frame
        // and not between frames.
        if (self.updates != 3) return;
        eng.tweens.MoveLocalY(self.object(), 1, 0.5f).OnComplete([&] {
            tweenDone = eng.time.frameCount;
            eng.tweens.MoveLocalY(self.object(), 0, 0.5f).OnComplete([&] {
                chainDone = eng.time.frameCount;
            });
        });
        eng.scheduler.Invoke(&self, 0.5f, [&] { callDone = eng.time.frameCount; });
    };
    Frames(40);
    // Made in frame 3 and lasting 15 frames, so both end in frame 18. If the frame they were made
    // in counted as elapsed time, they would end one frame early.
    EXPECT_EQ(callDone, 18);
    EXPECT_EQ(tweenDone, 18);
    // The second tween is made in frame 18 by the first one's callback and lasts another 15
    // frames.
    EXPECT_EQ(chainDone, 33);
}

// Cancel either leaves the values where they are or jumps to the end and calls OnComplete. It
// covers all tweens of that target and leaves those of other objects running.
TEST_F(TweenTest, StoppingATargetsTweensCompletesThemOrNot) {
    for (bool complete : {false, true}) {
        SCOPED_TRACE(complete ? "completing" : "not completing");
        SceneObject& obj = eng.CreateObject("obj");
        SceneObject& other = eng.CreateObject("other");
        int completions = 0, restarted = 0;
        // A pop-in that restarts itself whenever it completes must not keep completing while it is stopped.
        std::function<void()> again = [&] {
            ++completions;
            // The limit of 100 keeps the test finite: if Cancel also completed the tweens made by
            // the callbacks, the count would be far too high instead of the loop running forever.
            if (restarted++ < 100) eng.tweens.Scale(obj, {2, 2, 2}, 1.0f).OnComplete(again);
        };
        eng.tweens.MoveLocal(obj, {5, 0, 0}, 1.0f).SetEase(Ease::Linear).OnComplete([&] { ++completions; });
        eng.tweens.Scale(obj, {2, 2, 2}, 1.0f).OnComplete(again);
        eng.tweens.MoveLocal(other, {5, 0, 0}, 1.0f);
        Frames(15);

        // Half a second in, the linear move stands at 2.5. Completing handles the tweens that
        // exist at this moment, so the move and the first scale add one completion each.
        eng.tweens.Cancel(obj, complete);
        if (complete) {
            EXPECT_EQ(obj.localPosition(), (Vec3{5, 0, 0}));
            EXPECT_EQ(obj.localScale(), (Vec3{2, 2, 2}));
            EXPECT_EQ(completions, 2);
            EXPECT_TRUE(eng.tweens.IsTweening(obj)) << "the tween its callback started runs on";
        } else {
            EXPECT_NEAR(obj.localPosition().x, 2.5f, 1e-4f);
            EXPECT_EQ(completions, 0);
            EXPECT_FALSE(eng.tweens.IsTweening(obj));
        }
        EXPECT_TRUE(eng.tweens.IsTweening(other));
        Frames(1);
        // The restarted scale has most of its second left, so one more frame adds no completion.
        EXPECT_EQ(completions, complete ? 2 : 0);
        // Destroying the target also ends the restarted tween, whose callback refers to locals of
        // this round.
        eng.Destroy(obj);
        eng.Destroy(other);
        Frames(1);
    }
}

TEST_F(TweenTest, StoppingOneTweenByItsId) {
    SceneObject& obj = eng.CreateObject("obj");
    // The id comes from the handle that the tween call returns, and it can be kept after the
    // handle is gone.
    uint64_t fill = eng.tweens.MoveLocalY(obj, 3, 1.0f).id();
    eng.tweens.Scale(obj, {3, 3, 3}, 0.5f);
    eng.tweens.Cancel(fill);
    // Cancelling the same id again is harmless and must not touch the object's other tween.
    eng.tweens.Cancel(fill);
    Frames(30);
    // Cancelled before its first step, the move has written nothing in a second that would have
    // taken it to 3. The scale on the same object runs to its end.
    EXPECT_EQ(obj.localPosition().y, 0.0f);
    EXPECT_EQ(obj.localScale(), (Vec3{3, 3, 3}));
}

// The tweens are tied to their target in different ways: through the object they move, through the
// owner given to a value tween and through a component. Destroying a parent or just the component
// has to reach them all.
TEST_F(TweenTest, TargetGoingAwayEndsItsTweensWithoutCallbacks) {
    SceneObject& obj = eng.CreateObject("obj");
    SceneObject& child = eng.CreateObject("child", &obj);
    auto& image = child.AddComponent<engine::Image>();
    int callbacks = 0;
    float value = 0;
    auto count = [&] { ++callbacks; };
    eng.tweens.MoveLocal(child, {1, 1, 1}, 1.0f).OnComplete(count).OnUpdate([&](float) { ++callbacks; });
    eng.tweens.Value(&child, 0.0f, 1.0f, 1.0f, [&](float v) { value = v; }).OnComplete(count);
    eng.tweens.Fill(image, 0.0f, 1.0f).OnComplete(count);
    SceneObject& keep = eng.CreateObject("keep");
    auto& keptImage = keep.AddComponent<engine::Image>();
    eng.tweens.Fill(keptImage, 0.0f, 1.0f).OnComplete(count);
    Frames(3);
    // The update callback has already counted during the first three frames, so the counter starts
    // again here. The value is noted too, to show that it stands still afterwards.
    callbacks = 0;
    const float seen = value;

    eng.Destroy(obj);        // the parent: its whole tree goes
    eng.Destroy(keptImage);  // only the image: its object stays
    // Runs past the one-second length, so a tween that had survived would have completed and
    // counted.
    Frames(40);
    EXPECT_EQ(callbacks, 0);
    EXPECT_EQ(value, seen);
    EXPECT_EQ(eng.tweens.Count(), 0u);
}

}  // namespace
}  // namespace enginetest
