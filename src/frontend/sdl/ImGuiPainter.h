#pragma once
// Paints the engine overlay's immediate-mode GUI with Dear ImGui over the drawn frame:
// the calls recorded at the world's last paint, in the engine's logical screen pixels
// (the renderer's logical size does the letterboxing). Clicks on toggles and scrolling
// of scroll views go back to the overlay, which answers them from its next paint.
// Without a window (offscreen drawing) it paints but takes no input.
//
// Dear ImGui is made on the first paint that has anything to draw, so runs without
// overlay controls never pay for it. Its font holds the characters seen so far and
// grows when a new one turns up.

#include <map>
#include <set>
#include <vector>

#include <SDL.h>

#include "engine/Math.h"

struct ImGuiContext;
struct ImFont;

namespace frontend {

class ImGuiPainter {
public:
    ImGuiPainter(SDL_Window* window, SDL_Renderer* renderer, int logicalW, int logicalH);
    ~ImGuiPainter();
    ImGuiPainter(const ImGuiPainter&) = delete;
    ImGuiPainter& operator=(const ImGuiPainter&) = delete;

    /// Gives a window event to the overlay; true when the overlay takes it (a press or
    /// wheel over one of its controls, and the rest of that press), so the game must not.
    bool HandleEvent(const SDL_Event& e);
    /// Paints the overlay's last recorded calls over what the renderer holds.
    void Paint();

private:
    bool Start();
    /// Adds the characters of the texts the font lacks and rebuilds it; false when none were new.
    bool LearnGlyphs();
    void BuildFont();

    SDL_Window* window_;
    SDL_Renderer* renderer_;
    int logicalW_, logicalH_;
    ImGuiContext* context_ = nullptr;
    bool failed_ = false;
    bool platform_ = false; // the SDL2 platform backend is running (windows only)
    ImFont* font_ = nullptr;
    std::set<unsigned> glyphs_;
    std::vector<unsigned short> ranges_; // kept alive for the font atlas
    /// Whether the last paint had a control under the mouse or held by it.
    bool wantsMouse_ = false;
    bool pressTaken_ = false;
    /// Per scroll view (its record index): the position last shown, to tell the game's
    /// own moves from the painter's.
    std::map<int, engine::Vector2> scrolls_;
};

} // namespace frontend
