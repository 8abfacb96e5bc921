#include "engine/AudioBackend.h"

#include "engine/StaticReset.h"

namespace engine {
namespace {
std::shared_ptr<AudioBackend>& Slot() {
    static std::shared_ptr<AudioBackend> slot = [] {
        StaticReset::Add([] { Slot() = std::make_shared<NullAudioBackend>(); });
        return std::make_shared<NullAudioBackend>();
    }();
    return slot;
}
} // namespace

AudioBackend& AudioBackend::Current() {
    return *Slot();
}

void AudioBackend::Set(std::shared_ptr<AudioBackend> backend) {
    Slot() = backend ? std::move(backend) : std::make_shared<NullAudioBackend>();
}

} // namespace engine
