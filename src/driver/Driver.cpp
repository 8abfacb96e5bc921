/*
 * Turns JSON command lines into actions on the running game and gives each a JSON reply.
 * SubmitLine checks and parses the text, Submit runs the command, and Run picks the method for it.
 * That method either returns its reply at once or hands Defer a callback, kept in pending_, which
 * AfterFrame calls until it yields a reply. Finish adds the command's id and stores the reply for
 * TakeReply. The host must call AfterFrame once after each frame, since deferred commands count
 * frames by those calls.
 */
#include "driver/Driver.h"

#include <sys/stat.h>

#include <cctype>
#include <cmath>

#include "driver/GameReader.h"
#include "driver/ReplayCommands.h"
#include "engine/Application.h"
#include "engine/EventSystem.h"
#include "engine/JsonValue.h"
#include "engine/ScreenCapture.h"
#include "engine/Time.h"

using namespace engine;
using json = nlohmann::ordered_json;

namespace driver {

namespace {

// The clock is read at the call, so a deferred command reports the frame it ended on, not the one
// it was submitted in.
json Clock() {
    return {{"ok", true}, {"frame", Time::frameCount()}, {"time", GameReader::Seconds(Time::time())}};
}

/// "ok":true first, then the body's members.
json Ok(const json& body) {
    json reply = {{"ok", true}};
    // A member of the body that is also named "ok" would overwrite the one set here.
    reply.update(body);
    return reply;
}

/// A whole number of frames from the command, within bounds.
std::optional<long> FrameCount(const json& command, const char* key, long fallback, std::string& error) {
    if (!command.contains(key)) return fallback;
    const json& v = command[key];
    // The type test comes first, so 2.0 and "2" are refused before a number is read. An unsigned
    // value too large for long long turns negative in the conversion and fails the lower bound.
    if (!v.is_number_integer() || v.get<long long>() < 0 || v.get<long long>() > Driver::kMaxFrames) {
        error = std::string("\"") + key + "\" needs a whole number of frames from 0 to " +
                std::to_string(Driver::kMaxFrames);
        return std::nullopt;
    }
    return v.get<long>();
}

/// A screen point (top-left origin) from "x" and "y", on the screen.
std::optional<Vector2> ScreenPoint(const json& command, std::string& error) {
    if (!command.contains("x") || !command.contains("y") || !command["x"].is_number() ||
        !command["y"].is_number()) {
        // Worded to follow a command's name: the callers put "tap" or "pointer" in front.
        error = "needs numbers \"x\" and \"y\" (screen pixels, origin top left)";
        return std::nullopt;
    }
    double x = command["x"].get<double>(), y = command["y"].get<double>();
    // The far edges are excluded: on a 1280 pixel wide screen 1279.5 passes and 1280 does not.
    if (!std::isfinite(x) || !std::isfinite(y) || x < 0 || y < 0 || x >= Screen::width() ||
        y >= Screen::height()) {
        error = "point (" + json(x).dump() + ", " + json(y).dump() + ") is off the " +
                std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + " screen";
        return std::nullopt;
    }
    return Vector2(static_cast<float>(x), static_cast<float>(y));
}

std::optional<int> Cell(const json& command, const char* key, std::string& error) {
    const int count = GameReader::CellCount();
    if (!command.contains(key) || !command[key].is_number_integer()) {
        error = std::string("needs a cell number \"") + key + "\"";
        return std::nullopt;
    }
    // The range is checked on the wide type before narrowing to int; otherwise a number such as
    // 4294967296 could wrap round to cell 0.
    long long cell = command[key].get<long long>();
    if (cell < 0 || cell >= count) {
        error = "cell " + std::to_string(cell) + " is out of range (the board has " + std::to_string(count) +
                " cells)";
        return std::nullopt;
    }
    return static_cast<int>(cell);
}

// A press that met nothing shows as null, so the key is still there for the reader of the reply.
json PathOrNull(GameObject* go) {
    return IsMissing(go) ? json(nullptr) : json(GameReader::PathOf(go));
}

/// The object that took the primary pointer's press (or lay under it with no handler).
GameObject* PressedObject() {
    const PointerEventData* data = EventSystem::Current().GetPointerData(-1);
    // A press the overlay took reached no object; what the fields still hold is an older press.
    if (!data || data->overlayCaptured) return nullptr;
    if (GameObject* go = data->pointerPress.Get()) return go;
    // The raycast's own pointer is not a handle: once its object is gone it must not be
    // read, and the raw press already names whatever lay under the pointer.
    return data->rawPointerPress.Get();
}

/// The object under the primary pointer right now.
GameObject* HoveredObject() {
    const PointerEventData* data = EventSystem::Current().GetPointerData(-1);
    return data ? data->pointerEnter.Get() : nullptr;
}

json PointJson(Vector2 p) {
    return json::array({GameReader::Pixels(p.x), GameReader::Pixels(p.y)});
}

/// The text cut to Driver::kMaxQuoted bytes on a character boundary, marked when cut.
std::string Cut(std::string_view text) {
    if (text.size() <= Driver::kMaxQuoted) return std::string(text);
    // The byte at end is the first one dropped. While it is a UTF-8 continuation byte (binary
    // 10xxxxxx) the cut moves back, so when the limit falls on the second byte of a two-byte
    // character, both of its bytes go. The index is valid because the text is longer than the
    // limit. The three dots come on top of kMaxQuoted.
    size_t end = Driver::kMaxQuoted;
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80)
        --end;
    return std::string(text.substr(0, end)) + "...";
}

/// A name a port client may give a screenshot: one plain, visible PNG file name.
bool PlainPngName(std::string_view name) {
    constexpr std::string_view kPng = ".png";
    // The first test asks for at least one character before the extension: ".png" alone fails,
    // "a.png" passes.
    if (name.size() <= kPng.size() || name.size() > 255 || name.front() == '.') return false;
    for (char c : name)
        if (c == '/' || static_cast<unsigned char>(c) < 0x20 || c == 0x7f) return false;
    std::string tail(name.substr(name.size() - kPng.size()));
    // Case is ignored, so "A.PNG" passes as well. The cast to unsigned char is needed because
    // tolower is undefined for negative values other than EOF.
    for (char& c : tail)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == kPng;
}

} // namespace

