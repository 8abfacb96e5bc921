#pragma once
// Keeps the current session as a replay while it runs: the start (build, tables,
// seed, options, save), every pointer event the event system consumes, application
// pause and focus, frame times off the fixed one, and a digest every 60 frames.
//
// The lines stay in memory from the start, so a replay of the whole session can be
// written at any moment (a crash, the driver's "keep"); past kKeepBytes the memory
// keeps only the last minute or so, from the save as it stood then (such a window
// replays without digests: what came before it is gone). A file can mirror the lines
// as they come (--record, the driver's "record"), flushed line by line so a crash
// keeps what came before.
//
// One per world (World::GetService); Begin before the game is installed, so the
// recorder's phase hooks run before the game's in every step.

#include <cstdio>
#include <deque>
#include <string>
#include <vector>

#include "engine/ListenerList.h"
#include "engine/World.h"
#include "replay/ReplayFile.h"

namespace replay {

class SessionRecorder : public engine::WorldService {
public:
    /// Memory kept for a crash before the oldest part goes, unless SetKeepBytes says.
    static constexpr size_t kKeepBytes = 8u << 20;
    /// What a trimmed memory keeps at least: a minute at 60 Hz.
    static constexpr long kWindowFrames = 3600;

    explicit SessionRecorder(engine::World& world);
    ~SessionRecorder() override;

    /// The current world's recorder, or null when the session keeps none.
    static SessionRecorder* Find();

    // -- lifecycle --------------------------------------------------------------------------
    /// Starts keeping the session from the next step on.
    void Begin(StartState start);
    bool begun() const { return begun_; }
    void SetKeepBytes(size_t bytes) { keepBytes_ = bytes; }

    // -- files ------------------------------------------------------------------------------
    /// Writes everything kept so far to the file and goes on appending to it.
    bool StartFile(const std::string& path, std::string& error);
    bool recordingFile() const { return file_ != nullptr; }
    /// Closes the file with an end line; returns its last frame.
    long StopFile();
    /// Writes what is kept (a whole replay, with an end line at this frame); the file is
    /// replaced only once it is complete.
    bool Keep(const std::string& path, std::string& error);

    // -- queries -----------------------------------------------------------------------------
    size_t keptBytes() const { return bytes_; }
    /// The frame the kept replay starts after (0: the session's start).
    long keptStartFrame() const { return start_.startFrame; }

private:
    void Add(long frame, std::string line);
    void FlushFrameTimes();
    void OnInputPhase();
    void OnRenderPhase();
    void Trim();
    bool WriteAll(std::FILE* out) const;
    long Frame() const { return world_.clock().frameCount; }

    engine::World& world_;
    engine::Subscription inputHook_, renderHook_;
    engine::Subscriptions applicationEvents_;
    bool begun_ = false;
    StartState start_;
    std::deque<std::pair<long, std::string>> lines_;
    size_t bytes_ = 0;
    size_t keepBytes_ = kKeepBytes;
    // Frame times off the fixed one, written a second's worth per line.
    long frameTimesFrom_ = 0;
    std::vector<long> frameTimes_;
    // The save every minute, for a window's start when the memory is trimmed.
    struct Snapshot {
        long frame;
        std::string save;
    };
    std::deque<Snapshot> snapshots_;
    std::FILE* file_ = nullptr;
};

/// The save as it stands now, as the save file's bytes; none without a player record.
std::optional<std::string> CurrentSaveBytes();
/// The bytes of the save file in a data folder; none when there is no such file.
std::optional<std::string> SaveFileBytes(const std::string& dataFolder);
/// Puts a save file with these bytes into a data folder; false with error.
bool PlaceSaveFile(const std::string& dataFolder, const std::string& bytes, std::string& error);

} // namespace replay
