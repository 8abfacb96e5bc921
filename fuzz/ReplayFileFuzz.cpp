// libFuzzer target: the replay reader. The bytes are a replay file; whatever reads
// must hold what the player counts on (events in frame order within the recorded
// frames, frame times within a second), and is then played for up to 120 frames into
// a bare engine world. A refusal must be one line. Nothing may crash or reach a
// sanitizer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/Debug.h"
#include "engine/World.h"
#include "replay/ReplayFile.h"
#include "replay/ReplayPlayer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::Debug::SetEcho(false);
    replay::Replay r;
    std::string error;
    if (!replay::Parse(std::string_view(reinterpret_cast<const char*>(data), size), r, error)) {
        if (error.empty() || error.find('\n') != std::string::npos) __builtin_trap();
        return 0;
    }
    long last = 0;
    for (const replay::Event& e : r.events) {
        if (e.frame < last || e.frame > r.frames || e.frame <= r.start.startFrame) __builtin_trap();
        last = e.frame;
    }
    for (const auto& [frame, micros] : r.frameTimes)
        if (micros < 0 || micros > 1'000'000) __builtin_trap();
    engine::World world;
    replay::ReplayPlayer player(world, std::move(r));
    for (int i = 0; i < 120 && !player.Finished(); ++i)
        world.Step(player.BeforeStep());
    return 0;
}
