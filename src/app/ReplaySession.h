#pragma once
// What --record and --replay add around the frame loop, and the crash keeping every
// session has: the recorder keeps the session's input from its start; a fatal error
// (the last catch of main, a failed assert) writes it to DATA_DIR/crash.replay.
//
// A replay runs in a temporary data folder holding only the recorded save; the player's
// own folder is never opened. The folder goes when the session ends. The session
// outlives the world it starts in; it lets go of the recorder and the player as that
// world ends.

#include <memory>
#include <string>

#include "app/Options.h"
#include "engine/Assert.h"
#include "replay/ReplayPlayer.h"
#include "replay/SessionRecorder.h"

class ReplaySession {
public:
    ReplaySession() = default;
    ~ReplaySession();
    ReplaySession(const ReplaySession&) = delete;
    ReplaySession& operator=(const ReplaySession&) = delete;

    /// Before the world: reads the replay, checks its build and tables, makes its data
    /// folder and puts its start (seed, screen, SDK options) into the options; picks a
    /// seed for a session that names none, so a recording knows it. False with one
    /// line in error (the program exits 2).
    bool Prepare(Options& options, std::string& error);
    /// The headless switch the SDKs are configured with (a replay's, else the run's,
    /// which a recording keeps).
    bool SdkHeadless(bool headless);
    /// In the world, before the game is installed: the player, or the recorder (and its
    /// file with --record). False with error.
    bool Start(engine::World& world, const Options& options, std::string& error);

    bool replaying() const { return static_cast<bool>(player_); }
    /// A replay: the next step's frame time, its events queued (live input dropped).
    float BeforeStep();
    /// A replay has played its last frame or stopped at a difference (in its world).
    bool Finished() const { return player_ && player_->Finished(); }
    /// After the loop: a replay prints its summary line and answers 1 on a difference.
    int Finish();
    /// After a fatal error: writes the kept session and says where (once).
    void KeepCrash();
    /// Where a fatal error keeps the session (DATA_DIR/crash.replay).
    const std::string& crashPath() const { return crashPath_; }

private:
    std::unique_ptr<replay::Replay> replay_;
    std::unique_ptr<replay::ReplayPlayer> player_;
    replay::SessionRecorder* recorder_ = nullptr;
    std::string replayPath_;
    std::string tempFolder_;
    std::string crashPath_;
    std::optional<std::string> startSave_;
    bool recordedHeadless_ = false;
    bool kept_ = false;
    engine::AssertHook previousAssertHook_;
};
