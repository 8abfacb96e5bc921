/*
 * Drives a world through a recording from two sides: the caller runs BeforeStep ahead of a step,
 * and a Render phase hook compares digests within it. Both work out their position from the
 * world's frame count less the count at construction, so each step needs one BeforeStep call
 * before it. The first difference is kept in mismatch_, which Finished, Matched and Summary read.
 */
#include "replay/ReplayPlayer.h"

#include "engine/ApplicationEvents.h"
#include "engine/EventSystem.h"
#include "replay/StateDigest.h"

namespace replay {

// replay_ is declared before frames_, so frames_ reads the filled member and not the moved-from
// parameter. A window from frame 3600 whose last frame is 7260 gives 3660 frames to play.
ReplayPlayer::ReplayPlayer(engine::World& world, Replay replay)
    : world_(world), replay_(std::move(replay)), firstFrame_(world.clock().frameCount),
      frames_(replay_.frames - replay_.start.startFrame) {
    world_.SetFrameTime(replay_.start.frameTime);
    // The services the recorder made first are made first here too, so their phase
    // hooks keep the same order.
    (void)world_.GetService<engine::EventSystem>();
    (void)world_.GetService<engine::ApplicationEvents>();
    renderHook_ = world_.AddPhaseHook(engine::FramePhase::Render, [this] { OnRenderPhase(); });
}

ReplayPlayer::~ReplayPlayer() = default;

float ReplayPlayer::BeforeStep() {
    // The recorded frame number of the step about to run.
    const long frame = Played() + 1 + replay_.start.startFrame;
    auto& events = world_.GetService<engine::EventSystem>();
    // Events are in frame order, so next_ only moves forward and no event is fed twice.
    for (; next_ < replay_.events.size() && replay_.events[next_].frame <= frame; ++next_) {
        const Event& e = replay_.events[next_];
        if (e.frame < frame) continue; // only before the first frame of a window
        switch (e.kind) {
        case EventKind::Pointer:
            events.Queue(e.pointer);
            break;
        case EventKind::Pause:
            world_.GetService<engine::ApplicationEvents>().SetPaused(e.on);
            break;
        case EventKind::Focus:
            world_.GetService<engine::ApplicationEvents>().SetFocused(e.on);
            break;
        }
    }
    // Only irregular frames are listed; 33333 microseconds goes back through QuantizedFrameTime to
    // give the same float as the live loop.
    auto dt = replay_.frameTimes.find(frame);
    return dt == replay_.frameTimes.end() ? replay_.start.frameTime
                                          : QuantizedFrameTime(static_cast<double>(dt->second) / 1e6);
}

void ReplayPlayer::OnRenderPhase() {
    if (!mismatch_.empty() || replay_.start.startFrame > 0) return;
    const long frame = Played();
    auto recorded = replay_.digests.find(frame);
    if (recorded == replay_.digests.end()) return;
    const std::string difference = Difference(Digest(), recorded->second);
    if (difference.empty())
        ++matched_;
    else
        mismatch_ = "replay: frame " + std::to_string(frame) + ": " + difference;
}

std::string ReplayPlayer::Summary() const {
    if (!mismatch_.empty()) return mismatch_;
    if (replay_.start.startFrame > 0)
        return "replay: " + std::to_string(Played()) + " frames of a window from frame " +
               std::to_string(replay_.start.startFrame) + " (digests not compared)";
    return "replay: " + std::to_string(Played()) + " frames, " + std::to_string(matched_) +
           " digests matched";
}

} // namespace replay
