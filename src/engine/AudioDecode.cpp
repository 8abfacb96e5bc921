/*
 * Decodes a sound file held in memory into interleaved float samples. Decode puts a cursor over
 * the bytes, gives libsndfile five callbacks that work through that cursor, then pulls blocks of
 * frames until none come and builds the clip from them. The cursor only views the caller's bytes,
 * so they must outlive the call; the finished clip owns its samples.
 */
#include "engine/AudioDecode.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <sndfile.h>

#include "engine/Debug.h"

namespace engine {
namespace {

/// Reading position in a byte buffer, for libsndfile's virtual file calls.
struct MemoryFile {
    std::string_view bytes;
    sf_count_t pos = 0;
};

sf_count_t Length(void* user) {
    return static_cast<sf_count_t>(static_cast<MemoryFile*>(user)->bytes.size());
}
sf_count_t Seek(sf_count_t offset, int whence, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t size = static_cast<sf_count_t>(f->bytes.size());
    // With 100 bytes, an offset of -10 from the end lands on 90 and +10 is held at 100, so pos
    // stays within the buffer and Read never computes a negative remainder.
    sf_count_t to = whence == SEEK_SET ? offset : whence == SEEK_CUR ? f->pos + offset : size + offset;
    f->pos = std::clamp<sf_count_t>(to, 0, size);
    return f->pos;
}
sf_count_t Read(void* ptr, sf_count_t count, void* user) {
    auto* f = static_cast<MemoryFile*>(user);
    sf_count_t left = static_cast<sf_count_t>(f->bytes.size()) - f->pos;
    sf_count_t n = std::clamp<sf_count_t>(count, 0, left);
    if (n > 0) std::memcpy(ptr, f->bytes.data() + f->pos, static_cast<size_t>(n));
    f->pos += n;
    return n;
}
sf_count_t Write(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t Tell(void* user) {
    return static_cast<MemoryFile*>(user)->pos;
}

std::shared_ptr<AudioClip> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

} // namespace

std::shared_ptr<AudioClip> AudioDecode::Decode(std::string_view bytes, std::string name, std::string* error) {
    MemoryFile file{bytes};
    SF_VIRTUAL_IO io{Length, Seek, Read, Write, Tell};
    SF_INFO info{};
    SNDFILE* sf = sf_open_virtual(&io, SFM_READ, &info, &file);
    if (!sf) return Fail(error, std::string("unreadable audio data: ") + sf_strerror(nullptr));
    // Declared after file and io, so it is destroyed before them: sf_close runs on every return
    // path while the callbacks' data still exists.
    struct Closer {
        SNDFILE* f;
        ~Closer() { sf_close(f); }
    } closer{sf};
    if (info.channels <= 0 || info.samplerate <= 0) return Fail(error, "bad channel count or sample rate");
    // Integer samples come out scaled to -1..1 (libsndfile's default float normalisation).
    std::vector<float> samples;
    std::vector<float> block(4096 * static_cast<size_t>(info.channels));
    for (;;) {
        sf_count_t got = sf_readf_float(sf, block.data(), 4096);
        if (got <= 0) break;
        // got counts frames, not floats: 1000 stereo frames append 2000 values.
        samples.insert(samples.end(), block.begin(), block.begin() + got * info.channels);
    }
    // Data that stops decoding partway keeps the frames already read, and a file declaring no
    // frames gives an empty clip; only declared frames with no output fail.
    if (samples.empty() && info.frames > 0)
        return Fail(error, std::string("audio decode failed: ") + sf_strerror(sf));
    return AudioClip::Create(std::move(name), std::move(samples), info.channels, info.samplerate);
}

} // namespace engine