json ErrorReply(std::string error) {
    return {{"ok", false}, {"error", std::move(error)}};
}

// Renders a value from a command for use in an error text. Arrays and objects are named by kind
// and long strings are cut, which keeps the message short. Dumping the string adds the quotes and
// escapes, and the replace handler substitutes bad UTF-8 where dump would otherwise throw.
std::string Quoted(const json& value) {
    if (value.is_array()) return "(an array)";
    if (value.is_object()) return "(an object)";
    if (value.is_string())
        return json(Cut(value.get_ref<const std::string&>()))
            .dump(-1, ' ', false, json::error_handler_t::replace);
    return value.dump();
}

// -- the command cycle --------------------------------------------------------------------

void Driver::SubmitLine(std::string_view line) {
    if (line.size() > kMaxLine) {
        Finish(ErrorReply("command line too long (more than " + std::to_string(kMaxLine) + " bytes)"));
        return;
    }
    // Values nested this deep would overflow the stack of every reader and writer that
    // walks them (copies, texts); a command never needs them.
    if (engine::NestedDeeperThan(line, kMaxDepth)) {
        Finish(ErrorReply("command nested too deep (more than " + std::to_string(kMaxDepth) +
                          " levels of arrays and objects)"));
        return;
    }
    // With exceptions switched off, a syntax error comes back as a discarded value, tested next.
    json command = json::parse(line, nullptr, false);
    if (command.is_discarded()) {
        Finish(ErrorReply("bad JSON: a command is one JSON object per line"));
        return;
    }
    Submit(command);
}

void Driver::Submit(const json& command) {
    if (Busy()) {
        // The running command keeps its own id; this answer carries the new one's.
        json busy = ErrorReply("busy: the previous command has not finished");
        if (command.is_object() && command.contains("id")) busy["id"] = command["id"];
        // Stored directly, because Finish would put the running command's id on this answer and
        // then clear it, leaving the real reply without one.
        reply_ = std::move(busy);
        return;
    }
    json reply;
    try {
        reply = Run(command);
    } catch (const std::exception& e) {
        // A value of the wrong JSON type deep in a command: answer, never end the game.
        reply = ErrorReply(std::string("bad command: ") + e.what());
    }
    // Taken even when Run failed, so an error reply carries the id too. For a deferred command it
    // waits in pendingId_ until Finish uses it some frames later. An id of null counts as none.
    if (command.is_object() && command.contains("id")) pendingId_ = command["id"];
    // Null is the mark Defer returns: the command is still running and AfterFrame will finish it.
    if (!reply.is_null()) Finish(std::move(reply));
}

