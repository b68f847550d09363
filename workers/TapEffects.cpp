/*
 * Answers a press that hits an object in the tap mask. Each frame the tests run in turn, from
 * touches over the UI to a new press, a live camera and the ray hit, and the first that fails ends
 * the step. A hit is kept in `_hit`, which ShowParticleForDevice reads, so the raycast has to come
 * first.
 */
#include "workers/TapEffects.h"

#include <exception>
#include <string>

#include "economy/GameManager.h"
#include "services/SoundManager.h"
#include "workers/GameSounds.h"

namespace TapEffect {
namespace {
// The tap's vibration: 1 ms, a tick rather than a buzz.
constexpr float kVibration = 1.0f;
}  // namespace

void TapEffects::OnCreate() {
    _cam = engine::Camera::Main(engine());
}

void TapEffects::OnUpdate(float) {
    if (IsPointerOverUiObject()) return;
    const engine::Input& input = engine().input;
    if (!input.pointerDown()) return;
    engine::Camera* cam = _cam.get();
    if (!cam) return;
    _ray = engine::physics::ScreenPointToRay(*cam, input.pointerPosition());
    if (!engine::physics::Raycast(engine(), _ray, kTapDistance, tapMask, &_hit)) return;

    ShowParticleForDevice();
    if (auto* sounds = GameSounds::Instance.get()) sounds->Play(GameSounds::Sound::Tap);
    // Caught here so that a failing vibration is logged and the timer and tap flag below are still
    // set.
    try {
        if (auto* sound = SoundManager::Instance.get()) sound->PlayVibration(kVibration);
    } catch (const std::exception& e) {
        engine().log().Error(std::string("tap vibration failed: ") + e.what());
    }
    // Each tap moves the flag's end to boostTime after it.
    engine().scheduler.Cancel(boostTimer_);
    // With a boostTime of 0.4, taps at 0 s and 0.3 s lower the flag once, at 0.7 s.
    boostTimer_ = engine().scheduler.Invoke(this, boostTime, [this] { SetBoost(); });
    if (auto* gm = Managers::GameManager::Instance.get()) gm->isTap = true;
}

void TapEffects::SetBoost() {
    if (auto* gm = Managers::GameManager::Instance.get()) gm->isTap = false;
}

bool TapEffects::IsPointerOverUiObject() {
    if (!eventSystem) return false;
    const auto& touches = eventSystem->touches();
    for (_counter = 0; _counter < static_cast<int32_t>(touches.size()); ++_counter) {
        _touch = touches[static_cast<size_t>(_counter)];
        if (eventSystem->IsOverUi(_touch.fingerId)) return true;
    }
    return false;
}

void TapEffects::ShowParticleForDevice() {
    if (!tapParticle) return;
    engine::SceneObject& o = tapParticle->object();
    o.SetActive(true);
    o.SetPosition(_hit.point);
    tapParticle->Play();
}

}  // namespace TapEffect
