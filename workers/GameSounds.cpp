#include "workers/GameSounds.h"

#include "economy/GameManager.h"
#include "economy/GamePlayGui.h"
#include "services/SoundManager.h"
#include "workers/WorkerManager.h"

engine::Ref<GameSounds> GameSounds::Instance;

namespace {
// The settings store 1 for on; anything else is off.
constexpr int32_t kOn = 1;
}  // namespace

void GameSounds::OnCreate() {
    Instance = this;
}

void GameSounds::OnStart() {
    ApplySettings();
    if (music) music->Play();
}

void GameSounds::Play(Sound sound) {
    if (engine::AudioSource* source = Source(sound)) source->Play();
}

GameSounds::Seen GameSounds::Look() const {
    Seen s;
    if (const auto* wm = WorkerManager::Instance.get()) s.blocks = wm->blocksPainted();
    if (const auto* gm = Managers::GameManager::Instance.get()) {
        s.upgradeLevels = int64_t{gm->earningIndex} + gm->speedIndex + gm->countIndex;
        s.gems = gm->totalDiamonds;
        s.level = gm->currentLevel;
    }
    if (const auto* gui = GamePlayGui::Instance.get()) {
        s.panels = gui->uiStack.size();
        s.nextWorld = gui->nextWorldPanel && gui->nextWorldPanel->activeSelf();
    }
    return s;
}

void GameSounds::OnUpdate(float) {
    if (SettingsMayHaveMoved()) ApplySettings();
    const Seen now = Look();
    if (looked_) {
        if (now.blocks > seen_.blocks) Play(Sound::Block);
        // Money buys upgrade levels; gems buy boosters, time warps and the bigger level-up bonus.
        if (now.upgradeLevels > seen_.upgradeLevels || now.gems < seen_.gems) Play(Sound::Purchase);
        if (now.gems > seen_.gems) Play(Sound::Gem);
        if (now.level > seen_.level) Play(Sound::LevelUp);
        if (now.panels > seen_.panels || (now.nextWorld && !seen_.nextWorld)) Play(Sound::Panel);
    }
    seen_ = now;
    looked_ = true;
}

bool GameSounds::SettingsMayHaveMoved() const {
    return !applied_.done || applied_.revision != engine().prefs().revision() ||
           applied_.settings != SoundManager::Instance.get() || applied_.effects != effects ||
           applied_.music != music;
}

void GameSounds::ApplySettings() {
    // Looked at every frame and read again whenever the store changed, so a settings toggle is obeyed at
    // once; no settings object leaves both on.
    const SoundManager* settings = SoundManager::Instance.get();
    applied_ = {true, engine().prefs().revision(), settings, effects, music};
    const bool soundOn = !settings || settings->IsSoundOn() == kOn;
    const bool musicOn = !settings || settings->IsMusicOn() == kOn;
    for (engine::AudioSource* source : effects)
        if (source) source->mute = !soundOn;
    if (music) music->mute = !musicOn;
}
