/*
 * Builds shapes as cairo paths and paints them in one cartoon style. The path helpers append to
 * the current path, while the painting helpers fill or stroke whatever path is there and then
 * clear it, so a caller builds first and paints second. Colours are plain values in the range 0 to
 * 1, and darker outlines are derived from the fill. Numbers are drawn from stroked polylines in
 * two passes.
 */
#include "Paint.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace art {

Col Hex(uint32_t rgb, double a) {
    // Each byte is shifted down and divided by 255, so 0xFF8000 becomes about (1, 0.502, 0).
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}
Col Mix(Col a, Col b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
}
Col Lighten(Col c, double t) {
    // The white carries the colour's own alpha, so mixing towards it leaves the transparency
    // unchanged.
    return Mix(c, {1, 1, 1, c.a}, t);
}
Col Darken(Col c, double t) {
    return Mix(c, {0, 0, 0, c.a}, t);
}
Col WithAlpha(Col c, double a) {
    return {c.r, c.g, c.b, a};
}

void Set(cairo_t* cr, Col c) {
    cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a);
}

Col OutlineOf(Col c) {
    // Mixing 0.62 towards black keeps 38% of each channel, so pure red drops to (0.38, 0, 0).
    Col d = Darken(c, 0.62);
    // A touch of the hue's own saturation keeps outlines from reading as grey mud.
    double m = (d.r + d.g + d.b) / 3;
    // Each channel is pushed 1.4 times as far from the mean. For that red the mean is about 0.127,
    // giving 0.48 for red and -0.05 for the others, which is why the clamp is needed.
    return {std::clamp(m + (d.r - m) * 1.4, 0.0, 1.0), std::clamp(m + (d.g - m) * 1.4, 0.0, 1.0),
            std::clamp(m + (d.b - m) * 1.4, 0.0, 1.0), c.a};
}

void ShadeOutlined(cairo_t* cr, Col base, Col outline, double line, double light) {
    // The outline is stroked first at twice the width and the fill laid over it, so a
    // path of several overlapping pieces gets one outer outline and no inner seams.
    if (line > 0) {
        Set(cr, outline);
        cairo_set_line_width(cr, line * 2);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        // The path has to survive this stroke, because the fill below uses the same one.
        cairo_stroke_preserve(cr);
    }
    double x1, y1, x2, y2;
    // The gradient spans the path's own height, so large and small shapes get the same shading.
    cairo_fill_extents(cr, &x1, &y1, &x2, &y2);
    cairo_pattern_t* p = cairo_pattern_create_linear(0, y1, 0, y2);
    Col top = Lighten(base, light), bottom = Darken(base, 0.12);
    cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
    cairo_pattern_add_color_stop_rgba(p, 0.55, base.r, base.g, base.b, base.a);
    cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
    cairo_set_source(cr, p);
    // With the winding rule, overlapping pieces drawn in the same direction fill solid; even-odd
    // would punch holes where they overlap.
    cairo_set_fill_rule(cr, CAIRO_FILL_RULE_WINDING);
    cairo_fill(cr);
    // The context holds its own reference to the pattern, so this only releases ours.
    cairo_pattern_destroy(p);
}

void Shade(cairo_t* cr, Col base, double line, double light) {
    ShadeOutlined(cr, base, OutlineOf(base), line, light);
}

void Flat(cairo_t* cr, Col c) {
    Set(cr, c);
    cairo_fill(cr);
}

// Both widths are full stroke widths, so the visible edge on each side is half their difference: 4
// over 8 leaves 2.
void StrokeEdged(cairo_t* cr, Col c, double width, Col outline, double outlineWidth) {
    Set(cr, outline);
    cairo_set_line_width(cr, outlineWidth);
    cairo_stroke_preserve(cr);
    Set(cr, c);
    cairo_set_line_width(cr, width);
    cairo_stroke(cr);
}

void Ellipse(cairo_t* cr, double cx, double cy, double rx, double ry) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    // A zero radius would make the matrix singular and put the context into an error state, hence
    // the small floor.
    cairo_scale(cr, std::max(rx, 0.01), std::max(ry, 0.01));
    cairo_new_sub_path(cr);
    cairo_arc(cr, 0, 0, 1, 0, 2 * M_PI);
    cairo_close_path(cr);
    // The path keeps its already transformed points after the restore, so a later stroke has an
    // even width rather than one stretched by the scale.
    cairo_restore(cr);
}

void RoundRect(cairo_t* cr, double x, double y, double w, double h, double r) {
    // The radius is capped at half the shorter side: a 40 by 10 box asked for 8 gets 5 and becomes
    // a pill. Cairo joins the four arcs with straight edges.
    r = std::min({r, w / 2, h / 2});
    cairo_new_sub_path(cr);
    cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
    cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
    cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
    cairo_arc(cr, x + r, y + r, r, M_PI, 1.5 * M_PI);
    cairo_close_path(cr);
}

void Star(cairo_t* cr, double cx, double cy, double outer, double inner, int points, double rot) {
    cairo_new_sub_path(cr);
    for (int i = 0; i < points * 2; ++i) {
        // Starting at minus a quarter turn puts the first tip at the top, as y points down. Five
        // points give ten vertices 36 degrees apart, alternating outer and inner.
        double a = rot - M_PI / 2 + i * M_PI / points;
        double r = i % 2 == 0 ? outer : inner;
        if (i == 0)
            cairo_move_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
        else
            cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    cairo_close_path(cr);
}

void Polygon(cairo_t* cr, const std::vector<double>& xy) {
    cairo_new_sub_path(cr);
    for (size_t i = 0; i + 1 < xy.size(); i += 2) {
        if (i == 0)
            cairo_move_to(cr, xy[i], xy[i + 1]);
        else
            cairo_line_to(cr, xy[i], xy[i + 1]);
    }
    cairo_close_path(cr);
}

// The circle is added to the current path and filled with it, so the path should be empty on
// entry.
void Glow(cairo_t* cr, double cx, double cy, double r, Col c) {
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, r);
    cairo_pattern_add_color_stop_rgba(p, 0, c.r, c.g, c.b, c.a);
    cairo_pattern_add_color_stop_rgba(p, 0.45, c.r, c.g, c.b, c.a * 0.45);
    cairo_pattern_add_color_stop_rgba(p, 1, c.r, c.g, c.b, 0);
    cairo_set_source(cr, p);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
}

