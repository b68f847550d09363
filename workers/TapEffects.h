// The answer to a tap on the island: a particle burst where the tap hit, a short vibration, the tap sound,
// and the economy manager's tap flag held up while taps keep coming.
#pragma once
#include <cstdint>

#include "engine/Engine.h"

namespace TapEffect {

/// Tests each new press of the primary pointer against the island and plays the tap feedback on a hit.
class TapEffects : public engine::Component {
  public:
    TapEffects() { stepsEveryFrame = true; }

    /// Reach of the tap ray, in metres.
    static constexpr float kTapDistance = 600.0f;

    /// Layers a tap can hit (bit n for layer n).
    uint32_t tapMask = 0;
    /// The burst played at the hit point.
    engine::ParticleSystem* tapParticle = nullptr;
    /// Seconds the tap flag stays raised after the latest tap.
    float boostTime = 0.4f;
    /// The pointer-over-UI test; when not set, no touch counts as over the UI.
    const engine::Input* eventSystem = nullptr;

    /// Lowers the tap flag. Run only by the timer that each tap restarts.
    void SetBoost();
    /// True when a current touch is over a UI element.
    bool IsPointerOverUiObject();
    /// Shows the burst at the latest hit and plays it.
    void ShowParticleForDevice();

    /// The ray of the latest tap.
    const engine::Ray& ray() const { return _ray; }
    /// The hit of the latest tap that hit the island.
    const engine::RaycastHit& hit() const { return _hit; }

  protected:
    void OnCreate() override;
    void OnUpdate(float dt) override;

  private:
    engine::Ref<engine::Camera> _cam;
    engine::Ray _ray;
    engine::RaycastHit _hit;
    engine::Touch _touch;
    int32_t _counter = 0;
    engine::TaskId boostTimer_ = 0;
};

}  // namespace TapEffect
