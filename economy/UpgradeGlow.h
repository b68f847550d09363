// The glow behind an upgrade button the player can buy now: a gold halo that breathes, so that an
// affordable upgrade catches the eye from anywhere on the screen.
#pragma once

#include "engine/Engine.h"
#include "engine/Ui.h"

namespace UI {

/// Lights and darkens one button's glow; the upgrade panel lights it exactly while the button is on.
class UpgradeGlow : public engine::Component {
  public:
    /// One breath, in or out, seconds.
    static constexpr float kBreathSeconds = 0.7f;
    /// The glow's opacity at the bottom of a breath, against its authored one.
    static constexpr float kDimmest = 0.35f;
    /// How much the glow grows at the top of a breath.
    static constexpr float kSwell = 0.04f;

    /// The halo, drawn beneath its button and a little larger; hidden while not lit.
    engine::Image* glow = nullptr;

    /// Lights the glow (it starts breathing) or darkens it (hidden); the same state again changes nothing.
    void Light(bool on);
    /// The glow is lit.
    bool lit() const { return glow && glow->object().activeSelf(); }

  private:
    void Breathe(bool in);

    engine::Color color_{};
    bool hasColor_ = false;
};

}  // namespace UI
