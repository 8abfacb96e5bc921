/*
 * Maps the engine's sources onto a fixed set of mixer channels. Open must succeed first, because
 * it sizes the per-channel vectors and learns the output format that Chunk converts clips to.
 * OnPlay and OnPlayOneShot let the mixer choose a channel and then overwrite that channel's
 * entries; the other source calls find it again through ChannelOf and do nothing when the source
 * has none. Entries are not cleared when a sound ends by itself, so an owner stays listed until it
 * stops, plays again or loses the channel to another sound.
 */
#include "frontend/sdl/MixerAudioBackend.h"

#include <cmath>

#include "engine/AudioClip.h"
#include "engine/AudioSource.h"
#include "engine/Debug.h"

namespace frontend {

namespace {
// The per-channel vectors get this same size, so a mixer channel number indexes them directly.
constexpr int kChannels = 32;
}

std::shared_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
    if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    if (Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 1024) != 0) {
        error = Mix_GetError();
        return nullptr;
    }
    auto backend = std::make_shared<MixerAudioBackend>();
    backend->open_ = true;
    int freq = 0, ch = 0;
    Uint16 fmt = 0;
    // The mixer may run at another format than the one asked for. Raw chunks are played without
    // conversion, so the actual values are kept for Chunk.
    Mix_QuerySpec(&freq, &fmt, &ch);
    backend->frequency_ = freq;
    backend->format_ = fmt;
    backend->channels_ = ch;
    Mix_AllocateChannels(kChannels);
    backend->owners_.assign(kChannels, nullptr);
    backend->gamePaused_.assign(kChannels, false);
    backend->looping_.assign(kChannels, false);
    return backend;
}

MixerAudioBackend::~MixerAudioBackend() {
    // The constructor is public, so an object not made by Open can exist; it must not close a
    // mixer it never opened.
    if (!open_) return;
    // Playback has to stop before the chunks and their bytes go, as the mixer reads from them
    // while it plays.
    Mix_HaltChannel(-1);
    for (auto& [id, c] : chunks_)
        if (c.chunk) Mix_FreeChunk(c.chunk);
    Mix_CloseAudio();
}

// Returns the clip's samples in the output format, converting on first use. Failures and empty
// clips are stored as null too, so an error is logged once and not at every play.
Mix_Chunk* MixerAudioBackend::Chunk(const engine::AudioClip& clip) {
    auto it = chunks_.find(clip.GetInstanceID());
    if (it != chunks_.end()) return it->second.chunk;
    Converted out;
    if (!clip.samples().empty()) {
        SDL_AudioStream* stream =
            SDL_NewAudioStream(AUDIO_F32SYS, static_cast<Uint8>(clip.channels()), clip.frequency(), format_,
                               static_cast<Uint8>(channels_), frequency_);
        if (stream) {
            SDL_AudioStreamPut(stream, clip.samples().data(),
                               static_cast<int>(clip.samples().size() * sizeof(float)));
            // Flushing makes the stream give out the samples it holds back for resampling; without
            // it the end of the sound would be missing. One second of mono at 22050 Hz goes in as
            // 88200 bytes and comes out as about 176400 for 16-bit stereo at 44100 Hz.
            SDL_AudioStreamFlush(stream);
            out.bytes.resize(static_cast<size_t>(SDL_AudioStreamAvailable(stream)));
            int got = SDL_AudioStreamGet(stream, out.bytes.data(), static_cast<int>(out.bytes.size()));
            out.bytes.resize(got > 0 ? static_cast<size_t>(got) : 0);
            SDL_FreeAudioStream(stream);
        }
        if (!out.bytes.empty())
            out.chunk = Mix_QuickLoad_RAW(out.bytes.data(), static_cast<Uint32>(out.bytes.size()));
        if (!out.chunk) engine::Debug::LogError("cannot play sound " + clip.name() + ": " + SDL_GetError());
    }
    Mix_Chunk* chunk = out.chunk;
    // The chunk only points into bytes and does not own them. Moving the vector hands over its
    // buffer at the same address, and map entries stay put, so the pointer holds while the entry
    // lives.
    chunks_.emplace(clip.GetInstanceID(), std::move(out));
    return chunk;
}