void Highlight(cairo_t* cr, double cx, double cy, double rx, double ry, double alpha) {
    Ellipse(cr, cx, cy, rx, ry);
    Flat(cr, {1, 1, 1, alpha});
}

namespace {

// Strokes of each digit in a unit box (x 0..1, y 0..1.6, y down); arcs as polylines.
void DigitPath(cairo_t* cr, int d, double x, double y, double w, double h) {
    auto P = [&](double u, double v) { return std::pair<double, double>{x + u * w, y + v * h}; };
    auto M = [&](double u, double v) {
        auto [a, b] = P(u, v);
        cairo_move_to(cr, a, b);
    };
    auto L = [&](double u, double v) {
        auto [a, b] = P(u, v);
        cairo_line_to(cr, a, b);
    };
    // Joins on with a straight line when a current point exists, which is how the 2, 5 and 6 link
    // their arcs to their lines. Angles grow clockwise on screen.
    auto Arc = [&](double cu, double cv, double ru, double rv, double a0, double a1) {
        int n = 14;
        for (int i = 0; i <= n; ++i) {
            double a = a0 + (a1 - a0) * i / n;
            auto [px, py] = P(cu + ru * std::cos(a), cv + rv * std::sin(a));
            if (i == 0 && !cairo_has_current_point(cr))
                cairo_move_to(cr, px, py);
            else
                cairo_line_to(cr, px, py);
        }
    };
    // Drops leftovers of an earlier path, whose current point would otherwise be joined to the
    // first arc.
    cairo_new_path(cr);
    switch (d) {
    case 0:
        Arc(0.5, 0.5, 0.5, 0.5, 0, 2 * M_PI);
        cairo_close_path(cr);
        break;
    case 1:
        M(0.2, 0.22);
        L(0.55, 0);
        L(0.55, 1);
        break;
    case 2:
        Arc(0.5, 0.28, 0.42, 0.28, M_PI * 1.05, M_PI * 2.15);
        L(0.06, 1);
        L(0.96, 1);
        break;
    case 3:
        Arc(0.48, 0.26, 0.4, 0.26, M_PI * 1.1, M_PI * 2.5);
        // Clears the current point so the lower bowl starts as a separate stroke.
        cairo_new_sub_path(cr);
        Arc(0.48, 0.74, 0.44, 0.26, M_PI * 1.5, M_PI * 2.9);
        break;
    case 4:
        M(0.72, 1);
        L(0.72, 0);
        L(0.04, 0.7);
        L(0.98, 0.7);
        break;
    case 5:
        M(0.9, 0);
        L(0.16, 0);
        L(0.1, 0.44);
        Arc(0.5, 0.68, 0.42, 0.32, M_PI * 1.2, M_PI * 2.8);
        break;
    case 6:
        M(0.82, 0.06);
        L(0.35, 0.35);
        Arc(0.5, 0.7, 0.42, 0.3, M_PI * 1.05, M_PI * 3.05);
        break;
    case 7:
        M(0.04, 0);
        L(0.96, 0);
        L(0.36, 1);
        break;
    case 8:
        Arc(0.5, 0.25, 0.36, 0.25, 0, 2 * M_PI);
        cairo_close_path(cr);
        // Closing a path leaves a current point at its start; without this the lower loop would be
        // tied to the upper one by a line.
        cairo_new_sub_path(cr);
        Arc(0.5, 0.74, 0.45, 0.26, 0, 2 * M_PI);
        cairo_close_path(cr);
        break;
    case 9:
        Arc(0.5, 0.3, 0.42, 0.3, 0, 2 * M_PI);
        cairo_close_path(cr);
        cairo_new_sub_path(cr);
        M(0.92, 0.32);
        L(0.5, 1);
        break;
    }
}

} // namespace

void DrawNumber(cairo_t* cr, int value, double cx, double cy, double h, Col fill, Col outline) {
    std::string s = std::to_string(value);
    double w = h * 0.56, gap = h * 0.2;
    // There is one gap fewer than there are digits: two digits at height 10 take 2 * 5.6 + 2 =
    // 13.2.
    double total = s.size() * w + (s.size() - 1) * gap;
    double x = cx - total / 2, y = cy - h / 2;
    cairo_save(cr);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    // All outlines go down before any fill. An outline reaches 0.21h beyond its digit's box but
    // the gap is only 0.2h, so drawing digit by digit would let one outline cut into its
    // neighbour's fill.
    for (int pass = 0; pass < 2; ++pass) {
        double xx = x;
        for (char c : s) {
            DigitPath(cr, c - '0', xx, y, w, h);
            Set(cr, pass == 0 ? outline : fill);
            cairo_set_line_width(cr, pass == 0 ? h * 0.42 : h * 0.2);
            cairo_stroke(cr);
            xx += w + gap;
        }
    }
    cairo_restore(cr);
}

// The current path is not part of cairo's saved state, so whatever path the body leaves behind
// remains.
void Saved(cairo_t* cr, const std::function<void()>& body) {
    cairo_save(cr);
    body();
    cairo_restore(cr);
}

} // namespace art
