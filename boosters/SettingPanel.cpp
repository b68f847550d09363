#include "boosters/SettingPanel.h"

#include "services/SoundManager.h"

namespace UI {

namespace {
// A missing toggle counts as off, so an update without one stores 0.
int OnOff(const engine::Toggle* toggle) {
    return toggle && toggle->isOn ? 1 : 0;
}
}  // namespace

void SettingPanel::OpenPanel() {
    BasePanel::OpenPanel();
}

void SettingPanel::ClosePanel() {
    BasePanel::ClosePanel();
}

void SettingPanel::OnCreate() {
    // A switch for a motor the device lacks would do nothing: without one the vibration row goes, and the
    // close button and the window's foot close up over the row.
    const auto* sound = SoundManager::Instance.get();
    if (!sound || sound->CanVibrate() || !vibrationToggle) return;
    engine::SceneObject& row = vibrationToggle->object();
    row.SetActive(false);
    if (vibrationLabel) vibrationLabel->SetActive(false);
    if (!closeButton) return;
    const engine::Vec3 close = closeButton->localPosition();
    const float lift = close.y - row.localPosition().y;
    if (lift <= 0) return;  // the row is not above the button: nothing to close up
    closeButton->SetLocalPosition({close.x, close.y - lift, close.z});
    if (!window) return;
    auto* frame = window->GetComponent<engine::Widget>();
    if (!frame) return;
    const engine::Vec3 at = window->localPosition();
    frame->size.y -= lift;
    window->SetLocalPosition({at.x, at.y - lift * 0.5f, at.z});
}

void SettingPanel::OnStart() {
    auto* sound = SoundManager::Instance.get();
    if (!sound) return;
    // Showing the stored state must not write it back: a stored 2 reads as off but stays 2.
    if (soundToggle) soundToggle->SetIsOn(sound->IsSoundOn() == 1, false);
    if (musicToggle) musicToggle->SetIsOn(sound->IsMusicOn() == 1, false);
    if (vibrationToggle) vibrationToggle->SetIsOn(sound->IsVibrationOn() == 1, false);
}

void SettingPanel::SoundUpdate() {
    if (auto* sound = SoundManager::Instance.get()) sound->SetIsSoundOn(OnOff(soundToggle));
}

void SettingPanel::MusicUpdate() {
    if (auto* sound = SoundManager::Instance.get()) sound->SetIsMusicOn(OnOff(musicToggle));
}

void SettingPanel::VibrationUpdate() {
    if (auto* sound = SoundManager::Instance.get()) sound->SetIsVibrationOn(OnOff(vibrationToggle));
}

}  // namespace UI
