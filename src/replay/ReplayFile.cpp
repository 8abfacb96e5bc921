/*
 * Writes and reads replays as text, one JSON value per line: a header object with the start state,
 * then arrays of the form [frame, kind, ...]. The line builders return one line without a line
 * break. Parse splits the text, gives the first line that is not blank to ReadHeader and the
 * others to ReadLine, which collect into one Replay; it then sorts the events by frame and drops
 * what lies past the end. ReadFile checks a file's size before handing its bytes to Parse. The
 * last functions identify the build and its tables and keep frame times to whole microseconds.
 */
#include "replay/ReplayFile.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/Crc32.h"
#include "engine/Crypto.h"
#include "engine/JsonValue.h"

namespace replay {

namespace {

// The reader enforces these limits and the line builders do not test them, so a caller that writes
// lines has to stay within them for the result to be readable.
constexpr float kMaxCoordinate = 1e6f;
constexpr int kMaxPointerId = 64;
constexpr long kMaxFrameMicros = 1'000'000;
constexpr size_t kMaxFrameTimesPerLine = 100'000;

const char* PointerKind(engine::PointerAction action) {
    switch (action) {
    case engine::PointerAction::Down:
        return "down";
    case engine::PointerAction::Up:
        return "up";
    case engine::PointerAction::Move:
        break;
    }
    return "move";
}

/// A text from the file as an error line shows it: quoted, cut after 40 bytes.
std::string Brief(const std::string& text) {
    return "\"" + (text.size() <= 40 ? text : text.substr(0, 40) + "...") + "\"";
}

bool WholeNumber(const Json& v, long min, long max, long& out) {
    if (!v.is_number_integer()) return false;
    // The JSON library parses a non-negative whole number as unsigned. It is compared as unsigned
    // before the cast, since 18446744073709551615 would turn into -1 as a long and pass for a
    // pointer id. This needs a max of 0 or more. A value such as 3.0 is refused earlier because it
    // is stored as a floating-point number.
    if (v.is_number_unsigned()) {
        if (v.get<uint64_t>() > static_cast<uint64_t>(max)) return false;
        out = static_cast<long>(v.get<uint64_t>());
        return out >= min;
    }
    const int64_t n = v.get<int64_t>();
    if (n < min || n > max) return false;
    out = static_cast<long>(n);
    return true;
}

bool Coordinate(const Json& v, float& out) {
    if (!v.is_number()) return false;
    out = v.get<float>();
    return std::isfinite(out) && std::fabs(out) <= kMaxCoordinate;
}

bool ReadHeader(const Json& h, StartState& start, std::string& error) {
    // Reading an absent key of a constant JSON object is not allowed, so a contains test comes
    // before every h[...] in this function.
    if (!h.is_object() || !h.contains("replay")) {
        error = "not a replay file (no header line)";
        return false;
    }
    long format = 0;
    if (!WholeNumber(h["replay"], 0, 1'000'000, format) || format != kFormat) {
        error = "replay layout " +
                (h["replay"].is_number_integer() ? h["replay"].dump() : std::string("(not a number)")) +
                " is not the one this build reads (" + std::to_string(kFormat) + ")";
        return false;
    }
    auto text = [&](const char* key, std::string& out) {
        if (!h.contains(key) || !h[key].is_string()) {
            error = std::string("the header's \"") + key + "\" is missing or not a text";
            return false;
        }
        out = h[key].get<std::string>();
        return true;
    };
    if (!text("version", start.version) || !text("tables", start.tables)) return false;
    long seed = 0;
    if (!h.contains("seed") || !WholeNumber(h["seed"], 0, UINT32_MAX, seed)) {
        error = "the header's \"seed\" is missing or not a whole number from 0 to 4294967295";
        return false;
    }
    start.seed = static_cast<uint32_t>(seed);
    if (h.contains("options")) {
        if (!h["options"].is_object()) {
            error = "the header's \"options\" is not an object";
            return false;
        }
        for (const auto& [name, value] : h["options"].items()) {
            if (!value.is_string()) {
                error = "the header's option " + Brief(name) + " is not a text";
                return false;
            }
            start.options.emplace_back(name, value.get<std::string>());
        }
    }
    // An absent save is an error while null is accepted and leaves start.save unset, so a
    // recording without a save has to say so.
    if (!h.contains("save")) {
        error = "the header's \"save\" is missing";
        return false;
    }
    if (h["save"].is_string()) {
        engine::CryptoResult bytes = engine::Crypto::Base64Decode(h["save"].get<std::string>());
        if (!bytes.ok) {
            error = "the header's \"save\" is not Base64: " + bytes.error;
            return false;
        }
        start.save = std::move(bytes.data);
    } else if (!h["save"].is_null()) {
        error = "the header's \"save\" is neither Base64 text nor null";
        return false;
    }
    if (h.contains("frameTime")) {
        const Json& f = h["frameTime"];
        // Accepts 1 and refuses 0; without the key start.frameTime keeps its initial value.
        if (!f.is_number() || !(f.get<float>() > 0) || f.get<float>() > 1) {
            error = "the header's \"frameTime\" is not a number of seconds above 0 and at most 1";
            return false;
        }
        start.frameTime = f.get<float>();
    }
    if (h.contains("startFrame") && !WholeNumber(h["startFrame"], 0, kMaxFrame, start.startFrame)) {
        error = "the header's \"startFrame\" is not a whole number from 0";
        return false;
    }
    return true;
}

/// One event line into the replay; false with error.
bool ReadLine(const Json& line, Replay& r, std::string& error) {
    if (!line.is_array() || line.size() < 2 || !line[1].is_string()) {
        error = "not a [frame, kind, ...] line";
        return false;
    }
    long frame = 0;
    // Frames count from the one after startFrame: with startFrame 100 the first valid frame is
    // 101. The header therefore has to be read before any event line.
    if (!WholeNumber(line[0], r.start.startFrame + 1, kMaxFrame, frame)) {
        error = "the frame is not a whole number from " + std::to_string(r.start.startFrame + 1) + " to " +
                std::to_string(kMaxFrame);
        return false;
    }
    const std::string kind = line[1].get<std::string>();
    if (kind == "end") {
        if (line.size() != 2) {
            error = "an end line holds only its frame";
            return false;
        }
        if (r.ended) {
            error = "a second end line";
            return false;
        }
        r.ended = true;
        // Replaces the length gathered from earlier lines, even by a smaller one; Parse then drops
        // what lies beyond.
        r.frames = frame;
        return true;
    }
    // After an end line at frame 500, a down line at 501 is counted and skipped without a check of
    // its contents, while one at 500 is still stored. Skipped frame times and digests are not
    // counted, as they are not input.
    if (r.ended && frame > r.frames) {
        if (kind != "digest" && kind != "dt") ++r.ignoredEvents;
        return true;
    }
    r.frames = std::max(r.frames, frame);
    if (kind == "down" || kind == "move" || kind == "up") {
        Event e;
        e.frame = frame;
        e.pointer.action = kind == "down" ? engine::PointerAction::Down
                           : kind == "up" ? engine::PointerAction::Up
                                          : engine::PointerAction::Move;
        if (line.size() < 4 || line.size() > 5 || !Coordinate(line[2], e.pointer.position.x) ||
            !Coordinate(line[3], e.pointer.position.y)) {
            error =
                "a pointer line needs [frame, kind, x, y] with pixels within a million, and an optional id";
            return false;
        }
        // -1 means that no id was given, matching PointerLine, which leaves the id out for -1.
        long id = -1;
        if (line.size() == 5 && !WholeNumber(line[4], -1, kMaxPointerId, id)) {
            error = "a pointer id must be a whole number from -1 to " + std::to_string(kMaxPointerId);
            return false;
        }
        e.pointer.pointerId = static_cast<int>(id);
        // Parse sorts stably, so a down and an up of the same frame keep their order from the
        // file.
        r.events.push_back(e);
        return true;
    }
    if (kind == "pause" || kind == "focus") {
        if (line.size() != 3 || !line[2].is_boolean()) {
            error = "a " + kind + " line needs [frame, \"" + kind + "\", true or false]";
            return false;
        }
        r.events.push_back(
            {frame, kind == "pause" ? EventKind::Pause : EventKind::Focus, {}, line[2].get<bool>()});
        return true;
    }
    if (kind == "dt") {
        // The values belong to consecutive frames from the line's own: three values at frame 10
        // cover 10, 11 and 12, so the last frame to test is 10 + 3 - 1.
        if (line.size() != 3 || !line[2].is_array() || line[2].empty() ||
            line[2].size() > kMaxFrameTimesPerLine ||
            frame + static_cast<long>(line[2].size()) - 1 > kMaxFrame) {
            error = "a dt line needs [frame, \"dt\", [microseconds, ...]]";
            return false;
        }
        long f = frame;
        for (const Json& v : line[2]) {
            long micros = 0;
            if (!WholeNumber(v, 0, kMaxFrameMicros, micros)) {
                error = "a frame time must be whole microseconds from 0 to a second";
                return false;
            }
            r.frameTimes[f++] = micros;
        }
        r.frames = std::max(r.frames, f - 1);
        return true;
    }
    if (kind == "digest") {
        if (line.size() != 3 || !line[2].is_object()) {
            error = "a digest line needs [frame, \"digest\", {...}]";
            return false;
        }
        r.digests[frame] = line[2];
        return true;
    }
    error = "unknown kind " + Brief(kind);
    return false;
}

} // namespace

// -- lines --------------------------------------------------------------------------------

std::string HeaderLine(const StartState& s) {
    // Starts as an object so that no options give {}; an unset value would be written as null,
    // which ReadHeader refuses.
    Json options = Json::object();
    for (const auto& [name, value] : s.options)
        options[name] = value;
    Json h = {{"replay", kFormat},
              {"version", s.version},
              {"tables", s.tables},
              {"seed", s.seed},
              {"options", options},
              {"save", s.save ? Json(engine::Crypto::Base64Encode(*s.save)) : Json(nullptr)},
              {"frameTime", s.frameTime},
              {"startFrame", s.startFrame}};
    return h.dump();
}

std::string PointerLine(long frame, const engine::PointerInput& input) {
    Json line = {frame, PointerKind(input.action), input.position.x, input.position.y};
    if (input.pointerId != -1) line.push_back(input.pointerId);
    return line.dump();
}

std::string ApplicationLine(long frame, EventKind kind, bool on) {
    // Any kind but Pause is written as focus, so pointer events do not belong here.
    return Json{frame, kind == EventKind::Pause ? "pause" : "focus", on}.dump();
}

std::string FrameTimesLine(long firstFrame, const std::vector<long>& micros) {
    // Built separately so that a single time stays an array: [10,"dt",[16667]]. An empty list
    // gives a line that ReadLine refuses.
    Json values = Json::array();
    for (long m : micros)
        values.push_back(m);
    return Json{firstFrame, "dt", values}.dump();
}

std::string DigestLine(long frame, const Json& digest) {
    return Json{frame, "digest", digest}.dump();
}

std::string EndLine(long frame) {
    return Json{frame, "end"}.dump();
}

// -- reading ------------------------------------------------------------------------------

bool Parse(std::string_view text, Replay& out, std::string& error) {
    // Filled locally so that a failure leaves out as it was.
    Replay r;
    if (text.size() > kMaxFileBytes) {
        error = "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return false;
    }
    bool header = false;
    size_t lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const size_t end = text.find('\n');
        std::string_view raw = text.substr(0, end);
        // A last line without a line break takes the rest of the text, and the emptied text then
        // ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        // Blank lines are skipped after being counted, so error messages give the file's real line
        // numbers.
        if (raw.find_first_not_of(" \t") == std::string_view::npos) continue;
        std::string why;
        // Copies and dumps of a parsed value recurse: hostile depth is refused unread.
        Json line = engine::NestedDeeperThan(raw, engine::kMaxJsonDepth)
                        ? Json(nullptr)
                        : Json::parse(raw, nullptr, /*allow_exceptions=*/false);
        if (line.is_null()) {
            why = "nested deeper than " + std::to_string(engine::kMaxJsonDepth) + " levels";
        } else if (line.is_discarded()) {
            // Just the last line can lack its line break, so the hint at a cut file is given
            // there.
            why = end == std::string_view::npos ? "not JSON (the file may be cut short)" : "not JSON";
        } else if (!header) {
            header = ReadHeader(line, r.start, why);
        } else {
            (void)ReadLine(line, r, why);
        }
        // Both readers fill why whenever they return false, so it alone decides, and ReadLine's
        // result can be ignored.
        if (!why.empty()) {
            error = "line " + std::to_string(lineNumber) + ": " + why;
            return false;
        }
    }
    if (!header) {
        error = "empty: no header line";
        return false;
    }
    // Lines may come out of frame order (frame times are written in batches).
    std::stable_sort(r.events.begin(), r.events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    if (r.ended) {
        // Lines before the end line may still name later frames.
        r.ignoredEvents +=
            static_cast<long>(std::erase_if(r.events, [&](const Event& e) { return e.frame > r.frames; }));
        std::erase_if(r.frameTimes, [&](const auto& f) { return f.first > r.frames; });
        std::erase_if(r.digests, [&](const auto& d) { return d.first > r.frames; });
    }
    // A replay with only a header ends at its startFrame instead of 0.
    r.frames = std::max(r.frames, r.start.startFrame);
    out = std::move(r);
    return true;
}

bool ReadFile(const std::string& path, Replay& out, std::string& error) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) {
        error = "no such file";
        return false;
    }
    const auto size = std::filesystem::file_size(path, ec);
    // The size is tested before the read so that a huge file is not loaded first; ec is tested
    // before size because size means nothing after a failure.
    if (ec || size > kMaxFileBytes) {
        error = ec ? "cannot be read: " + ec.message()
                   : "larger than " + std::to_string(kMaxFileBytes >> 20) + " MB";
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    // A file that fails to open is caught here. An empty one passes, and Parse reports the absent
    // header.
    if (!in && !in.eof()) {
        error = "cannot be read";
        return false;
    }
    return Parse(bytes.str(), out, error);
}