void Driver::AfterFrame() {
    if (!pending_) return;
    std::optional<json> reply;
    try {
        reply = pending_();
    } catch (const std::exception& e) {
        reply = ErrorReply(std::string("command failed: ") + e.what());
    }
    // An empty result keeps the callback for the next frame. A reply, or the error made from an
    // exception, ends the command, so a callback that threw is not called again.
    if (reply) {
        pending_ = nullptr;
        Finish(std::move(*reply));
    }
}

std::optional<json> Driver::TakeReply() {
    auto out = std::move(reply_);
    // Moving out of an optional leaves it engaged with a moved-from value; without the reset the
    // next call would return that as a second reply.
    reply_.reset();
    return out;
}

// A command method returns this call's result as its own, so the null travels through Run to
// Submit.
json Driver::Defer(Pending pending) {
    pending_ = std::move(pending);
    return nullptr;
}

// The id is used once and cleared, so it cannot leak into the next command's reply. An earlier
// reply that was not yet taken is overwritten.
void Driver::Finish(json reply) {
    if (!pendingId_.is_null()) reply["id"] = pendingId_;
    pendingId_ = nullptr;
    reply_ = std::move(reply);
}

json Driver::Run(const json& command) {
    if (!command.is_object()) return ErrorReply("a command is a JSON object");
    if (!command.contains("cmd") || !command["cmd"].is_string())
        return ErrorReply("a command needs a \"cmd\" name");
    const std::string cmd = command["cmd"].get<std::string>();
    if (cmd == "step") return Step(command);
    if (cmd == "until") return Until(command);
    if (cmd == "state") return Ok(GameReader::State());
    if (cmd == "find") return Find(command);
    if (cmd == "texts") return {{"ok", true}, {"texts", GameReader::Texts()}};
    if (cmd == "tap") return Tap(command);
    if (cmd == "drag") return Drag(command);
    if (cmd == "pointer") return Pointer(command);
    if (cmd == "screenshot") return Screenshot(command);
    // An empty result means the name is not a replay command, and the search goes on.
    if (auto reply = RunReplayCommand(cmd, command)) return *reply;
    if (cmd == "quit") {
        // Just sets a flag. The host takes and sends this reply first, then sees the flag and
        // quits the application.
        quit_ = true;
        return {{"ok", true}};
    }
    return ErrorReply("unknown command '" + Cut(cmd) + "'");
}

// -- commands -------------------------------------------------------------------------------------

json Driver::Step(const json& command) {
    std::string error;
    auto frames = FrameCount(command, "frames", 1, error);
    if (!frames) return ErrorReply(error);
    // No frame has to pass, so the answer comes at once.
    if (*frames == 0) return Clock();
    // The counter is shared through a pointer because the callback is a const lambda and may be
    // copied. With "frames" at 3, the calls leave 2, 1 and 0, and the third one answers.
    auto left = std::make_shared<long>(*frames);
    return Defer([left]() -> std::optional<json> {
        if (--*left > 0) return std::nullopt;
        return Clock();
    });
}

json Driver::Until(const json& command) {
    std::string error;
    auto limit = FrameCount(command, "max_frames", kDefaultUntilFrames, error);
    if (!limit) return ErrorReply(error);
    std::function<bool()> holds;
    std::string what;
    if (command.contains("panel")) {
        // An unknown name is refused here; otherwise a misspelt one would wait out the whole frame
        // limit. When both keys are given, "panel" wins.
        if (!command["panel"].is_string() || !GameReader::IsPanelName(command["panel"].get<std::string>()))
            return ErrorReply("unknown panel " + Quoted(command["panel"]));
        std::string panel = command["panel"].get<std::string>();
        holds = [panel] { return GameReader::IsPanelOpen(panel); };
        what = "panel " + panel + " open";
    } else if (command.contains("gameState")) {
        if (!command["gameState"].is_string() ||
            !GameReader::IsGameStateName(command["gameState"].get<std::string>()))
            return ErrorReply("unknown game state " + Quoted(command["gameState"]));
        std::string state = command["gameState"].get<std::string>();
        holds = [state] { return GameReader::GameStateName() == state; };
        what = "game state " + state;
    } else {
        return ErrorReply("\"until\" needs a \"panel\" or a \"gameState\"");
    }
    auto answer = [](long frames) {
        json reply = Clock();
        reply["frames"] = frames;
        return reply;
    };
    // A condition that already holds is answered with 0 frames, before anything is deferred.
    if (holds()) return answer(0);
    auto passed = std::make_shared<long>(0);
    const long max = *limit;
    return Defer([=]() -> std::optional<json> {
        ++*passed;
        // The condition is tested before the limit, so it may still come true on the last frame:
        // with a limit of 2, the second call checks once more and then gives up.
        if (holds()) return answer(*passed);
        if (*passed < max) return std::nullopt;
        json reply = ErrorReply("no " + what + " after " + std::to_string(max) + " frames");
        reply["frame"] = Time::frameCount();
        reply["time"] = GameReader::Seconds(Time::time());
        return reply;
    });
}

