// Where the portrait reference screen (1080 x 1920) sits inside a window of any shape.
#pragma once
#include "engine/Math.h"

namespace window {

/// The largest centred rectangle of the reference aspect inside a window, in window units.
struct Letterbox {
    float x = 0, y = 0, width = 0, height = 0;

    /// Fits the reference screen into a window of `windowWidth` x `windowHeight`.
    static Letterbox Fit(float windowWidth, float windowHeight);
    /// Window units per reference unit.
    float Scale() const;
    /// A window point to reference units (outside the box gives values outside 0..1080 / 0..1920).
    engine::Vec2 ToReference(engine::Vec2 windowPoint) const;
    /// A reference point to window units.
    engine::Vec2 ToWindow(engine::Vec2 referencePoint) const;
    /// The same box in another unit (drawable pixels on a high-DPI screen).
    Letterbox Scaled(float sx, float sy) const { return {x * sx, y * sy, width * sx, height * sy}; }
};

}  // namespace window
