#include <gtest/gtest.h>

#include "app/window/Letterbox.h"

namespace {

struct Case {
    float w, h;
    window::Letterbox expected;
};

TEST(Letterbox, FitsTheReferenceScreenCentredInAnyWindow) {
    const Case cases[] = {
        {540, 960, {0, 0, 540, 960}},      // the default window: no bars
        {1080, 960, {270, 0, 540, 960}},   // too wide: bars left and right
        {540, 1200, {0, 120, 540, 960}},   // too tall: bars above and below
        {2160, 3840, {0, 0, 2160, 3840}},  // high resolution, same shape
    };
    for (const Case& c : cases) {
        window::Letterbox b = window::Letterbox::Fit(c.w, c.h);
        EXPECT_FLOAT_EQ(b.x, c.expected.x) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.y, c.expected.y) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.width, c.expected.width) << c.w << "x" << c.h;
        EXPECT_FLOAT_EQ(b.height, c.expected.height) << c.w << "x" << c.h;
    }
}

TEST(Letterbox, MapsWindowPointsToReferenceUnitsAndBack) {
    window::Letterbox b =
        window::Letterbox::Fit(1080, 960);  // 0.5 window units per reference unit, x from 270
    engine::Vec2 corner = b.ToReference({270, 0});
    EXPECT_FLOAT_EQ(corner.x, 0);
    EXPECT_FLOAT_EQ(corner.y, 0);
    engine::Vec2 far = b.ToReference({810, 960});
    EXPECT_FLOAT_EQ(far.x, 1080);
    EXPECT_FLOAT_EQ(far.y, 1920);
    // A click on a bar lands outside the reference screen, where no widget is.
    EXPECT_LT(b.ToReference({100, 480}).x, 0);
    engine::Vec2 round = b.ToWindow(b.ToReference({333, 444}));
    EXPECT_NEAR(round.x, 333, 1e-3);
    EXPECT_NEAR(round.y, 444, 1e-3);
}

TEST(Letterbox, ZeroSizedWindowGivesAnEmptyBox) {
    window::Letterbox b = window::Letterbox::Fit(0, 0);
    EXPECT_EQ(b.width, 0);
    engine::Vec2 p = b.ToReference({10, 10});
    EXPECT_EQ(p.x, 0);
}

}  // namespace
