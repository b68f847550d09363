#include "app/window/Audio.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace window {
namespace {

constexpr float kTau = 6.2831853f;

// A tone of `freq` Hz: sine with a touch of its octave, so small speakers carry it.
float Tone(float freq, float t) {
    return std::sin(kTau * freq * t) + 0.25f * std::sin(2.0f * kTau * freq * t);
}

// Soft triangle, for the music's melody.
float Triangle(float freq, float t) {
    const float phase = std::fmod(freq * t, 1.0f);
    return 4.0f * std::fabs(phase - 0.5f) - 1.0f;
}

// Attack and exponential decay: a struck sound that fades by itself.
float Strike(float t, float attack, float decay) {
    if (t < 0) return 0;
    return std::min(1.0f, t / attack) * std::exp(-t / decay);
}

std::vector<float> Buffer(float seconds) {
    return std::vector<float>(static_cast<size_t>(seconds * kAudioRate), 0.0f);
}

float Time(size_t i) {
    return static_cast<float>(i) / static_cast<float>(kAudioRate);
}

// Notes one after the other, each struck at its start.
std::vector<float> Notes(std::initializer_list<float> freqs, float step, float decay, float tail) {
    std::vector<float> out = Buffer(step * static_cast<float>(freqs.size()) + tail);
    float start = 0;
    for (float f : freqs) {
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = Time(i) - start;
            if (t >= 0) out[i] += 0.5f * Strike(t, 0.004f, decay) * Tone(f, t);
        }
        start += step;
    }
    return out;
}

// A quiet loop of eight bars: a pentatonic tune over a slow bass, exactly 8 s so it joins up.
std::vector<float> Music() {
    std::vector<float> out = Buffer(8.0f);
    constexpr float kBeat = 0.5f;
    // Scale degrees of the tune, one per beat; -1 rests.
    constexpr int kTune[16] = {0, 2, 4, 7, 4, 2, 0, -1, 2, 4, 7, 9, 7, 4, 2, -1};
    constexpr float kPentatonic[10] = {392.0f, 440.0f, 493.9f, 587.3f,  659.3f,
                                       784.0f, 880.0f, 987.8f, 1174.7f, 1318.5f};
    constexpr float kBass[4] = {98.0f, 130.8f, 110.0f, 146.8f};
    for (size_t i = 0; i < out.size(); ++i) {
        const float t = Time(i);
        const int beat = static_cast<int>(t / kBeat);
        const float inBeat = t - static_cast<float>(beat) * kBeat;
        float v = 0;
        if (int note = kTune[beat % 16]; note >= 0) {
            const int degree = std::min(note, 9);
            v += 0.22f * Strike(inBeat, 0.01f, 0.25f) * Triangle(kPentatonic[degree], t);
        }
        const int bar = static_cast<int>(t / (4 * kBeat));
        const float inBar = t - static_cast<float>(bar) * 4 * kBeat;
        // The bass swells and fades within its bar, so the loop's end meets its start in silence.
        const float swell = std::sin(3.14159265f * inBar / (4 * kBeat));
        v += 0.28f * swell * std::sin(kTau * kBass[bar % 4] * t);
        out[i] = v;
    }
    return out;
}

}  // namespace

const std::vector<std::string>& ClipNames() {
    static const std::vector<std::string> names{"block", "purchase", "levelUp", "gem",
                                                "tap",   "panel",    "music"};
    return names;
}

namespace {

// An effect ends in a short fade, so that cutting it off at its last sample does not click.
std::vector<float> FadedOut(std::vector<float> clip) {
    const size_t fade = std::min(clip.size(), static_cast<size_t>(kAudioRate / 50));
    for (size_t i = 0; i < fade; ++i)
        clip[clip.size() - 1 - i] *= static_cast<float>(i) / static_cast<float>(fade);
    return clip;
}

std::vector<float> Effect(std::string_view name) {
    if (name == "block") return Notes({1318.5f, 1760.0f}, 0.06f, 0.08f, 0.15f);  // a coin's ding
    if (name == "purchase") {
        // A till's two bells over the rattle of its drawer.
        std::vector<float> out = Notes({880.0f, 1318.5f}, 0.09f, 0.12f, 0.25f);
        uint32_t noise = 12345;
        for (size_t i = 0; i < out.size(); ++i) {
            noise = noise * 1664525u + 1013904223u;
            const float white = static_cast<float>(noise >> 8) / static_cast<float>(1u << 24) * 2.0f - 1.0f;
            out[i] += 0.15f * Strike(Time(i), 0.002f, 0.03f) * white;
        }
        return out;
    }
    if (name == "levelUp") return Notes({523.3f, 659.3f, 784.0f, 1046.5f}, 0.1f, 0.2f, 0.45f);
    if (name == "gem") {
        std::vector<float> out = Buffer(0.35f);
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = Time(i);
            const float shimmer = 1.0f + 0.004f * std::sin(kTau * 18.0f * t);
            out[i] =
                0.35f * Strike(t, 0.003f, 0.09f) * (Tone(2093.0f * shimmer, t) + Tone(2637.0f, t - 0.05f));
        }
        return out;
    }
    if (name == "tap") {
        // A soft pop: a falling sine, over in a few hundredths of a second.
        std::vector<float> out = Buffer(0.06f);
        float phase = 0;
        for (size_t i = 0; i < out.size(); ++i) {
            const float t = Time(i);
            phase += kTau * (650.0f - 6000.0f * t) / static_cast<float>(kAudioRate);
            out[i] = 0.6f * Strike(t, 0.001f, 0.015f) * std::sin(phase);
        }
        return out;
    }
    if (name == "panel") return Notes({392.0f, 587.3f}, 0.05f, 0.06f, 0.12f);  // a light pluck
    return {};
}

}  // namespace

