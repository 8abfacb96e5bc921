#pragma once
// A sound channel on an object: a clip, volume, pitch, loop and mute, played, paused
// and stopped by the game. The play position advances with game time in Update; a
// clip that does not loop stops by itself at its end. An inactive object's source does
// not play.

#include <memory>

#include "engine/AudioClip.h"
#include "engine/Component.h"

namespace engine {

class AudioSource : public ComponentOf<AudioSource, Behaviour> {
public:
    static constexpr const char* kTypeName = "AudioSource";

    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // -- settings --------------------------------------------------------------------------
    const std::shared_ptr<AudioClip>& clip() const { return clip_; }
    /// Sets the clip; a playing source stops (as changing the clip does).
    void SetClip(std::shared_ptr<AudioClip> clip);
    float volume() const { return volume_; }
    void SetVolume(float v);
    float pitch() const { return pitch_; }
    void SetPitch(float p);
    bool loop() const { return loop_; }
    void SetLoop(bool loop);
    bool mute() const { return mute_; }
    void SetMute(bool mute);
    bool playOnAwake = false;
    /// Resource path of the clip set in the prefab ("clip"), loaded when the source wakes.
    std::string clipPath;

    // -- playback --------------------------------------------------------------------------
    /// Plays the clip from the start (a paused source restarts too). No clip: nothing.
    void Play();
    void Pause();
    void UnPause();
    void Stop();
    void PlayOneShot(const std::shared_ptr<AudioClip>& clip, float volumeScale = 1);
    bool isPlaying() const;
    bool isPaused() const { return paused_; }
    /// Seconds into the clip.
    float time() const { return time_; }

    void Load(const nlohmann::json& data) override;

protected:
    void Awake() override;
    /// Plays at once when playOnAwake is set.
    void OnEnable() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    std::shared_ptr<AudioClip> clip_;
    float volume_ = 1;
    float pitch_ = 1;
    bool loop_ = false;
    bool mute_ = false;
    bool playing_ = false;
    bool paused_ = false;
    float time_ = 0;
};

} // namespace engine
