// The game's sound: short effects for what the player does and gains, and a quiet music loop, each an
// engine::AudioSource that the window plays. The player's sound and music settings mute them at once.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

#include "engine/AudioSource.h"
#include "engine/Engine.h"

/// Plays the effect sounds as the game changes and keeps every source muted as the settings say.
///
/// It watches the game rather than being called from it, so that the economy and the panels need not know
/// about sound: each frame it compares what it sees with the frame before (blocks paid, upgrade levels,
/// gems, the player's level, panels open) and plays one sound per kind of change.
class GameSounds : public engine::Component {
  public:
    GameSounds() { stepsEveryFrame = true; }

    /// The registered sound player; the latest one created wins.
    static engine::Ref<GameSounds> Instance;

    /// The effect sounds.
    enum class Sound { Block, Purchase, LevelUp, Gem, Tap, Panel };
    static constexpr size_t kSoundCount = 6;

    /// The source of each effect, in Sound order; a missing one stays silent.
    std::array<engine::AudioSource*, kSoundCount> effects{};
    /// The music loop.
    engine::AudioSource* music = nullptr;

    /// Plays an effect now (unless sound is off).
    void Play(Sound sound);
    /// The source of an effect, or null.
    engine::AudioSource* Source(Sound sound) const { return effects[static_cast<size_t>(sound)]; }

  protected:
    void OnCreate() override;
    void OnStart() override;
    void OnUpdate(float dt) override;

  private:
    // What the last frame showed of the game; the first look only takes a baseline.
    struct Seen {
        int64_t blocks = 0;
        int64_t upgradeLevels = 0;
        int32_t gems = 0;
        int32_t level = 0;
        size_t panels = 0;
        bool nextWorld = false;
    };
    Seen Look() const;
    void ApplySettings();
    // Whether anything ApplySettings reads has changed since it last ran: the store, the settings object,
    // the sources.
    bool SettingsMayHaveMoved() const;

    Seen seen_;
    bool looked_ = false;
    // What the last ApplySettings saw.
    struct Applied {
        bool done = false;
        uint64_t revision = 0;
        const void* settings = nullptr;
        std::array<engine::AudioSource*, kSoundCount> effects{};
        engine::AudioSource* music = nullptr;
    };
    Applied applied_;
};