std::vector<float> SynthesiseClip(std::string_view name) {
    if (name == "music") return Music();
    return FadedOut(Effect(name));
}

Mixer::Mixer() {
    voices_.reserve(kMaxVoices);
}

const std::vector<float>* Mixer::Clip(const std::string& name) {
    if (auto it = clips_.find(name); it != clips_.end()) return &it->second;
    const auto& names = ClipNames();
    if (std::find(names.begin(), names.end(), name) == names.end()) return nullptr;
    return &clips_.emplace(name, SynthesiseClip(name)).first->second;
}

void Mixer::Prepare(const std::vector<const engine::AudioSource*>& sources) {
    for (const engine::AudioSource* s : sources) Clip(s->clip);
}

void Mixer::Start(const std::vector<float>& clip, float volume, const void* source, bool loop) {
    if (clip.empty()) return;
    if (voices_.size() >= kMaxVoices) {
        auto oldest = std::find_if(voices_.begin(), voices_.end(), [](const Voice& v) { return !v.loop; });
        if (oldest == voices_.end()) return;
        voices_.erase(oldest);
    }
    voices_.push_back({&clip, 0, std::clamp(volume, 0.0f, 1.0f), source, loop});
}

void Mixer::StopVoicesOf(const void* source, bool loops) {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [&](const Voice& v) { return v.source == source && v.loop == loops; }),
                  voices_.end());
}

void Mixer::Follow(const std::vector<const engine::AudioSource*>& sources) {
    // Sources gone from the scene take their loops with them; their effects run out.
    for (auto it = tracked_.begin(); it != tracked_.end();) {
        if (it->second.life) {
            ++it;
            continue;
        }
        StopVoicesOf(it->first, true);
        it = tracked_.erase(it);
    }
    looping_.clear();
    for (const engine::AudioSource* s : sources) {
        auto [it, fresh] = tracked_.try_emplace(s);
        Tracked& t = it->second;
        if (fresh) t.life = engine::Ref<engine::AudioSource>(const_cast<engine::AudioSource*>(s));
        const std::vector<float>* clip = Clip(s->clip);
        const bool known = clip != nullptr;
        if (s->mute) {
            StopVoicesOf(s, false);
        } else if (!s->loop && s->plays != t.plays && known) {
            // However many times it was played since the last frame, one sound.
            Start(*clip, s->volume, s, false);
            ++started_;
        }
        t.plays = s->plays;
        if (s->loop && s->playing && !s->mute && known) looping_.push_back(s);
    }
    // Loops that should sound and do not start; the rest stop.
    for (auto& v : voices_)
        if (v.loop && std::find(looping_.begin(), looping_.end(), v.source) == looping_.end())
            v.source = nullptr;
    StopVoicesOf(nullptr, true);
    for (const engine::AudioSource* s : looping_) {
        const bool sounding = std::any_of(voices_.begin(), voices_.end(),
                                          [s](const Voice& v) { return v.loop && v.source == s; });
        if (!sounding) Start(*Clip(s->clip), s->volume, s, true);
    }
}

void Mixer::Mix(int16_t* out, int count) {
    mix_.assign(static_cast<size_t>(std::max(count, 0)), 0.0f);
    for (Voice& v : voices_) {
        const std::vector<float>& clip = *v.clip;
        for (float& sample : mix_) {
            if (v.at >= clip.size()) {
                if (!v.loop) break;
                v.at = 0;
            }
            sample += clip[v.at++] * v.volume;
        }
    }
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(),
                                 [](const Voice& v) { return !v.loop && v.at >= v.clip->size(); }),
                  voices_.end());
    for (size_t i = 0; i < mix_.size(); ++i)
        out[i] = static_cast<int16_t>(std::lround(std::clamp(mix_[i], -1.0f, 1.0f) * 32767.0f));
}

Audio::~Audio() {
    if (device_) SDL_CloseAudioDevice(device_);
    if (subsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

namespace {
// Sound libraries print their own complaints to stderr when a machine has no sound card; the game says it
// once, in its log. Holds stderr on /dev/null while it lives.
class QuietStderr {
  public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        const int null = open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, STDERR_FILENO);
        if (null >= 0) close(null);
    }
    ~QuietStderr() {
        std::fflush(stderr);
        if (saved_ < 0) return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

  private:
    int saved_ = -1;
};
}  // namespace

bool Audio::Open(engine::Log& log) {
    std::string why;
    {
        QuietStderr quiet;
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            why = SDL_GetError();
        } else {
            subsystem_ = true;
            why = OpenDevice();
        }
    }
    if (device_) return true;
    log.Debug("no audio device (" + why + "): the game runs silent");
    return false;
}

std::string Audio::OpenDevice() {
    SDL_AudioSpec want{};
    want.freq = kAudioRate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = 1024;
    want.callback = &Audio::Callback;
    want.userdata = this;
    SDL_AudioSpec got{};
    // The mixer makes exactly this format; SDL converts for a device that wants another.
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &got, 0);
    if (!device_) return SDL_GetError();
    SDL_PauseAudioDevice(device_, 0);
    return {};
}

void Audio::Update(const std::vector<const engine::AudioSource*>& sources) {
    if (!device_) return;
    // A new clip is made before the lock is taken: the sound already playing does not wait for it.
    mixer_.Prepare(sources);
    SDL_LockAudioDevice(device_);
    mixer_.Follow(sources);
    SDL_UnlockAudioDevice(device_);
}

void Audio::Callback(void* self, Uint8* stream, int bytes) {
    static_cast<Audio*>(self)->mixer_.Mix(reinterpret_cast<int16_t*>(stream), bytes / 2);
}

}  // namespace window
