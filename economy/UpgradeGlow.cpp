/*
 * Shows or hides a button's halo and, while it is lit, chains tweens that breathe in and out.
 */
#include "economy/UpgradeGlow.h"

namespace UI {

void UpgradeGlow::Light(bool on) {
    if (!glow || on == lit()) return;
    engine::SceneObject& o = glow->object();
    // Taken once, before any breath has changed the alpha, so later calls restore the authored
    // opacity.
    if (!hasColor_) {
        color_ = glow->color;
        hasColor_ = true;
    }
    engine().tweens.Cancel(o);
    o.SetLocalScale({1, 1, 1});
    glow->color = color_;
    o.SetActive(on);
    if (on) Breathe(true);
}

void UpgradeGlow::Breathe(bool in) {
    engine::Ref<UpgradeGlow> self(this);
    engine()
        .tweens
        .Value(&glow->object(), in ? 0.0f : 1.0f, in ? 1.0f : 0.0f, kBreathSeconds,
               [self](float v) {
                   UpgradeGlow* g = self.get();
                   if (!g || !g->glow) return;
                   // An authored alpha of 0.8 runs from 0.28 at v = 0 to 0.8 at v = 1.
                   g->glow->color.a = g->color_.a * (kDimmest + (1.0f - kDimmest) * v);
                   const float s = 1.0f + kSwell * v;
                   g->glow->object().SetLocalScale({s, s, 1.0f});
               })
        .OnComplete([self, in] {
            // A darkened glow ends the chain here.
            if (UpgradeGlow* g = self.get(); g && g->lit()) g->Breathe(!in);
        });
}

}  // namespace UI
