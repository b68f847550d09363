/*
 * Runs one icon's show in two phases: a tween scales it up from nothing, and its completion sets
 * the flag that lets the per-frame step fly the icon on until it arrives and hides.
 */
#include "workers/CoinsMove.h"

#include "engine/Random.h"

namespace UI {

void CoinsMove::OnCreate() {
    startPosition = object().position();
}

void CoinsMove::OnEnable() {
    engine::SceneObject& o = object();
    engine().tweens.Cancel(o);
    isMove = false;
    o.SetPosition(startPosition);
    o.SetLocalScale({0, 0, 0});
    const float pop = engine().ProcessWide<engine::Random>().Range(kMinPopSeconds, kMaxPopSeconds);
    engine::Ref<CoinsMove> self(this);
    engine().tweens.Scale(o, {1, 1, 1}, pop).SetEase(engine::Ease::OutBounce).OnComplete([self] {
        if (auto* coin = self.get(); coin && coin->isActiveAndEnabled()) coin->isMove = true;
    });
}

void CoinsMove::OnDisable() {
    // A pop-up cut short by the group hiding must not finish while the icon is away.
    engine().tweens.Cancel(object());
    isMove = false;
}

void CoinsMove::OnUpdate(float dt) {
    if (!isMove) return;
    engine::SceneObject& o = object();
    // With no destination the target is the icon's own position, so the distance is 0 and the
    // first flying step hides it.
    const engine::Vec3 to = destination ? destination->position() : o.position();
    if (engine::Vec3::Distance(o.position(), to) > kArrivalDistance) {
        o.SetPosition(engine::Vec3::MoveTowards(o.position(), to, moveSpeed * dt));
    } else {
        o.SetActive(false);
        isMove = false;
    }
}

}  // namespace UI
