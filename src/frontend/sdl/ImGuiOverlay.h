#pragma once
// The Dear ImGui layer on top of the window, shown and hidden with F3: the frame
// timings and the engine's overlay items (advertisements, the sign-in dialog) with
// buttons that press theirs. While it is shown it takes the pointer when the pointer
// is over one of its windows.

#include <SDL.h>

namespace frontend {

struct FrameStats;

class ImGuiOverlay {
public:
    ImGuiOverlay(SDL_Window* window, SDL_Renderer* renderer);
    ~ImGuiOverlay();
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    /// Sees every window event first; true when the event is the overlay's (F3, or
    /// the pointer over a shown window), so the game does not get it.
    bool ProcessEvent(const SDL_Event& e);
    /// Paints the shown layer in window pixels over whatever was drawn.
    void Paint(const FrameStats& stats, int quads, int textsRasterised);
    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

private:
    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool visible_ = false;
    float frameMs_[120] = {};
    int frameAt_ = 0;
    double lastPaint_ = 0;
};

} // namespace frontend
