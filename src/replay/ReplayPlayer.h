#pragma once
// Plays a replay into the current world: before each step it queues the events the
// recording consumed in that step and gives the frame time it was stepped with; after
// each step that the recording digested it compares the world's digest. The first
// difference stops the replay with one line naming the frame and what differs.
//
// A window cut from a longer session (its start frame above 0) boots from the save it
// holds and feeds its events at frames counted from its own start; its digests are not
// compared, since the game before the window is not there.

#include <string>

#include "engine/World.h"
#include "replay/ReplayFile.h"

namespace replay {

class ReplayPlayer {
public:
    /// Installs its phase hook; make it before the game is installed, as the recorder was.
    ReplayPlayer(engine::World& world, Replay replay);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    /// Queues the next step's events (pointer, pause, focus) and returns its frame time.
    float BeforeStep();
    /// Every recorded frame was played, or a digest differed.
    bool Finished() const { return !mismatch_.empty() || Played() >= frames_; }
    bool Matched() const { return mismatch_.empty(); }
    /// "replay: N frames, D digests matched", or the line of the first difference.
    std::string Summary() const;
    long digestsMatched() const { return matched_; }
    /// Frames played so far, and the recording's frames.
    long played() const { return Played(); }
    long frames() const { return frames_; }

private:
    void OnRenderPhase();
    long Played() const { return world_.clock().frameCount - firstFrame_; }

    engine::World& world_;
    Replay replay_;
    engine::Subscription renderHook_;
    long firstFrame_ = 0; // the world's frame count when the replay began
    long frames_ = 0;     // frames to play
    size_t next_ = 0;     // the next event to feed
    long matched_ = 0;
    std::string mismatch_;
};

} // namespace replay
