#pragma once
// The engine's audio backend on SDL_mixer. Each playing source holds one mixer
// channel (looping sources loop there; music is a looping source like any other), and
// one-shot sounds take a free channel each. Clips arrive decoded by the engine's one
// decoder; they are converted to the device format once and kept while the backend
// lives.

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/AudioBackend.h"

namespace frontend {

class MixerAudioBackend : public engine::AudioBackend {
public:
    /// Opens the audio device; null with the reason when there is none.
    static std::shared_ptr<MixerAudioBackend> Open(std::string& error);
    MixerAudioBackend() = default;
    ~MixerAudioBackend() override;

    void OnPlay(engine::AudioSource& source, const engine::AudioClip& clip, float atSecond) override;
    void OnPause(engine::AudioSource& source) override;
    void OnResume(engine::AudioSource& source) override;
    void OnStop(engine::AudioSource& source) override;
    void OnSettings(engine::AudioSource& source) override;
    void OnPlayOneShot(engine::AudioSource& source, const engine::AudioClip& clip,
                       float volumeScale) override;

    /// Silences (or brings back) every channel while the application is paused; the
    /// channels the game paused itself stay paused.
    void SetApplicationPaused(bool paused);

private:
    struct Converted {
        std::vector<Uint8> bytes;
        Mix_Chunk* chunk = nullptr;
    };
    Mix_Chunk* Chunk(const engine::AudioClip& clip);
    /// The channel the source plays on, or -1.
    int ChannelOf(const engine::AudioSource& source) const;
    static int Volume(const engine::AudioSource& source, float scale);

    int frequency_ = 44100, channels_ = 2;
    Uint16 format_ = AUDIO_S16SYS;
    std::map<int, Converted> chunks_;                // by clip instance id
    std::vector<const engine::AudioSource*> owners_; // per channel: the source on it
    std::vector<bool> gamePaused_;                   // per channel
    std::vector<bool> looping_;                      // per channel: started as a loop
    bool open_ = false;
};

} // namespace frontend
