/*
 * Tracks whether a source is playing, paused or stopped and tells the current audio backend about
 * each change. playing_ and paused_ are never both true, and the methods set the state before
 * calling the backend, so a backend that queries the source sees the new values. Update moves the
 * position itself and ends a clip without any word from the backend.
 */
#include "engine/AudioSource.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/AudioBackend.h"
#include "engine/AudioDecode.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

namespace engine {

// The copy shares the clip and settings but not the play state, so a clone of a playing source
// starts stopped at 0.
AudioSource::AudioSource(const AudioSource& other)
    : ComponentOf(other), playOnAwake(other.playOnAwake), clipPath(other.clipPath), clip_(other.clip_),
      volume_(other.volume_), pitch_(other.pitch_), loop_(other.loop_), mute_(other.mute_) {}

AudioSource::~AudioSource() = default;

void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
    if (clip == clip_) return;
    // Stops before the swap, so the backend hears OnStop while the old clip is still in place.
    if (playing_ || paused_) Stop();
    clip_ = std::move(clip);
}

void AudioSource::SetVolume(float v) {
    volume_ = Mathf::Clamp01(v);
    AudioBackend::Current().OnSettings(*this);
}
void AudioSource::SetPitch(float p) {
    pitch_ = p;
    AudioBackend::Current().OnSettings(*this);
}
void AudioSource::SetLoop(bool loop) {
    loop_ = loop;
    AudioBackend::Current().OnSettings(*this);
}
void AudioSource::SetMute(bool mute) {
    mute_ = mute;
    AudioBackend::Current().OnSettings(*this);
}

void AudioSource::Play() {
    if (!clip_ || !isActiveAndEnabled()) return;
    playing_ = true;
    paused_ = false;
    time_ = 0;
    AudioBackend::Current().OnPlay(*this, *clip_, 0);
}

void AudioSource::Pause() {
    if (!playing_) return;
    playing_ = false;
    paused_ = true;
    AudioBackend::Current().OnPause(*this);
}

void AudioSource::UnPause() {
    if (!paused_) return;
    paused_ = false;
    playing_ = true;
    AudioBackend::Current().OnResume(*this);
}

void AudioSource::Stop() {
    // Disabling and then destroying a source calls Stop twice; this test keeps the second call
    // from reaching the backend.
    bool was = playing_ || paused_;
    playing_ = false;
    paused_ = false;
    time_ = 0;
    if (was) AudioBackend::Current().OnStop(*this);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale) {
    if (!clip || !isActiveAndEnabled()) return;
    AudioBackend::Current().OnPlayOneShot(*this, *clip, volumeScale);
}

bool AudioSource::isPlaying() const {
    return playing_ && isActiveAndEnabled();
}

void AudioSource::Update() {
    if (!playing_ || !clip_) return;
    // A negative pitch also moves the position forward; pitch 0 holds it still.
    time_ += Time::deltaTime() * std::fabs(pitch_);
    float length = clip_->length();
    if (time_ < length) return;
    if (loop_ && length > 0) {
        // Keeps the overshoot: a 2 s clip at 2.3 s continues from 0.3 s. A clip of zero length
        // never gets here, as fmod by zero gives NaN, and stops instead.
        time_ = std::fmod(time_, length);
        return;
    }
    Stop();
}

void AudioSource::Awake() {
    // A clip set before waking takes precedence over clipPath.
    if (!clip_ && !clipPath.empty()) clip_ = AudioDecode::LoadClip(clipPath);
}

void AudioSource::OnEnable() {
    if (playOnAwake) Play();
}

void AudioSource::OnDisable() {
    Stop();
}

void AudioSource::OnDestroy() {
    Stop();
}

// Absent keys keep their present values. The fields are written directly, so the backend gets no
// OnSettings call.
void AudioSource::Load(const nlohmann::json& d) {
    clipPath = d.value("clip", clipPath);
    volume_ = Mathf::Clamp01(d.value("volume", volume_));
    pitch_ = d.value("pitch", pitch_);
    loop_ = d.value("loop", loop_);
    mute_ = d.value("mute", mute_);
    playOnAwake = d.value("playOnAwake", playOnAwake);
}

} // namespace engine
