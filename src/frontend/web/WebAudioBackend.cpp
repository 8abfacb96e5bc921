/*
 * Turns the engine's audio source events into calls on the page's JavaScript audio functions. A
 * clip's samples are sent the first time its id is seen; after that a play names the clip by id
 * and passes the source's current gain and pitch. Pause, resume, stop and settings find the voice
 * by the source's instance id, while a one-shot carries no voice id and cannot be adjusted once
 * started.
 */
#include "frontend/web/WebAudioBackend.h"

#include <algorithm>
#include <string>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"

// Implemented by the front end's JavaScript library (WebFrontend.js). Voices are keyed
// by the source's instance id; buffers by the clip's.
extern "C" {
int web_audio_open();
void web_audio_close();
void web_audio_buffer(int clip, const float* samples, int frames, int channels, int frequency);
void web_audio_play(int voice, int clip, float atSecond, int loop, float gain, float rate);
void web_audio_pause(int voice, int paused);
void web_audio_stop(int voice);
void web_audio_settings(int voice, int loop, float gain, float rate);
void web_audio_one_shot(int clip, float gain, float rate);
void web_audio_suspend(int suspended);
}

namespace frontend {

std::shared_ptr<WebAudioBackend> WebAudioBackend::Open(std::string& error) {
    if (!web_audio_open()) {
        error = "the page has no Web Audio";
        return nullptr;
    }
    return std::make_shared<WebAudioBackend>();
}

WebAudioBackend::~WebAudioBackend() {
    web_audio_close();
}

// Mute gives 0 but does not prevent the play, so a later OnSettings can make the voice audible.
// Otherwise the product is held to 0..1: volume 0.8 with scale 1.5 gives 1.2, sent as 1.
float WebAudioBackend::Gain(const engine::AudioSource& source, float scale) {
    return source.mute() ? 0.0f : std::clamp(source.volume() * scale, 0.0f, 1.0f);
}

int WebAudioBackend::Buffer(const engine::AudioClip& clip) {
    const int id = clip.GetInstanceID();
    // insert reports true only for an id not yet in the set, so repeated plays skip the sample
    // transfer.
    if (buffers_.insert(id).second)
        web_audio_buffer(id, clip.samples().data(), clip.sampleCount(), clip.channels(), clip.frequency());
    return id;
}

void WebAudioBackend::OnPlay(engine::AudioSource& source, const engine::AudioClip& clip, float atSecond) {
    // Returning before Buffer keeps an empty clip's id out of the set.
    if (clip.sampleCount() == 0) return;
    web_audio_play(source.GetInstanceID(), Buffer(clip), atSecond, source.loop(), Gain(source, 1),
                   source.pitch());
}

void WebAudioBackend::OnPause(engine::AudioSource& source) {
    web_audio_pause(source.GetInstanceID(), 1);
}

void WebAudioBackend::OnResume(engine::AudioSource& source) {
    web_audio_pause(source.GetInstanceID(), 0);
}

void WebAudioBackend::OnStop(engine::AudioSource& source) {
    web_audio_stop(source.GetInstanceID());
}

void WebAudioBackend::OnSettings(engine::AudioSource& source) {
    web_audio_settings(source.GetInstanceID(), source.loop(), Gain(source, 1), source.pitch());
}

void WebAudioBackend::OnPlayOneShot(engine::AudioSource& source, const engine::AudioClip& clip,
                                    float volumeScale) {
    if (clip.sampleCount() == 0) return;
    web_audio_one_shot(Buffer(clip), Gain(source, volumeScale), source.pitch());
}

void WebAudioBackend::SetApplicationPaused(bool paused) {
    web_audio_suspend(paused);
}

} // namespace frontend
