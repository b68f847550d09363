/*
 * Feeds hand-made SDL events to PointerInput and reads back the touches one frame at a time.
 * Handle takes an event with its time, and NextFrame reports the fingers with their phase,
 * position and movement in reference units. Mouse, touch screen and ctrl-wheel pinches come out in
 * the same list. The order of calls is part of what is tested, since a NextFrame uses up the
 * changes made before it. Times are passed in, so no test has to wait.
 */
#include <gtest/gtest.h>

#include "app/window/PointerInput.h"

namespace {

using engine::TouchPhase;

// A 540 x 960 window: half a window unit per reference unit.
const window::Letterbox kBox = window::Letterbox::Fit(540, 960);
// Finger events carry fractions of the window, so its size is needed to place them.
const engine::Vec2 kWindow{540, 960};

// SDL_Event is a union, and motion and button events keep their coordinates in different members,
// so the type decides which one to fill.
SDL_Event Mouse(Uint32 type, int x, int y) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

// SDL gives finger positions from 0 to 1: an x of 0.5 is 270 in this window and 540 in reference
// units.
SDL_Event Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = 1;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

TEST(PointerInput, MouseIsFingerZeroWithPhasesAndDeltasInReferenceUnits) {
    window::PointerInput in;
    in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 100, 200), kBox, kWindow, 0);
    auto f1 = in.NextFrame(0);
    ASSERT_EQ(f1.touches.size(), 1u);
    EXPECT_EQ(f1.touches[0].fingerId, 0);
    EXPECT_EQ(f1.touches[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(f1.touches[0].position.x, 200);
    EXPECT_FLOAT_EQ(f1.touches[0].position.y, 400);
    ASSERT_EQ(f1.presses.size(), 1u);

    auto f2 = in.NextFrame(0.03);  // held still
    ASSERT_EQ(f2.touches.size(), 1u);
    EXPECT_EQ(f2.touches[0].phase, TouchPhase::Stationary);
    EXPECT_TRUE(f2.presses.empty());

    // From (100, 200) to (120, 180) is 20 right and 20 up in the window, which doubles to a delta
    // of (40, -40).
    in.Handle(Mouse(SDL_MOUSEMOTION, 110, 190), kBox, kWindow, 0.04);
    in.Handle(Mouse(SDL_MOUSEMOTION, 120, 180), kBox, kWindow, 0.05);
    auto f3 = in.NextFrame(0.06);
    EXPECT_EQ(f3.touches[0].phase, TouchPhase::Moved);
    EXPECT_FLOAT_EQ(f3.touches[0].deltaPosition.x, 40);  // both motions add up
    EXPECT_FLOAT_EQ(f3.touches[0].deltaPosition.y, -40);

    // The release is reported for one frame as Ended, and the finger is gone from the next.
    in.Handle(Mouse(SDL_MOUSEBUTTONUP, 120, 180), kBox, kWindow, 0.07);
    auto f4 = in.NextFrame(0.08);
    EXPECT_EQ(f4.touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(in.NextFrame(0.1).touches.empty());
}

TEST(PointerInput, ClickInsideOneFrameStillBeginsThenEnds) {
    window::PointerInput in;
    in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 50, 50), kBox, kWindow, 0);
    // Both events arrive before a frame is read. The release is held back a frame, so that a fast
    // click is still seen to begin; the move from 50 to 60 then shows up as a delta of 20.
    in.Handle(Mouse(SDL_MOUSEBUTTONUP, 60, 50), kBox, kWindow, 0);
    auto a = in.NextFrame(0);
    ASSERT_EQ(a.touches.size(), 1u);
    EXPECT_EQ(a.touches[0].phase, TouchPhase::Began);
    EXPECT_FLOAT_EQ(a.touches[0].position.x, 100);  // where it went down
    auto b = in.NextFrame(0.03);
    ASSERT_EQ(b.touches.size(), 1u);
    EXPECT_EQ(b.touches[0].phase, TouchPhase::Ended);
    EXPECT_FLOAT_EQ(b.touches[0].deltaPosition.x, 20);
}

