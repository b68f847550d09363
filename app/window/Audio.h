// The game heard: clips synthesised when first needed, mixed on SDL2's audio thread from the scene's
// AudioSources.
// With no audio device (a server, CI) the game runs silent after one log line.
#pragma once
#include <SDL.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/AudioSource.h"
#include "engine/Log.h"

namespace window {

/// Samples per second of every clip and of the output.
inline constexpr int kAudioRate = 44100;

/// The clip of that name as mono samples from -1 to 1 at kAudioRate; empty for a name the game does not use.
/// The effects are short and fade out; "music" is a quiet loop that ends where it began.
std::vector<float> SynthesiseClip(std::string_view name);
/// The names SynthesiseClip knows.
const std::vector<std::string>& ClipNames();

/// Follows the scene's sources and mixes their sounds; no device and no threads of its own, so tests can
/// drive it. The owner keeps Follow and Mix from running at once.
class Mixer {
  public:
    Mixer();
    /// Synthesises the clips of `sources` not made yet, so that Follow finds them ready. Touches no voice: it
    /// may run while Mix does.
    void Prepare(const std::vector<const engine::AudioSource*>& sources);
    /// Starts one sound for each effect played since the last call (unless muted), keeps loops sounding while
    /// they play, unmuted, in the scene, and silences at once whatever a source muted has sounding.
    void Follow(const std::vector<const engine::AudioSource*>& sources);
    /// Mixes `count` samples into `out` (replacing what is there), clipped to 16 bits.
    void Mix(int16_t* out, int count);
    /// Sounds playing now, loops included.
    size_t voiceCount() const { return voices_.size(); }
    /// Effects started so far.
    long started() const { return started_; }

    /// Sounds that may play at once; the oldest effect makes way for a new one.
    static constexpr size_t kMaxVoices = 24;

  private:
    struct Voice {
        const std::vector<float>* clip;
        size_t at;
        float volume;
        const void* source;
        bool loop;
    };
    struct Tracked {
        engine::Ref<engine::AudioSource> life;
        int plays = 0;
    };
    void Start(const std::vector<float>& clip, float volume, const void* source, bool loop);
    void StopVoicesOf(const void* source, bool loops);
    // The clip of that name, synthesised on first use; null for a name the game does not use.
    const std::vector<float>* Clip(const std::string& name);

    // Made on first use: the music alone takes milliseconds the first frame should not wait for. Nodes keep
    // their place when others are added, so a voice may point into one while a clip is being made.
    std::unordered_map<std::string, std::vector<float>> clips_;
    std::unordered_map<const engine::AudioSource*, Tracked> tracked_;
    std::vector<Voice> voices_;
    std::vector<const engine::AudioSource*> looping_;
    std::vector<float> mix_;
    long started_ = 0;
};

/// The audio device and its mixer.
class Audio {
  public:
    Audio() = default;
    /// Closes the device.
    ~Audio();
    Audio(const Audio&) = delete;
    Audio& operator=(const Audio&) = delete;

    /// Opens the default output (16-bit mono at kAudioRate). Without one, writes one line to `log` and
    /// returns false: the game goes on silent.
    bool Open(engine::Log& log);
    bool isOpen() const { return device_ != 0; }
    /// Hands this frame's sources to the mixer.
    void Update(const std::vector<const engine::AudioSource*>& sources);

  private:
    // Opens the device on the started subsystem: empty, or why it could not.
    std::string OpenDevice();
    static void Callback(void* self, Uint8* stream, int bytes);
    Mixer mixer_;
    SDL_AudioDeviceID device_ = 0;
    bool subsystem_ = false;
};

}  // namespace window
