#pragma once
// Decoded sound: interleaved float samples with their channel count and rate.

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

    const std::vector<float>& samples() const { return samples_; }
    int channels() const { return channels_; }
    int frequency() const { return frequency_; }
    /// Sample frames per channel.
    int sampleCount() const { return static_cast<int>(samples_.size() / static_cast<size_t>(channels_)); }
    /// Seconds.
    float length() const { return static_cast<float>(sampleCount()) / static_cast<float>(frequency_); }

private:
    std::vector<float> samples_;
    int channels_ = 1;
    int frequency_ = 44100;
};

} // namespace engine