// "name" is looked at first, and "path" is ignored when both are given.
json Driver::Find(const json& command) {
    GameObject* go = nullptr;
    if (command.contains("name")) {
        if (!command["name"].is_string()) return ErrorReply("\"name\" must be a text");
        go = GameReader::FindByName(command["name"].get<std::string>());
        if (!go) return ErrorReply("no active object named " + Quoted(command["name"]));
    } else if (command.contains("path")) {
        if (!command["path"].is_string()) return ErrorReply("\"path\" must be a text");
        go = GameReader::FindByPath(command["path"].get<std::string>());
        if (!go) return ErrorReply("no object at path " + Quoted(command["path"]));
    } else {
        return ErrorReply("\"find\" needs a \"name\" or a \"path\"");
    }
    return Ok(GameReader::Describe(go));
}

json Driver::Tap(const json& command) {
    Vector2 point;
    json target = nullptr;
    if (command.contains("name")) {
        if (!command["name"].is_string()) return ErrorReply("\"name\" must be a text");
        GameObject* go = GameReader::FindByName(command["name"].get<std::string>());
        if (!go) return ErrorReply("no active object named " + Quoted(command["name"]));
        // Two tests for two messages: an object with no screen rectangle at all, and one whose
        // rectangle is outside what can be seen.
        if (!GameReader::ScreenRect(go))
            return ErrorReply(Quoted(command["name"]) + " is not seen on screen");
        // A finger aims at the part a person sees: on screen, inside the scroll views
        // that clip it.
        auto visible = GameReader::VisibleRect(go);
        if (!visible) return ErrorReply(Quoted(command["name"]) + " is off screen or scrolled out of sight");
        // The middle of the visible part, not of the whole object: when just the upper half of a
        // button shows, the point lies in that half.
        point = visible->center();
        target = GameReader::PathOf(go);
    } else {
        std::string error;
        auto p = ScreenPoint(command, error);
        if (!p) return ErrorReply("\"tap\" " + error + " or a \"name\"");
        point = *p;
    }
    // A finger comes down (frame 1), lifts in the next frame (frame 2).
    EventSystem& events = EventSystem::Current();
    // The move is queued before the press so that the pointer is already at the point when it goes
    // down.
    events.QueuePointerMove(GameReader::ToEventPoint(point));
    events.QueuePointerDown(GameReader::ToEventPoint(point));
    auto frame = std::make_shared<int>(0);
    auto hit = std::make_shared<json>(nullptr);
    return Defer([=]() -> std::optional<json> {
        // The first call comes after the frame that delivered the press, so the object hit is
        // noted now, before the release can change anything. The second call comes after the
        // release and answers.
        if (++*frame == 1) {
            *hit = PathOrNull(PressedObject());
            EventSystem::Current().QueuePointerUp(GameReader::ToEventPoint(point));
            return std::nullopt;
        }
        json reply = Clock();
        reply["hit"] = *hit;
        reply["point"] = PointJson(point);
        // Present just for a tap by name. When "hit" names a different object, something else took
        // the press.
        if (!target.is_null()) reply["target"] = target;
        return reply;
    });
}

