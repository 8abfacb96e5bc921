#pragma once
// The web front end: draws the scene graph into the page's canvas with WebGL 2 after
// every frame, turns the canvas's touches (the first finger is the pointer) and mouse
// into the event system's pointer events, plays the audio sources through Web Audio,
// and reports the page being hidden or shown as the application's pause. The canvas's
// drawing buffer follows its CSS size times the device pixel ratio, so art stays sharp
// on dense screens; the page letterboxes the canvas to the portrait screen.
//
// Per frame, on the main thread: input arrives between frames through the browser's
// callbacks (queued for the next step's input phase); Present after World::Step.

#include <functional>
#include <memory>
#include <string>

#include "frontend/DrawList.h"

namespace frontend {

class GlSubmitter;
class SceneWalk;
class WebAudioBackend;
class WebDrawSources;

struct WebFrontendConfig {
    /// The canvas's CSS selector.
    std::string canvas = "#canvas";
    bool sound = true;
    /// Called when the page is hidden or left (after the pause reached the game), to
    /// make what the game saved durable before the browser may end the page.
    std::function<void()> onHidden;
};

/// Frame timings, in seconds, of the frames presented so far.
struct WebFrameStats {
    double lastWalk = 0;   // building the draw list
    double lastSubmit = 0; // handing it to WebGL
    double totalDraw = 0;
    long frames = 0;
    int lastDrawCalls = 0;
};

class WebFrontend {
public:
    /// Makes the WebGL 2 context on the canvas; null with the reason when the browser
    /// cannot. Installs the audio backend and the screenshot writer into the current world.
    static std::unique_ptr<WebFrontend> Open(const WebFrontendConfig& config, std::string& error);
    ~WebFrontend();
    WebFrontend(const WebFrontend&) = delete;
    WebFrontend& operator=(const WebFrontend&) = delete;

    /// Draws the scene as it stands into the canvas (the browser shows it when the
    /// frame's callback returns).
    void Present();
    /// Draws the scene and writes the canvas as a PNG file; false with the reason.
    bool SaveScreenshot(const std::string& path, std::string& error);

    const WebFrameStats& stats() const { return stats_; }
    const DrawList& drawList() const { return list_; }
    /// Converts a position on the canvas (CSS pixels from its top left) to the engine's
    /// screen pixels (origin bottom-left); false outside the canvas.
    bool CanvasToScreen(double cx, double cy, engine::Vector2& screen) const;

    // Called by the browser's event callbacks.
    void PointerDown(double cx, double cy, int pointerId);
    void PointerMove(double cx, double cy, int pointerId);
    void PointerUp(double cx, double cy, int pointerId);
    void SetHidden(bool hidden);
    /// The finger that acts as the pointer (-1: none down).
    long primaryTouch = -1;

private:
    WebFrontend() = default;
    /// Matches the drawing buffer to the canvas's CSS size times the pixel ratio.
    void FitCanvas();
    void Draw();

    WebFrontendConfig config_;
    long context_ = 0; // EMSCRIPTEN_WEBGL_CONTEXT_HANDLE
    int pixelW_ = 0, pixelH_ = 0;
    double cssW_ = 0, cssH_ = 0;
    bool hidden_ = false;
    std::unique_ptr<WebDrawSources> sources_;
    std::unique_ptr<SceneWalk> walk_;
    std::unique_ptr<GlSubmitter> submitter_;
    DrawList list_;
    std::shared_ptr<WebAudioBackend> audio_;
    WebFrameStats stats_;
};

} // namespace frontend
