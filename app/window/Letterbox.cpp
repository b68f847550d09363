/*
 * Computes the centred reference rectangle and converts points between it and the window; a window
 * without area gives an empty box.
 */
#include "app/window/Letterbox.h"

#include <algorithm>

#include "engine/Ui.h"

namespace window {

Letterbox Letterbox::Fit(float windowWidth, float windowHeight) {
    // The tighter side decides: 1280 x 960 gives min(1.185, 0.5) = 0.5, so the box is 540 x 960 at
    // x = 370.
    float s = std::min(windowWidth / engine::kReferenceWidth, windowHeight / engine::kReferenceHeight);
    if (s <= 0) return {};
    float w = engine::kReferenceWidth * s, h = engine::kReferenceHeight * s;
    return {(windowWidth - w) * 0.5f, (windowHeight - h) * 0.5f, w, h};
}

float Letterbox::Scale() const {
    return width / engine::kReferenceWidth;
}

engine::Vec2 Letterbox::ToReference(engine::Vec2 p) const {
    float s = Scale();
    if (s <= 0) return {};
    return {(p.x - x) / s, (p.y - y) / s};
}

engine::Vec2 Letterbox::ToWindow(engine::Vec2 p) const {
    float s = Scale();
    return {x + p.x * s, y + p.y * s};
}

}  // namespace window
