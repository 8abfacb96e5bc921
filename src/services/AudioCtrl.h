#pragma once
// Sound effects by name on two channels and the battle music, honouring the player's
// sound and music switches as they are at the moment of each call.

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "core/Singleton.h"
#include "engine/AudioSource.h"
#include "engine/Object.h"

class AudioCtrl : public Singleton<AudioCtrl> {
public:
    /// Creates the clip cache and finds the three scene channels.
    void Init() override;
    /// Plays the clip "Audio/<clipName>": on "Clip" unless it is busy, else on "BG"
    /// (cutting off whatever "BG" played). Nothing at all while sound is off.
    void PlayAudio(std::string_view clipName);
    /// Loops the music channel when state is true and music is on; pauses it otherwise.
    void PlayBGM(bool state);
    /// Clips stay cached for the life of the process.
    void Dispose() override {}

    engine::AudioSource* BGAudioSource();
    engine::AudioSource* ClipAudioSource();
    engine::AudioSource* BGMAudioSource();
    /// Whether a clip name has been looked up (its entry may be empty).
    bool HasCachedClip(std::string_view clipName) const { return clipDic.find(clipName) != clipDic.end(); }

private:
    engine::Handle<engine::AudioSource> bgAudioSource;   // second effect channel
    engine::Handle<engine::AudioSource> clipAudioSource; // first effect channel
    engine::Handle<engine::AudioSource> bgmAudioSource;  // battle music
    /// Clips by sound name; a missing resource is kept as an empty entry.
    std::map<std::string, std::shared_ptr<engine::AudioClip>, std::less<>> clipDic;
};
