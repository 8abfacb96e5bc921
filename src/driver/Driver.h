#pragma once
// The automation driver's command core: takes one JSON command at a time, answers it
// with one JSON reply, and plays through the same paths as a person: taps and drags
// are queued on the engine's event system as a finger's press, moves and release,
// spread over frames, so whatever covers a button takes the tap instead.
//
// The driver never steps the world itself: whoever runs the frames (the pipe session,
// the free-running loop of a port session, the bot) calls AfterFrame after each one;
// a command that needs frames (step, until, tap, drag, pointer) finishes there. Every
// reply has "ok"; a failure has "ok":false and an "error" text and leaves the game as
// it was. A command's "id", if any, comes back in its reply.

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "engine/Math.h"

namespace driver {

class Driver {
public:
    /// Longest accepted command line, in bytes.
    static constexpr size_t kMaxLine = 1 << 20;
    /// Deepest nesting of arrays and objects a command line may have; a command is one
    /// object of plain values, so this leaves room for a structured "id" only.
    static constexpr int kMaxDepth = 32;
    /// Longest piece of a value that is quoted back in an error text, in bytes.
    static constexpr size_t kMaxQuoted = 80;
    /// Frames a "drag" spends moving from cell to cell.
    static constexpr int kDragMoveFrames = 10;
    /// Frames an "until" waits when the command names no limit.
    static constexpr long kDefaultUntilFrames = 3600;
    /// Upper bound of any frame count a command may ask for.
    static constexpr long kMaxFrames = 10'000'000;

    // -- commands ---------------------------------------------------------------------------
    /// Takes one command line (JSON); a bad line gets an error reply at once.
    void SubmitLine(std::string_view line);
    void Submit(const nlohmann::ordered_json& command);
    /// A command is running and waits for frames.
    bool Busy() const { return static_cast<bool>(pending_); }
    /// Advances the running command; call after every frame.
    void AfterFrame();
    /// The reply of the last command once it has finished (handed out once).
    std::optional<nlohmann::ordered_json> TakeReply();
    /// A "quit" command was answered.
    bool quitRequested() const { return quit_; }
    /// Confines "screenshot" to plain names of PNG files in this folder (a client that
    /// is not the user who started the game must not choose where the game writes);
    /// without it a screenshot goes wherever its path says.
    void ConfineScreenshots(std::string folder) { screenshotFolder_ = std::move(folder); }

private:
    /// A command that runs over frames: called after each frame until it answers.
    using Pending = std::function<std::optional<nlohmann::ordered_json>()>;

    nlohmann::ordered_json Run(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Step(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Until(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Find(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Tap(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Drag(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Pointer(const nlohmann::ordered_json& command);
    nlohmann::ordered_json Screenshot(const nlohmann::ordered_json& command);

    /// Starts a command that finishes in AfterFrame; Run returns null for it.
    nlohmann::ordered_json Defer(Pending pending);
    void Finish(nlohmann::ordered_json reply);

    std::optional<nlohmann::ordered_json> reply_;
    Pending pending_;
    nlohmann::ordered_json pendingId_; // the running command's "id"
    bool quit_ = false;
    std::string screenshotFolder_;
};

/// The "ok":false reply with its text.
nlohmann::ordered_json ErrorReply(std::string error);
/// A value as an error text quotes it: a text or a number as JSON, cut to
/// Driver::kMaxQuoted bytes; an array or an object by its kind only, in brackets.
std::string Quoted(const nlohmann::ordered_json& value);

} // namespace driver
