#pragma once
// Sound files into clips: RIFF WAVE (8/16/24/32-bit PCM and 32-bit float) and MP3
// (through libmpg123). Shared by the audio resources and the web download handler.

#include <memory>
#include <string>
#include <string_view>

#include "engine/AudioClip.h"

namespace engine {

class AudioDecode {
public:
    /// A clip from WAVE bytes; null (and the reason in error, if given) when the data
    /// is not a WAVE file this decoder reads.
    static std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name,
                                                std::string* error = nullptr);
    /// A clip from MP3 bytes; null (and the reason) when no audio could be decoded.
    static std::shared_ptr<AudioClip> DecodeMp3(std::string_view bytes, std::string name,
                                                std::string* error = nullptr);
    /// By content: WAVE when the bytes start with "RIFF....WAVE", else MP3.
    static std::shared_ptr<AudioClip> Decode(std::string_view bytes, std::string name,
                                             std::string* error = nullptr);

    /// The clip resource at the path (no extension) under the resources root: the
    /// first of "<path>.wav", "<path>.mp3" that exists, decoded and named after the
    /// path's last part. Null when there is none or it does not decode (one error line
    /// for a file that is there but broken).
    static std::shared_ptr<AudioClip> LoadClip(std::string_view path);
};

} // namespace engine
