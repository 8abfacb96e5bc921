#pragma once
// The program's choice between a window and a headless run, and the per-frame calls
// into the SDL front end.

#include <memory>

#include "app/Options.h"

namespace frontend {
class SdlFrontend;
}

class GameWindow {
public:
    /// What the options ask for: a window unless --headless, offscreen drawing for
    /// --headless --screenshot (or, with offscreenForCaptures, for screenshots asked
    /// at any time), nothing otherwise (null). When a window was asked for and none
    /// can open, says so once and switches the options to a headless run, which with
    /// limitHeadless stops after 12 seconds unless --frames or --seconds say otherwise.
    /// Call with the world made and the screen size set.
    static std::unique_ptr<GameWindow> Open(Options& options, bool offscreenForCaptures = false,
                                            bool limitHeadless = true);
    ~GameWindow();

    /// Window events into the engine, before the frame's step.
    void BeforeStep();
    /// True while the window is minimised: the frame is skipped.
    bool SkipFrame();
    /// Draws and shows the frame after its step.
    void AfterStep();
    /// The --screenshot picture of the last frame; false (with a message) on failure.
    bool Finish();
    /// Whether frames are drawn into a window (paced by the wall clock).
    bool windowed() const;

private:
    GameWindow() = default;
    std::unique_ptr<frontend::SdlFrontend> frontend_;
    Options options_;
};
