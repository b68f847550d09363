// The desktop's extras on the pointer: the plain wheel, and pinches fed in by a script.
#include <gtest/gtest.h>

#include "app/window/PointerInput.h"

namespace {

// At 540 x 960 the box fills the window with no bars, at half a window unit per reference unit.
const window::Letterbox kBox = window::Letterbox::Fit(540, 960);
const engine::Vec2 kWindow{540, 960};

// Zeroing the event leaves the direction at SDL_MOUSEWHEEL_NORMAL, so a positive count means away
// from the user.
SDL_Event Wheel(int notches) {
    SDL_Event e{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = notches;
    return e;
}

TEST(DesktopInput, ThePlainWheelCountsNotchesForOneFrameAndTouchesNothing) {
    // The modifier state is global to SDL, so it is set before the first event and put back to
    // none at the end.
    SDL_SetModState(KMOD_NONE);
    window::PointerInput in;
    in.Handle(Wheel(1), kBox, kWindow, 0);
    in.Handle(Wheel(2), kBox, kWindow, 0);
    SDL_Event flipped = Wheel(1);
    flipped.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    // The three events add up within the frame: 1 + 2 - 1 = 2.
    in.Handle(flipped, kBox, kWindow, 0);
    window::PointerFrame f = in.NextFrame(0.01);
    EXPECT_FLOAT_EQ(f.scroll, 2.0f) << "a flipped wheel turns the other way";
    EXPECT_TRUE(f.touches.empty());
    // Reading a frame uses up the notches, so the next one starts from zero.
    EXPECT_FLOAT_EQ(in.NextFrame(0.02).scroll, 0.0f);
    // With ctrl it is a pinch instead.
    SDL_SetModState(KMOD_LCTRL);
    in.Handle(Wheel(1), kBox, kWindow, 0.03);
    f = in.NextFrame(0.04);
    EXPECT_FLOAT_EQ(f.scroll, 0.0f);
    EXPECT_EQ(f.touches.size(), 2u);
    SDL_SetModState(KMOD_NONE);
}

TEST(DesktopInput, AScriptedPinchSpreadsTwoFingersAboutItsCentre) {
    window::PointerInput in;
    const float start = window::PointerInput::kPinchStartDistance;
    // The first frame reports the fingers at the start distance, and the factor of 2 shows in the
    // frame after.
    in.Pinch(2.0f, {540, 960}, 0);
    window::PointerFrame a = in.NextFrame(0);
    ASSERT_EQ(a.touches.size(), 2u);
    EXPECT_TRUE(a.presses.empty()) << "a pinch presses no button";
    EXPECT_NEAR(a.touches[1].position.x - a.touches[0].position.x, start, 1e-3f) << "down where they start";
    window::PointerFrame b = in.NextFrame(0.03);
    EXPECT_NEAR(b.touches[1].position.x - b.touches[0].position.x, 2 * start, 1e-3f);
    // Factors multiply while the fingers are down: 2 * 1.5 = 3 times the start distance. The gap
    // grows by one start distance, shared by both fingers, so the right one moves by half of it.
    in.Pinch(1.5f, {540, 960}, 0.06);
    window::PointerFrame c = in.NextFrame(0.06);
    EXPECT_NEAR(c.touches[1].position.x - c.touches[0].position.x, 3 * start, 1e-2f);
    EXPECT_NEAR(c.touches[1].deltaPosition.x, start / 2, 1e-2f);
    EXPECT_NEAR((c.touches[0].position.x + c.touches[1].position.x) / 2, 540, 1e-3f);
}

}  // namespace
