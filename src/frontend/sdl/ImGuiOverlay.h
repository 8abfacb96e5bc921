#pragma once
// The Dear ImGui layer on top of the window, shown and hidden with F3: the frame
// timings and the engine's overlay items (advertisements, the sign-in dialog) with
// buttons that press theirs. While it is shown it takes the pointer when the pointer
// is over one of its windows. F3 also shows and hides the game's diagnostics (through
// the engine overlay's diagnostics switch), and the layer paints the engine overlay's
// GUI calls whenever there are any, offscreen too (without a window it takes no input).

#include <functional>
#include <memory>

#include <SDL.h>

namespace frontend {

struct DrawStats;
struct FrameStats;
class ImGuiPainter;

class ImGuiOverlay {
public:
    /// window may be null: offscreen drawing.
    ImGuiOverlay(SDL_Window* window, SDL_Renderer* renderer);
    ~ImGuiOverlay();
    ImGuiOverlay(const ImGuiOverlay&) = delete;
    ImGuiOverlay& operator=(const ImGuiOverlay&) = delete;

    /// Sees every window event first; true when the event is the overlay's (F3, or
    /// the pointer over a shown window), so the game does not get it.
    bool ProcessEvent(const SDL_Event& e);
    /// Paints the shown layer in window pixels over whatever was drawn; the frame's
    /// drawing costs are measured only while the layer is shown.
    void Paint(const FrameStats& stats, const std::function<DrawStats()>& drawStats, int textsRasterised);
    bool visible() const { return visible_; }
    void SetVisible(bool visible) { visible_ = visible; }

private:
    void RenderDrawData();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    bool visible_ = false;
    std::unique_ptr<ImGuiPainter> painter_;
    bool panelHovered_ = false;
    bool pressTaken_ = false; // the overlay took the press the mouse holds
    float frameMs_[120] = {};
    int frameAt_ = 0;
    double lastPaint_ = 0;
};

} // namespace frontend