// -- this build --------------------------------------------------------------------------

std::string BuildVersion() {
    return DRAGONS_BUILD_VERSION;
}

std::string TablesChecksum(const std::string& configFolder) {
    std::vector<std::filesystem::path> files;
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(configFolder, ec))
        if (entry.is_regular_file() && entry.path().extension() == ".bytes") files.push_back(entry.path());
    // A folder that cannot be opened ends here too, since with ec the iterator comes out empty
    // instead of throwing.
    if (files.empty()) return "none";
    // Directory order is unspecified, so without the sort the same tables could give different
    // checksums.
    std::sort(files.begin(), files.end());
    // One CRC per table over its name and bytes (a table renamed is another set of
    // tables), then one over those.
    std::string perTable;
    for (const auto& file : files) {
        std::ifstream in(file, std::ios::binary);
        std::ostringstream bytes;
        // The zero byte marks where the name ends, so bytes cannot shift between name and contents
        // and still give the same text.
        bytes << file.filename().string() << '\0' << in.rdbuf();
        const std::string text = bytes.str();
        const uint32_t crc = engine::Crc32({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
        // High byte first, whatever the machine's byte order: 0x12345678 adds 12, 34, 56, 78.
        for (int shift = 24; shift >= 0; shift -= 8)
            perTable += static_cast<char>((crc >> shift) & 0xff);
    }
    const uint32_t all = engine::Crc32({reinterpret_cast<const uint8_t*>(perTable.data()), perTable.size()});
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", static_cast<unsigned>(all));
    return hex;
}

float QuantizedFrameTime(double seconds) {
    // Rounds to whole microseconds, the unit of the dt lines, so 1/60 s becomes 0.016667. A
    // negative time becomes 0.
    return static_cast<float>(static_cast<double>(std::llround(std::max(0.0, seconds) * 1e6)) / 1e6);
}

long FrameTimeMicros(float seconds) {
    // Rounding matters here: 0.016667 as a float lies slightly lower, at about 16666.999
    // microseconds, and has to give 16667, not 16666.
    return static_cast<long>(std::llround(static_cast<double>(seconds) * 1e6));
}

} // namespace replay
