/*
 * Connects three toggles to the sound manager's stored settings: the start copies the stored
 * values into the toggles, and each update method stores its own toggle's state as 1 or 0. Without
 * a sound manager nothing is read or stored.
 */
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
