#include "services/SoundManager.h"

engine::Ref<SoundManager> SoundManager::Instance;

namespace {
constexpr const char* kSoundKey = "IsSoundOn";
constexpr const char* kMusicKey = "IsMusicOn";
constexpr const char* kVibrationKey = "IsVibrationOn";
constexpr int32_t kOn = 1;
}  // namespace

void SoundManager::OnCreate() {
    // A scene change destroys the previous manager, which expires the slot.
    if (!Instance) Instance = this;
    if (!vibration_) vibration_ = std::make_unique<DesktopVibration>(engine().log());
}

int32_t SoundManager::IsSoundOn() const {
    return engine().prefs().GetInt(kSoundKey, kOn);
}
void SoundManager::SetIsSoundOn(int32_t value) {
    engine().prefs().SetInt(kSoundKey, value);
}
int32_t SoundManager::IsMusicOn() const {
    return engine().prefs().GetInt(kMusicKey, kOn);
}
void SoundManager::SetIsMusicOn(int32_t value) {
    engine().prefs().SetInt(kMusicKey, value);
}
int32_t SoundManager::IsVibrationOn() const {
    return engine().prefs().GetInt(kVibrationKey, kOn);
}
void SoundManager::SetIsVibrationOn(int32_t value) {
    engine().prefs().SetInt(kVibrationKey, value);
}

void SoundManager::PlayVibration(float vibrationValue, int /*feedback*/) {
    if (IsVibrationOn() != kOn || !vibration_) return;
    vibration_->Vibrate(static_cast<int>(vibrationValue));
}
