#include "services/SoundManager.h"

#include <limits>

#include "services/Platform.h"

engine::Ref<SoundManager> SoundManager::Instance;

namespace {
constexpr const char* kSoundKey = "IsSoundOn";
constexpr const char* kMusicKey = "IsMusicOn";
constexpr const char* kVibrationKey = "IsVibrationOn";
constexpr int32_t kOn = 1;

// Every int is a valid setting (1 is on, anything else off), so only a value that is not an int at all is
// rejected; it reads as the default, on.
int32_t ReadSetting(const engine::PlayerPrefs& prefs, const char* key) {
    return prefs.GetIntInRange(key, kOn, std::numeric_limits<int32_t>::min(),
                               std::numeric_limits<int32_t>::max());
}
}  // namespace

void SoundManager::OnCreate() {
    // A scene change destroys the previous manager, which expires the slot.
    if (!Instance) Instance = this;
}

void SoundManager::SetVibration(std::unique_ptr<Vibration> vibration) {
    Platform::Of(engine()).vibration = std::move(vibration);
}

int32_t SoundManager::IsSoundOn() const {
    return ReadSetting(engine().prefs(), kSoundKey);
}
void SoundManager::SetIsSoundOn(int32_t value) {
    engine().prefs().SetInt(kSoundKey, value);
}
int32_t SoundManager::IsMusicOn() const {
    return ReadSetting(engine().prefs(), kMusicKey);
}
void SoundManager::SetIsMusicOn(int32_t value) {
    engine().prefs().SetInt(kMusicKey, value);
}
int32_t SoundManager::IsVibrationOn() const {
    return ReadSetting(engine().prefs(), kVibrationKey);
}
void SoundManager::SetIsVibrationOn(int32_t value) {
    engine().prefs().SetInt(kVibrationKey, value);
}

bool SoundManager::CanVibrate() const {
    const Vibration* motor = Platform::Of(engine()).vibration.get();
    return motor && motor->HasVibrator();
}

void SoundManager::PlayVibration(float vibrationValue, int /*feedback*/) {
    if (IsVibrationOn() != kOn) return;
    Platform::Of(engine()).vibration->Vibrate(static_cast<int>(vibrationValue));
}
