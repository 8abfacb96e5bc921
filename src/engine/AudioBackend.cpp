#include "engine/AudioBackend.h"

#include "engine/World.h"

namespace engine {
namespace {
std::shared_ptr<AudioBackend>& Slot() {
    // The world's sound output; a world starts silent until a front end sets one.
    struct BackendSlot {
        std::shared_ptr<AudioBackend> backend = std::make_shared<NullAudioBackend>();
    };
    if (World::HasCurrent()) return WorldLocal<BackendSlot>().backend;
    static BackendSlot outside;
    return outside.backend;
}
} // namespace

AudioBackend& AudioBackend::Current() {
    return *Slot();
}

void AudioBackend::Set(std::shared_ptr<AudioBackend> backend) {
    Slot() = backend ? std::move(backend) : std::make_shared<NullAudioBackend>();
}

} // namespace engine
