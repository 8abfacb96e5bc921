#pragma once
// Decoded sound: interleaved float samples with their channel count and rate. In the
// browser, whose own decoder turns sound files into sound, a clip instead keeps the
// file's bytes for the front end and the length, channels and rate its header gives.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"

namespace engine {

class AudioClip : public Object {
public:
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int channels,
                                             int frequency) {
        auto clip = std::make_shared<AudioClip>();
        clip->SetName(std::move(name));
        clip->samples_ = std::move(samples);
        clip->channels_ = channels > 0 ? channels : 1;
        clip->frequency_ = frequency > 0 ? frequency : 44100;
        return clip;
    }

    /// A clip whose sound the front end decodes from the file's bytes.
    static std::shared_ptr<AudioClip> CreateEncoded(std::string name, std::vector<uint8_t> file, int frames,
                                                    int channels, int frequency) {
        auto clip = Create(std::move(name), {}, channels, frequency);
        clip->encoded_ = std::make_shared<const std::vector<uint8_t>>(std::move(file));
        clip->encodedFrames_ = frames > 0 ? frames : 0;
        return clip;
    }

    const std::vector<float>& samples() const { return samples_; }
    /// The sound file itself, for a clip made by CreateEncoded (else null).
    const std::shared_ptr<const std::vector<uint8_t>>& encoded() const { return encoded_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    /// Sample frames per channel.
    int sampleCount() const {
        return encoded_ ? encodedFrames_ : static_cast<int>(samples_.size() / static_cast<size_t>(channels_));
    }
    /// Seconds.
    float length() const { return static_cast<float>(sampleCount()) / static_cast<float>(frequency_); }

private:
    std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = 44100;
    std::shared_ptr<const std::vector<uint8_t>> encoded_;
    int encodedFrames_ = 0;
};

} // namespace engine
