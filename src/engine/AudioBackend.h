#pragma once
// Where audio sources send their sound. The engine keeps the play state itself (a
// source plays for its clip's length in game time unless it loops); a backend only
// hears about the changes and renders them. The null backend renders nothing; the SDL
// front end installs a mixing one. Each new World puts the null backend back.

#include <memory>

namespace engine {

class AudioSource;
class AudioClip;

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// The source started (or restarted) its clip at the given second.
    virtual void OnPlay(AudioSource& source, const AudioClip& clip, float atSecond) {}
    virtual void OnPause(AudioSource& source) {}
    virtual void OnResume(AudioSource& source) {}
    /// The source stopped, finished, or is going away.
    virtual void OnStop(AudioSource& source) {}
    /// Volume, pitch, mute or loop changed.
    virtual void OnSettings(AudioSource& source) {}
    /// A fire-and-forget sound on the source's settings.
    virtual void OnPlayOneShot(AudioSource& source, const AudioClip& clip, float volumeScale) {}

    /// The installed backend (the null one unless a front end or test set another).
    static AudioBackend& Current();
    /// Installs a backend; null puts the null backend back.
    static void Set(std::shared_ptr<AudioBackend> backend);
};

/// Renders nothing.
class NullAudioBackend : public AudioBackend {};

} // namespace engine
