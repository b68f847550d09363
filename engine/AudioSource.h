// Sounds on scene objects. Game logic plays and mutes them; the window's mixer reads them and is heard.
#pragma once
#include <string>

#include "engine/Component.h"

namespace engine {

/// One sound of the game: a short effect that sounds once per Play(), or a loop (music) that sounds while
/// it is playing. Headless runs keep the counters and play nothing.
class AudioSource : public CopyableComponent<AudioSource> {
  public:
    /// The clip's name; the window knows how each one sounds.
    std::string clip;
    /// Loudness from 0 (silent) to 1.
    float volume = 1.0f;
    /// Plays over and over until stopped (music) instead of once per Play().
    bool loop = false;
    /// Silences the source at once without stopping it: a muted loop resumes when unmuted.
    bool mute = false;
    /// Plays each time the source is enabled, as an effect object that is shown sounds.
    bool playOnEnable = false;

    /// Starts the clip: an effect sounds once more, a loop starts (or keeps) playing.
    void Play() {
        playing = true;
        ++plays;
    }
    /// Stops a loop; effects already sounding run out.
    void Stop() { playing = false; }
    /// Whether Play was called since the last Stop.
    bool playing = false;
    /// How many times Play was called; the mixer starts one sound per call it has not heard yet.
    int plays = 0;

  protected:
    void OnEnable() override {
        if (playOnEnable) Play();
    }
};

}  // namespace engine
