#include "engine/AudioDecode.h"

#include <cstdint>
#include <cstring>
#include <mutex>
#include <vector>

#include <mpg123.h>

#include "engine/Debug.h"
#include "engine/Resources.h"

namespace engine {
namespace {

bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

uint32_t U32(const unsigned char* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24);
}
uint16_t U16(const unsigned char* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

} // namespace

std::shared_ptr<AudioClip> AudioDecode::DecodeWav(std::string_view bytes, std::string name,
                                                  std::string* error) {
    auto* b = reinterpret_cast<const unsigned char*>(bytes.data());
    size_t n = bytes.size();
    if (n < 12 || std::memcmp(b, "RIFF", 4) != 0 || std::memcmp(b + 8, "WAVE", 4) != 0) {
        Fail(error, "not a WAVE file");
        return nullptr;
    }
    int format = 0, channels = 0, bits = 0;
    uint32_t rate = 0;
    const unsigned char* data = nullptr;
    size_t dataSize = 0;
    // Walk the chunks; sizes are padded to even lengths.
    for (size_t pos = 12; pos + 8 <= n;) {
        uint32_t size = U32(b + pos + 4);
        const unsigned char* body = b + pos + 8;
        size_t avail = n - pos - 8;
        if (std::memcmp(b + pos, "fmt ", 4) == 0 && size >= 16 && avail >= 16) {
            format = U16(body);
            channels = U16(body + 2);
            rate = U32(body + 4);
            bits = U16(body + 14);
            if (format == 0xFFFE && size >= 40 && avail >= 40) format = U16(body + 24); // extensible
        } else if (std::memcmp(b + pos, "data", 4) == 0) {
            data = body;
            dataSize = std::min<size_t>(size, avail); // a truncated file keeps what it has
        }
        pos += 8 + static_cast<size_t>(size) + (size & 1);
    }
    if (!format || !data) {
        Fail(error, "missing fmt or data chunk");
        return nullptr;
    }
    if (channels <= 0 || rate == 0) {
        Fail(error, "bad channel count or sample rate");
        return nullptr;
    }
    int bytesPer = bits / 8;
    bool pcm = format == 1 && (bits == 8 || bits == 16 || bits == 24 || bits == 32);
    bool flt = format == 3 && bits == 32;
    if (!pcm && !flt) {
        Fail(error, "unsupported sample format " + std::to_string(format) + "/" + std::to_string(bits));
        return nullptr;
    }
    size_t frames = dataSize / (static_cast<size_t>(bytesPer) * static_cast<size_t>(channels));
    std::vector<float> samples(frames * static_cast<size_t>(channels));
    for (size_t i = 0; i < samples.size(); ++i) {
        const unsigned char* s = data + i * static_cast<size_t>(bytesPer);
        float v = 0;
        if (flt) {
            uint32_t u = U32(s);
            std::memcpy(&v, &u, 4);
        } else if (bits == 8) {
            v = (static_cast<int>(s[0]) - 128) / 128.0f;
        } else if (bits == 16) {
            v = static_cast<int16_t>(U16(s)) / 32768.0f;
        } else if (bits == 24) {
            int32_t x = static_cast<int32_t>((s[0] << 8) | (s[1] << 16) | (uint32_t(s[2]) << 24)) >> 8;
            v = static_cast<float>(x) / 8388608.0f;
        } else {
            v = static_cast<float>(static_cast<int32_t>(U32(s))) / 2147483648.0f;
        }
        samples[i] = v;
    }
    return AudioClip::Create(std::move(name), std::move(samples), channels, static_cast<int>(rate));
}

std::shared_ptr<AudioClip> AudioDecode::DecodeMp3(std::string_view bytes, std::string name,
                                                  std::string* error) {
    static std::once_flag once;
    std::call_once(once, [] { mpg123_init(); });
    int err = MPG123_OK;
    mpg123_handle* mh = mpg123_new(nullptr, &err);
    if (!mh) {
        Fail(error, "mp3 decoder unavailable");
        return nullptr;
    }
    struct Closer {
        mpg123_handle* h;
        ~Closer() {
            mpg123_close(h);
            mpg123_delete(h);
        }
    } closer{mh};
    mpg123_param(mh, MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    // Float output at whatever rate and channel count the stream has.
    mpg123_format_none(mh);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(mh, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
    if (mpg123_open_feed(mh) != MPG123_OK ||
        mpg123_feed(mh, reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size()) != MPG123_OK) {
        Fail(error, "mp3 feed failed");
        return nullptr;
    }
    long rate = 0;
    int channels = 0, encoding = 0;
    std::vector<float> samples;
    std::vector<unsigned char> buf(1 << 15);
    for (;;) {
        size_t done = 0;
        int r = mpg123_read(mh, buf.data(), buf.size(), &done);
        if (r == MPG123_NEW_FORMAT) {
            mpg123_getformat(mh, &rate, &channels, &encoding);
        }
        if (done > 0) {
            size_t count = done / sizeof(float);
            size_t at = samples.size();
            samples.resize(at + count);
            std::memcpy(samples.data() + at, buf.data(), count * sizeof(float));
        }
        if (r == MPG123_OK || r == MPG123_NEW_FORMAT) continue;
        if (r == MPG123_NEED_MORE || r == MPG123_DONE) break;
        if (samples.empty()) {
            Fail(error, std::string("mp3 decode failed: ") + mpg123_plain_strerror(r));
            return nullptr;
        }
        break; // keep what decoded before the damage
    }
    if (samples.empty() || channels <= 0 || rate <= 0) {
        Fail(error, "no mp3 audio in the data");
        return nullptr;
    }
    return AudioClip::Create(std::move(name), std::move(samples), channels, static_cast<int>(rate));
}

std::shared_ptr<AudioClip> AudioDecode::Decode(std::string_view bytes, std::string name, std::string* error) {
    if (bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE")
        return DecodeWav(bytes, std::move(name), error);
    return DecodeMp3(bytes, std::move(name), error);
}

std::shared_ptr<AudioClip> AudioDecode::LoadClip(std::string_view path) {
    std::string leaf = Resources::LeafName(path);
    for (const char* ext : {".wav", ".mp3"}) {
        std::string rel = std::string(path) + ext;
        std::string bytes;
        if (!Resources::ReadFile(rel, bytes)) continue;
        std::string why;
        auto clip = ext[1] == 'w' ? DecodeWav(bytes, leaf, &why) : DecodeMp3(bytes, leaf, &why);
        if (!clip) Debug::LogError("bad audio file " + rel + ": " + why);
        return clip;
    }
    return nullptr;
}

} // namespace engine
