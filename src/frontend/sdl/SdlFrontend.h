#pragma once
// The SDL2 front end: a portrait window (6:13) that letterboxes the engine's logical
// screen, draws the scene graph after every frame, turns mouse and touch into the
// event system's pointer events, plays the audio sources through SDL_mixer and
// rumbles for vibration. Without a display it can still draw offscreen, for
// screenshots.
//
// Per frame, on the main thread: PumpEvents before World::Step (pointer events are
// queued for the step's input phase), Present after it.

#include <memory>
#include <string>

#include <SDL.h>

#include "frontend/DrawList.h"

namespace frontend {

class MixerAudioBackend;
class SceneWalk;
class SdlDrawSources;
class SdlSubmitter;
class TextCache;
class TextureCache;
class HapticVibrator;
class ImGuiOverlay;

struct FrontendConfig {
    /// Draw into an offscreen surface instead of a window (no input, no sound).
    bool offscreen = false;
    /// Frames per second at most; 0 leaves pacing to vsync (or to a 60 Hz cap when the
    /// renderer has no vsync), a negative value does not pace at all.
    int fpsCap = 0;
    bool sound = true;
    std::string title = "dragons";
};

/// Frame timings, in seconds, of the frames presented so far.
struct FrameStats {
    /// Building and rasterising the frame, then showing it (lastPresent of that).
    double lastDraw = 0;
    double lastPresent = 0;
    double totalDraw = 0;
    long frames = 0;
};

class SdlFrontend {
public:
    /// Opens the window (or the offscreen surface) for the engine's current screen
    /// size; null with the reason in error when it cannot. Installs the audio backend,
    /// the vibrator and the screenshot writer into the current world.
    static std::unique_ptr<SdlFrontend> Open(const FrontendConfig& config, std::string& error);
    ~SdlFrontend();
    SdlFrontend(const SdlFrontend&) = delete;
    SdlFrontend& operator=(const SdlFrontend&) = delete;

    // -- frame ----------------------------------------------------------------------------
    /// Takes the window's and the system's events into the engine: pointer events into
    /// the event system, close and quit into Application::Quit, focus and minimising
    /// into ApplicationEvents.
    void PumpEvents();
    /// While the window is minimised: waits a little for events (the caller skips the
    /// frame). False when not paused.
    bool WaitWhilePaused();
    /// Draws the scene as it stands, shows it and waits for the frame's turn.
    void Present();

    // -- pictures -----------------------------------------------------------------------
    /// Draws the scene as it stands and writes it as a PNG (the logical screen area,
    /// at the window's pixel size); false with the reason.
    bool SaveScreenshot(const std::string& path, std::string& error);

    // -- queries ------------------------------------------------------------------------
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Window* window() const { return window_; }
    /// The F3 layer (null without Dear ImGui or without a window).
    ImGuiOverlay* imgui() const { return imgui_.get(); }
    bool software() const { return software_; }
    const FrameStats& stats() const { return stats_; }
    /// What the last frame drawn cost the renderer (draw calls, triangles, texture
    /// switches, pixels filled), measured from its draw list.
    DrawStats drawStats() const;
    /// Times the kept backdrop has been drawn anew so far.
    int backdropRedraws() const;
    /// The draw list of the last frame drawn.
    const DrawList& drawList() const { return list_; }
    /// Converts a window position (points) to the engine's screen pixels (origin
    /// bottom-left); false outside the letterboxed area.
    bool WindowToScreen(float wx, float wy, float& sx, float& sy) const;

private:
    SdlFrontend() = default;
    void HandleEvent(const SDL_Event& e);
    void Draw();

    FrontendConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr; // offscreen target
    SDL_Renderer* renderer_ = nullptr;
    bool software_ = false;
    bool vsync_ = false;
    bool paused_ = false;
    int logicalW_ = 0, logicalH_ = 0;
    std::unique_ptr<TextureCache> textures_;
    std::unique_ptr<TextCache> texts_;
    std::unique_ptr<SdlDrawSources> sources_;
    std::unique_ptr<SceneWalk> walk_;
    std::unique_ptr<SdlSubmitter> submitter_;
    DrawList list_;
    DrawList::RunHistory runHistory_;
    std::shared_ptr<MixerAudioBackend> audio_;
    std::shared_ptr<HapticVibrator> haptic_;
    std::unique_ptr<ImGuiOverlay> imgui_;
    double nextFrame_ = 0;
    FrameStats stats_;
    bool ownsSdl_ = false;
};

} // namespace frontend