TEST(PointerInput, TouchFingersGetSmallIdsAndEmulatedMouseEventsAreIgnored) {
    window::PointerInput in;
    in.Handle(Finger(SDL_FINGERDOWN, 77, 0.5f, 0.5f), kBox, kWindow, 0);
    in.Handle(Finger(SDL_FINGERDOWN, 99, 0.25f, 0.75f), kBox, kWindow, 0);
    // SDL also sends mouse events for touches, marked with this id. Counting them would add a
    // third finger.
    SDL_Event emulated = Mouse(SDL_MOUSEBUTTONDOWN, 270, 480);
    emulated.button.which = SDL_TOUCH_MOUSEID;
    in.Handle(emulated, kBox, kWindow, 0);
    auto f = in.NextFrame(0);
    ASSERT_EQ(f.touches.size(), 2u);
    EXPECT_EQ(f.touches[0].fingerId, 0);
    EXPECT_EQ(f.touches[1].fingerId, 1);
    EXPECT_FLOAT_EQ(f.touches[0].position.x, 540);
    EXPECT_FLOAT_EQ(f.touches[1].position.y, 1440);

    // Finger 77 had id 0, which is free once its Ended frame has been read. The next finger gets
    // that id but stands second in the list, so position in the list and id are not the same
    // thing.
    in.Handle(Finger(SDL_FINGERUP, 77, 0.5f, 0.5f), kBox, kWindow, 0.01);
    auto g = in.NextFrame(0.03);
    EXPECT_EQ(g.touches[0].phase, TouchPhase::Ended);
    EXPECT_EQ(g.touches[1].phase, TouchPhase::Stationary);
    // The freed id goes to the next finger down.
    in.Handle(Finger(SDL_FINGERDOWN, 5, 0.1f, 0.1f), kBox, kWindow, 0.04);
    auto h = in.NextFrame(0.06);
    ASSERT_EQ(h.touches.size(), 2u);
    EXPECT_EQ(h.touches[1].fingerId, 0);
    EXPECT_EQ(h.touches[1].phase, TouchPhase::Began);
}

TEST(PointerInput, CtrlWheelPinchesTwoFingersApartAndLiftsThemWhenIdle) {
    window::PointerInput in;
    SDL_SetModState(KMOD_LCTRL);
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    wheel.wheel.y = 1;
    // The pinch is centred on the pointer, so the mouse is moved first: 270 in the window is 540
    // in reference units.
    in.Handle(Mouse(SDL_MOUSEMOTION, 270, 480), kBox, kWindow, 0);
    in.Handle(wheel, kBox, kWindow, 0);
    auto a = in.NextFrame(0.01);
    ASSERT_EQ(a.touches.size(), 2u);
    EXPECT_EQ(a.touches[0].phase, TouchPhase::Began);
    EXPECT_TRUE(a.presses.empty()) << "a pinch presses no button";
    float before = a.touches[1].position.x - a.touches[0].position.x;
    EXPECT_NEAR((a.touches[0].position.x + a.touches[1].position.x) / 2, 540, 1e-3);

    in.Handle(wheel, kBox, kWindow, 0.05);
    auto b = in.NextFrame(0.06);
    ASSERT_EQ(b.touches.size(), 2u);
    EXPECT_EQ(b.touches[0].phase, TouchPhase::Moved);
    EXPECT_GT(b.touches[1].position.x - b.touches[0].position.x, before) << "wheel up spreads the fingers";

    // One notch up, another up and three down leave a net of one down, so the fingers end closer
    // than in the first frame.
    wheel.wheel.y = -3;
    in.Handle(wheel, kBox, kWindow, 0.07);
    auto c = in.NextFrame(0.08);
    EXPECT_LT(c.touches[1].position.x - c.touches[0].position.x, before) << "wheel down brings them together";

    // The last notch came at 0.07, so by now the idle time has passed and the fingers lift.
    auto d = in.NextFrame(0.08 + window::PointerInput::kPinchIdleSeconds);
    ASSERT_EQ(d.touches.size(), 2u);
    EXPECT_EQ(d.touches[0].phase, TouchPhase::Ended);
    EXPECT_TRUE(in.NextFrame(1).touches.empty());

    // Without ctrl the wheel is not a pinch.
    SDL_SetModState(KMOD_NONE);
    // The same event as before, so the missing modifier is the sole difference.
    in.Handle(wheel, kBox, kWindow, 2);
    EXPECT_TRUE(in.NextFrame(2).touches.empty());
}

TEST(PointerInput, CancelAllLiftsEveryFingerAsCancelled) {
    window::PointerInput in;
    in.Handle(Mouse(SDL_MOUSEBUTTONDOWN, 10, 10), kBox, kWindow, 0);
    // This frame reports the finger as Began; the cancel then acts on a finger that has already
    // been seen.
    in.NextFrame(0);
    in.CancelAll();
    auto f = in.NextFrame(0.03);
    ASSERT_EQ(f.touches.size(), 1u);
    EXPECT_EQ(f.touches[0].phase, TouchPhase::Canceled);
    EXPECT_EQ(in.fingerCount(), 0u);
}

}  // namespace
