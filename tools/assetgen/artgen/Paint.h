#pragma once
// Drawing helpers over cairo for the generated art: colours, filled shapes with a
// top-lit gradient and a dark outline (the game's cartoon look), stars, and digits
// drawn as strokes so that no font is ever needed.

#include <cairo.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace art {

struct Col {
    double r = 0, g = 0, b = 0, a = 1;
    bool operator==(const Col&) const = default;
};

/// "#rrggbb" as a colour.
Col Hex(uint32_t rgb, double a = 1);
Col Mix(Col a, Col b, double t);
Col Lighten(Col c, double t); // towards white
Col Darken(Col c, double t);  // towards black
Col WithAlpha(Col c, double a);

void Set(cairo_t* cr, Col c);

/// The outline colour of a fill: a darker, slightly saturated version of it.
Col OutlineOf(Col c);

/// Fills the current path with a vertical gradient (light top, base colour bottom) and
/// strokes it with the outline; `line` 0 skips the outline. Clears the path.
void Shade(cairo_t* cr, Col base, double line = 2.2, double light = 0.35);
/// The same with an explicit outline colour.
void ShadeOutlined(cairo_t* cr, Col base, Col outline, double line, double light = 0.35);
/// Flat fill of the current path, then clear.
void Flat(cairo_t* cr, Col c);
/// Strokes the current path as a line with an edge: `outline` at `outlineWidth`, then
/// `c` at `width` over it, with the current caps and joins. Clears the path.
void StrokeEdged(cairo_t* cr, Col c, double width, Col outline, double outlineWidth);

// -- paths (add to the current path) --------------------------------------------------------
void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry);
void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rot = 0);
void Polygon(cairo_t* cr, const std::vector<double>& xy);

/// A soft radial glow of the colour, fading to transparent at radius r.
void Glow(cairo_t* cr, double cx, double cy, double r, Col c);
/// A small white highlight blob (the glossy spot of the cartoon style).
void Highlight(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha = 0.55);

/// The decimal number drawn as rounded strokes, centred on (cx, cy), digit height h.
void DrawNumber(cairo_t* cr, int value, double cx, double cy, double h, Col fill, Col outline);

/// Runs the drawing with the transform and state saved around it.
void Saved(cairo_t* cr, const std::function<void()>& body);

} // namespace art
