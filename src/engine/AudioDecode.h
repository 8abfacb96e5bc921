#pragma once
// Sound files into clips through one decoder (libsndfile): WAVE, Ogg Vorbis and MP3,
// whatever the sample format inside. Shared by the audio resources, the web download
// handler and the SDL mixer, so every sound is decoded exactly once.

#include <memory>
#include <string>
#include <string_view>

#include "engine/AudioClip.h"

namespace engine {

class AudioDecode {
public:
    /// A clip from the bytes of any supported file, recognised by content; null (and
    /// the reason in error, if given) when nothing decodes.
    static std::shared_ptr<AudioClip> Decode(std::string_view bytes, std::string name,
                                             std::string* error = nullptr);
    /// Decode, refusing data that does not start as a WAVE file.
    static std::shared_ptr<AudioClip> DecodeWav(std::string_view bytes, std::string name,
                                                std::string* error = nullptr);
    /// Decode for data that should be MP3 (a download); any supported file is accepted.
    static std::shared_ptr<AudioClip> DecodeMp3(std::string_view bytes, std::string name,
                                                std::string* error = nullptr);

    /// The clip resource at the path (no extension) under the resources root: the
    /// first of "<path>.wav", "<path>.ogg", "<path>.mp3" that exists, decoded and named
    /// after the path's last part. Null when there is none or it does not decode (one
    /// error line naming the file that is there but broken).
    static std::shared_ptr<AudioClip> LoadClip(std::string_view path);
};

} // namespace engine
