#pragma once
// A recorded session: how it started (build, tables, seed, options, save file) and
// what the engine consumed, frame by frame: pointer events, application pause and
// focus, frame times that differ from the fixed one, and state digests every 60 frames.
//
// Stored as line JSON, appended as the session goes: one header object, then one array
// per line whose first two members are the frame and the kind (README, "Replays").
// A frame is the number of the step that consumed the event (the first step is 1).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/EventSystem.h"

namespace replay {

/// JSON with single-precision numbers: a position or a digest's gold written as the
/// shortest float text reads back as exactly the same float.
using Json =
    nlohmann::basic_json<std::map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

/// The version of the line layout itself.
inline constexpr int kFormat = 1;
/// A digest is written after every step whose number is a multiple of this.
inline constexpr long kDigestFrames = 60;
/// Largest replay file read, in bytes.
inline constexpr size_t kMaxFileBytes = 64u << 20;
/// Highest frame number a file may name (about 190 days at 60 Hz).
inline constexpr long kMaxFrame = 1'000'000'000;

struct StartState {
    std::string version;
    std::string tables;
    uint32_t seed = 0;
    /// The options that change what the game does, as name and value (screen, ads, ...).
    std::vector<std::pair<std::string, std::string>> options;
    /// The save file's bytes; none when the session began without one (first launch).
    std::optional<std::string> save;
    float frameTime = 1.0f / 60.0f;
    /// Above 0: a window cut from a longer session, starting after this frame.
    long startFrame = 0;
};

enum class EventKind { Pointer, Pause, Focus };

struct Event {
    long frame = 0;
    EventKind kind = EventKind::Pointer;
    engine::PointerInput pointer{};
    /// Pause and focus: the new state.
    bool on = false;
};

struct Replay {
    StartState start;
    /// In frame order; events of one frame in the order they were consumed.
    std::vector<Event> events;
    /// Frame -> the frame time it was stepped with, in microseconds (others: frameTime).
    std::map<long, long> frameTimes;
    /// Frame -> the digest recorded after it.
    std::map<long, Json> digests;
    /// The last recorded frame.
    long frames = 0;
    /// The recording was closed with an end line.
    bool ended = false;
    /// Events that named frames after the end line (dropped).
    long ignoredEvents = 0;
};

// -- lines --------------------------------------------------------------------------------
std::string HeaderLine(const StartState& start);
std::string PointerLine(long frame, const engine::PointerInput& input);
std::string ApplicationLine(long frame, EventKind kind, bool on);
/// Frame times of consecutive frames from firstFrame, in microseconds.
std::string FrameTimesLine(long firstFrame, const std::vector<long>& micros);
std::string DigestLine(long frame, const Json& digest);
std::string EndLine(long frame);

// -- reading ------------------------------------------------------------------------------
/// Reads a whole replay; false with one line of error (naming the line) on anything
/// damaged, truncated or foreign.
bool Parse(std::string_view text, Replay& out, std::string& error);
bool ReadFile(const std::string& path, Replay& out, std::string& error);

// -- this build ------------------------------------------------------------------------
/// The program's version, as replays record it.
std::string BuildVersion();
/// A checksum of the compiled tables (every .bytes file of the folder, by name);
/// "none" when the folder holds none.
std::string TablesChecksum(const std::string& configFolder);

/// A frame time as the frame loop steps it: whole microseconds, so a replay repeats it
/// to the bit.
float QuantizedFrameTime(double seconds);
long FrameTimeMicros(float seconds);

} // namespace replay
