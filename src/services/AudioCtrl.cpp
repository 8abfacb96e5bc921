/*
 * An effect request passes the sound switch, then the clip cache, then the choice of channel, so a
 * muted call neither loads a clip nor touches a channel. Init fills the channel handles, and both
 * play methods go through the accessors, which fill an empty handle again before use.
 */
#include "services/AudioCtrl.h"

#include "core/CommonCtrl.h"
#include "engine/AudioDecode.h"
#include "player/UserdataCtrl.h"

using namespace engine;

void AudioCtrl::Init() {
    clipDic.clear();
    bgAudioSource = CommonCtrl::BGAudioSource();
    clipAudioSource = CommonCtrl::ClipAudioSource();
    bgmAudioSource = CommonCtrl::BGMAudioSource();
}

// A channel found at start-up may be gone after a scene reload; ask the scene again.
AudioSource* AudioCtrl::BGAudioSource() {
    if (!bgAudioSource) bgAudioSource = CommonCtrl::BGAudioSource();
    return bgAudioSource.Get();
}
AudioSource* AudioCtrl::ClipAudioSource() {
    if (!clipAudioSource) clipAudioSource = CommonCtrl::ClipAudioSource();
    return clipAudioSource.Get();
}
AudioSource* AudioCtrl::BGMAudioSource() {
    if (!bgmAudioSource) bgmAudioSource = CommonCtrl::BGMAudioSource();
    return bgmAudioSource.Get();
}

void AudioCtrl::PlayAudio(std::string_view clipName) {
    if (UserdataCtrl::Instance()->SoundState() == 0) return;
    auto it = clipDic.find(clipName);
    // The file is loaded only on the first request for a name. A null result is stored too, so a
    // missing clip is not searched for again.
    if (it == clipDic.end())
        it = clipDic.emplace(std::string(clipName), AudioDecode::LoadClip("Audio/" + std::string(clipName)))
                 .first;
    AudioSource* clip = ClipAudioSource();
    // A null first channel stays null here and ends the call; the second channel is used only
    // while the first is playing.
    AudioSource* source = clip && clip->isPlaying() ? BGAudioSource() : clip;
    if (!source) return;
    source->SetClip(it->second);
    source->Play();
}

void AudioCtrl::PlayBGM(bool state) {
    AudioSource* bgm = BGMAudioSource();
    if (!bgm) return;
    if (UserdataCtrl::Instance()->MusicState() == 0 || !state) {
        bgm->Pause();
        return;
    }
    // Set on every start, because the accessor may have just found a different channel object.
    bgm->SetLoop(true);
    bgm->Play();
}
