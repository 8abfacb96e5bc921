// The parts of AudioDecode every platform shares: which files are sound files and
// where the clip resources are; Decode itself is the platform's.

#include <string>

#include "engine/AudioDecode.h"
#include "engine/Debug.h"
#include "engine/Resources.h"

namespace engine {
namespace {

std::shared_ptr<AudioClip> Fail(std::string* error, std::string why) {
    if (error) *error = std::move(why);
    return nullptr;
}

bool IsWave(std::string_view bytes) {
    // Bytes 4 to 7 hold the RIFF chunk size, which varies by file, so they are not compared. The
    // length test must come first, since substr throws when its start lies past the end of the
    // view.
    return bytes.size() >= 12 && bytes.substr(0, 4) == "RIFF" && bytes.substr(8, 4) == "WAVE";
}

} // namespace

std::shared_ptr<AudioClip> AudioDecode::DecodeWav(std::string_view bytes, std::string name,
                                                  std::string* error) {
    if (!IsWave(bytes)) return Fail(error, "not a WAVE file");
    return Decode(bytes, std::move(name), error);
}

std::shared_ptr<AudioClip> AudioDecode::DecodeMp3(std::string_view bytes, std::string name,
                                                  std::string* error) {
    return Decode(bytes, std::move(name), error);
}

std::shared_ptr<AudioClip> AudioDecode::LoadClip(std::string_view path) {
    std::string leaf = Resources::LeafName(path);
    for (const char* ext : {".wav", ".ogg", ".mp3"}) {
        std::string rel = std::string(path) + ext;
        std::string bytes;
        // Only a failed read moves on to the next extension. The first file that can be read
        // settles the result: a broken "click.wav" returns null even when a good "click.ogg" sits
        // beside it.
        if (!Resources::ReadFile(rel, bytes)) continue;
        std::string why;
        auto clip = Decode(bytes, leaf, &why);
        if (!clip) Debug::LogError("bad audio file " + rel + ": " + why);
        return clip;
    }
    return nullptr;
}

} // namespace engine