int MixerAudioBackend::ChannelOf(const engine::AudioSource& source) const {
    for (int i = 0; i < static_cast<int>(owners_.size()); ++i)
        if (owners_[i] == &source) return i;
    return -1;
}

int MixerAudioBackend::Volume(const engine::AudioSource& source, float scale) {
    if (source.mute()) return 0;
    // The product is clamped before scaling to the mixer's 0 to 128: volume 0.5 gives 64, and 0.8
    // with a scale of 1.5 gives 128.
    return static_cast<int>(std::lround(std::clamp(source.volume() * scale, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void MixerAudioBackend::OnPlay(engine::AudioSource& source, const engine::AudioClip& clip, float atSecond) {
    // Releases the source's earlier channel, so a source is listed on one channel at most and
    // ChannelOf has a single answer.
    OnStop(source);
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    // Channel -1 asks for any free one; a loop count of -1 repeats without end and 0 plays once.
    // When all channels are busy the result is negative and the sound is dropped.
    int ch = Mix_PlayChannel(-1, chunk, source.loop() ? -1 : 0);
    if (ch < 0 || ch >= static_cast<int>(owners_.size())) return;
    owners_[ch] = &source;
    gamePaused_[ch] = false;
    looping_[ch] = source.loop();
    // A channel keeps its volume from one sound to the next, so it is set for each new one.
    Mix_Volume(ch, Volume(source, 1));
}

void MixerAudioBackend::OnPause(engine::AudioSource& source) {
    int ch = ChannelOf(source);
    if (ch < 0) return;
    // Remembered so that SetApplicationPaused(false) leaves this channel paused.
    gamePaused_[ch] = true;
    Mix_Pause(ch);
}

void MixerAudioBackend::OnResume(engine::AudioSource& source) {
    int ch = ChannelOf(source);
    if (ch < 0) return;
    gamePaused_[ch] = false;
    Mix_Resume(ch);
}

void MixerAudioBackend::OnStop(engine::AudioSource& source) {
    int ch = ChannelOf(source);
    if (ch < 0) return;
    owners_[ch] = nullptr;
    gamePaused_[ch] = false;
    Mix_HaltChannel(ch);
}

void MixerAudioBackend::OnSettings(engine::AudioSource& source) {
    int ch = ChannelOf(source);
    if (ch < 0) return;
    Mix_Volume(ch, Volume(source, 1));
    // A loop switched off ends at the end of the pass in progress. SDL_mixer cannot
    // change a playing channel's loop count, so the channel expires then instead.
    if (looping_[ch] && !source.loop() && Mix_Playing(ch)) {
        looping_[ch] = false;
        if (const auto& clip = source.clip()) {
            // The time is reduced to the position within the current pass: a 3 s clip at 7.5 s is
            // 1.5 s in, leaving 1500 ms. The lower bound keeps the divisor off zero.
            float left = clip->length() - std::fmod(source.time(), std::max(clip->length(), 1e-3f));
            Mix_ExpireChannel(ch, static_cast<int>(std::lround(left * 1000)));
        }
    }
}

void MixerAudioBackend::OnPlayOneShot(engine::AudioSource& source, const engine::AudioClip& clip,
                                      float volumeScale) {
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    int ch = Mix_PlayChannel(-1, chunk, 0);
    if (ch < 0 || ch >= static_cast<int>(owners_.size())) return;
    // This also removes a finished source still listed here, whose later calls would otherwise act
    // on the one-shot.
    owners_[ch] = nullptr; // one-shots belong to no source: Stop does not cut them
    gamePaused_[ch] = false;
    looping_[ch] = false;
    Mix_Volume(ch, Volume(source, volumeScale));
}

void MixerAudioBackend::SetApplicationPaused(bool paused) {
    for (int ch = 0; ch < static_cast<int>(owners_.size()); ++ch) {
        if (paused)
            Mix_Pause(ch);
        else if (!gamePaused_[ch])
            Mix_Resume(ch);
    }
}

} // namespace frontend
