// The browser decodes sound itself (the front end hands each clip's file to Web
// Audio), so a clip here keeps the file and reads from its header only what the
// engine needs: length, channels and rate. WAVE files are read; other formats are
// refused with a reason, as the engine could not time them.

#include "engine/AudioDecode.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine {
namespace {

std::shared_ptr<AudioClip> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

uint32_t U32(std::string_view b, size_t at) {
    return static_cast<uint32_t>(static_cast<uint8_t>(b[at])) |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 1])) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 2])) << 16 |
           static_cast<uint32_t>(static_cast<uint8_t>(b[at + 3])) << 24;
}
uint16_t U16(std::string_view b, size_t at) {
    return static_cast<uint16_t>(static_cast<uint8_t>(b[at]) | static_cast<uint8_t>(b[at + 1]) << 8);
}

} // namespace

std::shared_ptr<AudioClip> AudioDecode::Decode(std::string_view bytes, std::string name, std::string* error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
        return Fail(error, "unreadable audio data: only WAVE files are played in the browser");
    int channels = 0, rate = 0, blockAlign = 0;
    int64_t dataBytes = -1;
    // Chunks follow the RIFF header, each an id, a size and its bytes padded to even.
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const uint64_t size = U32(bytes, at + 4);
        const size_t body = at + 8;
        if (id == "fmt " && size >= 16 && body + 16 <= bytes.size()) {
            channels = U16(bytes, body + 2);
            rate = static_cast<int>(U32(bytes, body + 4));
            blockAlign = U16(bytes, body + 12);
        } else if (id == "data") {
            // A streamed file may leave the size unset; the rest of the file is the data.
            dataBytes = static_cast<int64_t>(std::min<uint64_t>(size, bytes.size() - body));
            break;
        }
        at = body + static_cast<size_t>(size) + (size & 1);
    }
    if (channels <= 0 || rate <= 0 || blockAlign <= 0) return Fail(error, "bad channel count or sample rate");
    if (dataBytes < 0) return Fail(error, "unreadable audio data: the WAVE file has no sound data");
    const int frames = static_cast<int>(dataBytes / blockAlign);
    return AudioClip::CreateEncoded(std::move(name), std::vector<uint8_t>(bytes.begin(), bytes.end()), frames,
                                    channels, rate);
}

} // namespace engine
