#pragma once
// Paints the engine overlay's immediate-mode GUI inside the Dear ImGui layer's frame
// (ImGuiOverlay owns the context and the backends): the calls recorded at the world's
// last paint, placed from the engine's logical screen pixels onto the letterboxed
// picture. Clicks on toggles and scrolling of scroll views go back to the overlay,
// which answers them from its next paint.
//
// Its font holds the characters seen so far and grows when a new one turns up; the
// atlas is rebuilt between frames.

#include <map>
#include <set>
#include <vector>

#include "engine/Math.h"

struct ImFont;
struct ImVec2;

namespace frontend {

class ImGuiPainter {
public:
    /// Whether the last paint recorded anything to draw.
    bool HasCalls() const;
    /// Before the frame: builds the fonts (Dear ImGui's own first, for the layer's
    /// panel, then the game's face) when they lack a character of the record.
    void PrepareFonts();
    /// In the frame: the recorded calls, the logical screen mapped by scale and offset
    /// (ImGui units per logical pixel, and where the logical screen's corner lies).
    void Paint(float scale, float offsetX, float offsetY);
    /// Whether the mouse is over one of the painted controls or holds one.
    bool wantsMouse() const { return wantsMouse_; }

private:
    bool LearnGlyphs();

    ImFont* font_ = nullptr;
    bool built_ = false;
    std::set<unsigned> glyphs_;
    std::vector<unsigned short> ranges_; // kept alive for the font atlas
    bool wantsMouse_ = false;
    /// Per scroll view (its record index): the position last shown, to tell the game's
    /// own moves from the painter's.
    std::map<int, engine::Vector2> scrolls_;
};

} // namespace frontend