// Both cells are checked and placed on screen before any event is queued, so a refused drag leaves
// no half-finished press behind.
json Driver::Drag(const json& command) {
    std::string error;
    auto from = Cell(command, "from", error);
    if (!from) return ErrorReply("\"drag\" " + error);
    auto to = Cell(command, "to", error);
    if (!to) return ErrorReply("\"drag\" " + error);
    auto a = GameReader::CellScreenPoint(*from), b = GameReader::CellScreenPoint(*to);
    // When both points are missing, the message names the "from" cell.
    if (!a || !b) return ErrorReply("cell " + std::to_string(a ? *to : *from) + " is not seen on screen");
    EventSystem& events = EventSystem::Current();
    events.QueuePointerMove(GameReader::ToEventPoint(*a));
    events.QueuePointerDown(GameReader::ToEventPoint(*a));
    auto frame = std::make_shared<int>(0);
    auto hit = std::make_shared<json>(nullptr);
    const Vector2 start = *a, end = *b;
    return Defer([=]() -> std::optional<json> {
        int f = ++*frame;
        EventSystem& ev = EventSystem::Current();
        if (f == 1) *hit = PathOrNull(PressedObject());
        if (f <= kDragMoveFrames) {
            // The path is cut into equal steps and ends exactly on the target, since t reaches 1
            // in the last one. If kDragMoveFrames were 4, t would be 0.25, 0.5, 0.75 and 1, the
            // release would be queued in call 5 and the reply given in call 6, one frame after it.
            float t = static_cast<float>(f) / kDragMoveFrames;
            ev.QueuePointerMove(GameReader::ToEventPoint(start + (end - start) * t));
            return std::nullopt;
        }
        if (f == kDragMoveFrames + 1) {
            ev.QueuePointerUp(GameReader::ToEventPoint(end));
            return std::nullopt;
        }
        json reply = Clock();
        reply["hit"] = *hit;
        reply["from"] = PointJson(start);
        reply["to"] = PointJson(end);
        return reply;
    });
}

json Driver::Pointer(const json& command) {
    if (!command.contains("action") || !command["action"].is_string())
        return ErrorReply("\"pointer\" needs an \"action\": down, move or up");
    const std::string action = command["action"].get<std::string>();
    if (action != "down" && action != "move" && action != "up")
        return ErrorReply("unknown pointer action '" + Cut(action) + "' (down, move or up)");
    std::string error;
    auto p = ScreenPoint(command, error);
    if (!p) return ErrorReply("\"pointer\" " + error);
    EventSystem& events = EventSystem::Current();
    Vector2 at = GameReader::ToEventPoint(*p);
    // A "down" queues no release, so the press lasts across later commands until an "up" is sent.
    // This lets a client build its own gestures with "step" in between.
    if (action == "down") {
        events.QueuePointerMove(at);
        events.QueuePointerDown(at);
    } else if (action == "move") {
        events.QueuePointerMove(at);
    } else {
        events.QueuePointerUp(at);
    }
    // One frame delivers it; the reply names what took the press or lies under it.
    return Defer([action]() -> std::optional<json> {
        json reply = Clock();
        // After "down" this is the object that took the press; after "move" or "up" it is the one
        // now under the pointer.
        reply["hit"] = PathOrNull(action == "down" ? PressedObject() : HoveredObject());
        return reply;
    });
}

json Driver::Screenshot(const json& command) {
    if (!command.contains("file") || !command["file"].is_string() ||
        command["file"].get<std::string>().empty())
        return ErrorReply("\"screenshot\" needs a \"file\"");
    std::string file = command["file"].get<std::string>();
    // A folder set through ConfineScreenshots limits the command to plain names inside it. With
    // none set, the file is used as given.
    if (!screenshotFolder_.empty()) {
        if (!PlainPngName(file))
            return ErrorReply("\"screenshot\" here takes a plain file name ending in .png (written in the "
                              "data folder), not " +
                              Quoted(command["file"]));
        file = screenshotFolder_ + "/" + file;
        // Only a picture of an earlier screenshot is replaced, never what a link points to.
        struct stat st {};
        // lstat looks at the entry itself, so a symbolic link counts as a link and is refused even
        // when it points to a regular file. When nothing has that name, the call fails and the
        // capture goes ahead.
        if (::lstat(file.c_str(), &st) == 0 && !S_ISREG(st.st_mode))
            return ErrorReply(Quoted(command["file"]) + " is taken by something that is not a picture");
    }
    std::string error;
    if (!ScreenCapture::Current().Capture(file, error)) return ErrorReply(error);
    // The reply gives the path written to, with the folder in front when one is set.
    return {{"ok", true}, {"file", file}};
}

} // namespace driver
