#pragma once
// The engine's audio backend on the page's Web Audio context. Each playing source has
// one voice (a buffer source and its gain) that loops when the source does; one-shot
// sounds get a voice each that belongs to no source. Clips arrive decoded by the
// engine; each becomes an AudioBuffer once, kept while the backend lives. Browsers
// start the context only after a tap: the page resumes it on the first one, and sounds
// started before then begin with it.

#include <set>

#include "engine/AudioBackend.h"

namespace frontend {

class WebAudioBackend : public engine::AudioBackend {
public:
    /// Null with the reason when the page has no Web Audio.
    static std::shared_ptr<WebAudioBackend> Open(std::string& error);
    WebAudioBackend() = default;
    ~WebAudioBackend() override;

    void OnPlay(engine::AudioSource& source, const engine::AudioClip& clip, float atSecond) override;
    void OnPause(engine::AudioSource& source) override;
    void OnResume(engine::AudioSource& source) override;
    void OnStop(engine::AudioSource& source) override;
    void OnSettings(engine::AudioSource& source) override;
    void OnPlayOneShot(engine::AudioSource& source, const engine::AudioClip& clip,
                       float volumeScale) override;

    /// Silences (or brings back) the whole page's sound while the application is paused.
    void SetApplicationPaused(bool paused);

private:
    /// The clip's AudioBuffer handle, made on first use.
    int Buffer(const engine::AudioClip& clip);
    static float Gain(const engine::AudioSource& source, float scale);

    std::set<int> buffers_; // clip instance ids with a buffer on the page
};

} // namespace frontend
