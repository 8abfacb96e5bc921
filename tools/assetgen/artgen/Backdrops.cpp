/*
 * Paints the scenery for each scene in code and packs it into two atlases, one with skies, grounds
 * and props, the other with scene icons. SceneSpecs reads the scene rows from a table, and
 * WriteBackdrops picks a theme by row position and runs the Sky, Ground, Prop and SceneIcon
 * painters on fresh surfaces. The painters work back to front, so the order of their calls decides
 * what covers what. Random placement comes from a generator seeded by theme, and each number drawn
 * shifts the ones after it.
 */
#include "Backdrops.h"

#include <cmath>
#include <cstdint>
#include <fstream>

#include "Atlas.h"
#include "Paint.h"
#include "Table.h"

namespace art {

namespace {

// Themes follow the scene table's order: meadow, dark forest, gold mine, snowfield,
// volcano; later scenes reuse them in turn.
enum Theme { kMeadow, kForest, kMine, kSnow, kLava };

// Design sizes in pixels. The prop shapes use fixed pixel offsets made for a kProp square, so
// changing kProp does not rescale them.
constexpr int kSkyW = 1024, kSkyH = 640, kGround = 512, kProp = 256;

/// Deterministic noise so that every build draws the same pictures.
struct Rng {
    // The whole state is this one number. Adding or removing a draw therefore changes everything
    // painted later with the same generator.
    uint32_t s;
    explicit Rng(uint32_t seed) : s(seed * 2654435761u + 12345u) {}
    double operator()() {
        // A linear congruential step that relies on unsigned arithmetic wrapping at 32 bits.
        s = s * 1664525u + 1013904223u;
        // The low 8 bits are dropped because they vary least in such a generator. The remaining 24
        // bits give a value from 0 up to, but not including, 1.
        return (s >> 8) / double(1 << 24);
    }
    double In(double a, double b) { return a + (b - a) * (*this)(); }
};

// Stops run from 0 at the top to 1 at height h, and the fill covers the full w by h area, so this
// has to come before anything else in a picture.
void Gradient(cairo_t* cr, double w, double h, std::initializer_list<std::pair<double, Col>> stops) {
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    for (auto [t, c] : stops)
        cairo_pattern_add_color_stop_rgba(p, t, c.r, c.g, c.b, c.a);
    cairo_set_source(cr, p);
    cairo_rectangle(cr, 0, 0, w, h);
    cairo_fill(cr);
    // Drops only this function's reference; the context holds its own for as long as the pattern
    // is its source.
    cairo_pattern_destroy(p);
}

// The five overlapping ellipses share one shading call, so they read as a single puff. Every
// offset is multiplied by s, which lets one shape serve all sizes.
void Cloud(cairo_t* cr, double x, double y, double s, Col c) {
    Ellipse(cr, x, y, 60 * s, 26 * s);
    Ellipse(cr, x - 40 * s, y + 6 * s, 36 * s, 20 * s);
    Ellipse(cr, x + 44 * s, y + 6 * s, 40 * s, 20 * s);
    Ellipse(cr, x - 8 * s, y - 18 * s, 36 * s, 26 * s);
    Ellipse(cr, x + 26 * s, y - 12 * s, 28 * s, 22 * s);
    ShadeOutlined(cr, c, c, 0, 0.2);
}

/// A band of hills from y to the bottom with the given wave height.
void Hills(cairo_t* cr, double w, double h, double y, double amp, int humps, Col c, double phase) {
    cairo_move_to(cr, 0, h);
    cairo_line_to(cr, 0, y);
    for (int i = 0; i < humps; ++i) {
        double x0 = w * i / humps, x1 = w * (i + 1) / humps;
        // The factor runs from 0.2 to 1, so humps differ in height without using the generator.
        // Both control points sit at top, and such a curve climbs only three quarters of the way:
        // with amp 60 the crests lie 9 to 45 pixels above y.
        double top = y - amp * (0.6 + 0.4 * std::sin(i * 2.3 + phase));
        // Each hump ends at (x1, y), exactly where the next begins, which keeps the outline
        // unbroken.
        cairo_curve_to(cr, x0 + (x1 - x0) * 0.3, top, x0 + (x1 - x0) * 0.7, top, x1, y);
    }
    cairo_line_to(cr, w, h);
    cairo_close_path(cr);
    ShadeOutlined(cr, c, c, 0, 0.15);
}

// Height is a scale rather than an exact size: the tip of the third tier lies 1.11 * hgt above
// base. The trunk goes first so that the lowest tier covers its upper end.
void Pine(cairo_t* cr, double x, double base, double hgt, Col c, bool snow = false) {
    double w = hgt * 0.42;
    RoundRect(cr, x - hgt * 0.04, base - hgt * 0.16, hgt * 0.08, hgt * 0.18, 2);
    Shade(cr, Hex(0x6B4423), hgt * 0.012);
    // Tiers are painted from the bottom up, each narrower and starting below the tip of the
    // previous one. For hgt 100 the first spans 12 to 57 above base and the second 37 to 84, so
    // they overlap without gaps.
    for (int i = 0; i < 3; ++i) {
        double top = base - hgt * (0.45 + 0.27 * i), bot = base - hgt * (0.12 + 0.25 * i);
        double ww = w * (1 - 0.25 * i);
        Polygon(cr, {x - ww, bot, x, top - hgt * 0.12, x + ww, bot});
        Shade(cr, c, hgt * 0.014, 0.25);
        if (snow) {
            // The cap shares the tier's tip and is slightly wider than the tier at that height
            // (0.45 against about 0.4 of ww), so the snow overhangs the edge.
            Polygon(cr,
                    {x - ww * 0.45, top + hgt * 0.06, x, top - hgt * 0.12, x + ww * 0.45, top + hgt * 0.06});
            Flat(cr, Hex(0xFFFFFF));
        }
    }
}

void Mountains(cairo_t* cr, double w, double base, double hgt, Col c, Col cap, int n, double phase) {
    for (int i = 0; i < n; ++i) {
        // Peaks are spread evenly and then shifted by up to 40 pixels either way; phase makes two
        // ranges of the same count look different.
        double cx = w * (i + 0.5) / n + 40 * std::sin(i * 3.1 + phase);
        double hh = hgt * (0.7 + 0.3 * std::sin(i * 1.7 + phase));
        // This is half the base width. At 0.9 of the spacing, neighbouring peaks overlap and the
        // range has no holes.
        double ww = w / n * 0.9;
        Polygon(cr, {cx - ww, base, cx, base - hh, cx + ww, base});
        ShadeOutlined(cr, c, c, 0, 0.25);
        // A cap colour with zero alpha means bare peaks, as the volcano scene asks for.
        if (cap.a > 0) {
            // At 72% of the height the slopes are 0.28 * ww from the centre line, so the outer
            // corners lie on them. The two inner points, at 66% and 74%, make the lower edge
            // jagged.
            Polygon(cr, {cx - ww * 0.28, base - hh * 0.72, cx, base - hh, cx + ww * 0.28, base - hh * 0.72,
                         cx + ww * 0.1, base - hh * 0.66, cx - ww * 0.06, base - hh * 0.74});
            Flat(cr, cap);
        }
    }
}

// ---------------------------------------------------------------------------------------
// [SECTION] Skies
// ---------------------------------------------------------------------------------------

void Sky(cairo_t* cr, Theme t, double w, double h) {
    // Seeded from the theme alone, so the small sky in a scene icon starts from the same sequence
    // as the full-size one.
    Rng r(t + 1);
    switch (t) {
    case kMeadow:
        Gradient(cr, w, h, {{0, Hex(0x4FA8FF)}, {0.65, Hex(0xA8DCFF)}, {1, Hex(0xE8F8FF)}});
        // The halo is painted before the disc, which would otherwise be veiled by it.
        Glow(cr, w * 0.8, h * 0.2, 150, Hex(0xFFF6C0, 0.9));
        Ellipse(cr, w * 0.8, h * 0.2, 46, 46);
        Flat(cr, Hex(0xFFF1A0));
        for (int i = 0; i < 6; ++i)
            Cloud(cr, r.In(0, w), r.In(40, h * 0.45), r.In(0.6, 1.2), Hex(0xFFFFFF, 0.95));
        Mountains(cr, w, h * 0.9, 200, Hex(0x9CC7E8), Hex(0xFFFFFF, 0.9), 5, 0.3);
        Hills(cr, w, h, h * 0.82, 60, 5, Hex(0x8ED16B), 0.5);
        Hills(cr, w, h, h * 0.92, 40, 7, Hex(0x6DBE4E), 1.7);
        break;
    case kForest:
        Gradient(cr, w, h, {{0, Hex(0x1E2A4A)}, {0.6, Hex(0x3E4F7A)}, {1, Hex(0x6A8A8A)}});
        Glow(cr, w * 0.25, h * 0.22, 120, Hex(0xDDE8FF, 0.6));
        Ellipse(cr, w * 0.25, h * 0.22, 40, 40);
        Flat(cr, Hex(0xF2F6FF));
        // A smaller, slightly darker disc moved right and up leaves a brighter crescent at the
        // lower left of the first.
        Ellipse(cr, w * 0.25 + 14, h * 0.22 - 8, 34, 34);
        Flat(cr, Hex(0xDCE4F5));
        for (int i = 0; i < 40; ++i) {
            Star(cr, r.In(0, w), r.In(0, h * 0.5), r.In(1.5, 3.5), 0.8, 4);
            Flat(cr, Hex(0xFFFFFF, r.In(0.4, 0.9)));
        }
        // Far to near: each layer is darker, its trees are 20 shorter and its base is lower, at
        // 512, 563.2 and 614.4 for a height of 640. Finishing one layer before the next keeps near
        // trees in front.
        for (int layer = 0; layer < 3; ++layer) {
            Col c = layer == 0 ? Hex(0x2E4A5A) : layer == 1 ? Hex(0x24404A) : Hex(0x1A3236);
            double base = h * (0.8 + 0.08 * layer);
            for (int i = 0; i < 14; ++i)
                Pine(cr, r.In(-20, w + 20), base + r.In(0, 20), r.In(140, 260) - layer * 20, c);
        }
        for (int i = 0; i < 18; ++i)
            Glow(cr, r.In(0, w), r.In(h * 0.5, h), r.In(4, 9), Hex(0xE8FF7A, 0.8));
        break;
    case kMine:
        Gradient(cr, w, h, {{0, Hex(0x2A1A10)}, {0.6, Hex(0x4A3020)}, {1, Hex(0x6B4A30)}});
        // cave wall of rough stones
        for (int i = 0; i < 80; ++i) {
            double x = r.In(0, w), y = r.In(0, h), s = r.In(20, 60);
            Polygon(cr, {x - s, y, x - s * 0.4, y - s * 0.7, x + s * 0.6, y - s * 0.6, x + s, y + s * 0.1,
                         x + s * 0.3, y + s * 0.6, x - s * 0.6, y + s * 0.5});
            Shade(cr, Mix(Hex(0x5A3C26), Hex(0x7A5638), r()), 2, 0.15);
        }
        // gold veins and glints
        for (int i = 0; i < 10; ++i) {
            double x = r.In(0, w), y = r.In(h * 0.1, h * 0.8);
            cairo_move_to(cr, x, y);
            // The walk changes x and y themselves, so after four steps they hold the end of the
            // vein, where the glint is then placed.
            for (int k = 0; k < 4; ++k)
                cairo_line_to(cr, x += r.In(10, 40), y += r.In(-20, 20));
            Set(cr, Hex(0xFFC928));
            cairo_set_line_width(cr, r.In(3, 6));
            cairo_stroke(cr);
            Star(cr, x, y, 9, 2.5, 4);
            Flat(cr, Hex(0xFFF6C0));
        }
        // stalactites
        for (int i = 0; i < 16; ++i) {
            double x = r.In(0, w), len = r.In(40, 120);
            Polygon(cr, {x - 18, 0, x, len, x + 18, 0});
            Shade(cr, Hex(0x4A3020), 2, 0.2);
        }
        // wooden beams and lanterns
        for (int i = 0; i < 3; ++i) {
            // Posts stand at 18%, 50% and 82% of the width. The crossbar follows the post to cover
            // its top, and glow and lantern share the centre x + 40.
            double x = w * (0.18 + 0.32 * i);
            RoundRect(cr, x - 12, h * 0.25, 24, h * 0.75, 4);
            Shade(cr, Hex(0x8E5A2B), 3);
            RoundRect(cr, x - 70, h * 0.25, 140, 22, 4);
            Shade(cr, Hex(0x9B6B3A), 3);
            Glow(cr, x + 40, h * 0.35, 60, Hex(0xFFB020, 0.55));
            RoundRect(cr, x + 32, h * 0.32, 16, 22, 4);
            Shade(cr, Hex(0xFFD060), 2, 0.5);
        }
        break;
    case kSnow:
        Gradient(cr, w, h, {{0, Hex(0x8EC8F2)}, {0.6, Hex(0xCDE8FA)}, {1, Hex(0xF2FAFF)}});
        Glow(cr, w * 0.7, h * 0.18, 130, Hex(0xFFFFFF, 0.8));
        for (int i = 0; i < 4; ++i)
            Cloud(cr, r.In(0, w), r.In(40, h * 0.35), r.In(0.6, 1.1), Hex(0xFFFFFF, 0.9));
        // The farther range is taller and darker; the nearer one is lower and paler, so the far
        // peaks show above it.
        Mountains(cr, w, h * 0.88, 300, Hex(0xA9C8E6), Hex(0xFFFFFF), 4, 1.1);
        Mountains(cr, w, h * 0.92, 200, Hex(0xC4DCF0), Hex(0xFFFFFF), 6, 2.3);
        Hills(cr, w, h, h * 0.9, 40, 5, Hex(0xF4FAFF), 0.2);
        for (int i = 0; i < 7; ++i)
            Pine(cr, r.In(0, w), h * 0.95, r.In(90, 150), Hex(0x3E7A6A), true);
        for (int i = 0; i < 60; ++i) {
            Ellipse(cr, r.In(0, w), r.In(0, h), 2.5, 2.5);
            Flat(cr, Hex(0xFFFFFF, 0.9));
        }
        break;
    case kLava:
        Gradient(cr, w, h, {{0, Hex(0x2A0E14)}, {0.55, Hex(0x8A2A1A)}, {1, Hex(0xFF8A3A)}});
        // the volcano with its glowing crater
        Polygon(cr, {w * 0.2, h, w * 0.44, h * 0.3, w * 0.56, h * 0.3, w * 0.8, h});
        ShadeOutlined(cr, Hex(0x3A1A1A), Hex(0x3A1A1A), 0, 0.2);
        Glow(cr, w * 0.5, h * 0.3, 160, Hex(0xFF6A1F, 0.8));
        // The streams leave the rim 3% of the width apart and reach the bottom 8% apart, so they
        // fan out down the slope.
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, w * (0.47 + i * 0.03), h * 0.31);
            cairo_curve_to(cr, w * (0.46 + i * 0.03), h * 0.5, w * (0.42 + i * 0.06), h * 0.7,
                           w * (0.4 + i * 0.08), h);
            Set(cr, Hex(0xFF8A1F));
            cairo_set_line_width(cr, 8 - i);
            cairo_stroke(cr);
        }
        // Each puff sits 14 pixels above the last, building a column that drifts up to 200 pixels
        // to either side of the crater.
        for (int i = 0; i < 8; ++i)
            Cloud(cr, w * 0.5 + r.In(-200, 200), h * 0.2 - i * 14, r.In(0.5, 1.0), Hex(0x4A3A3A, 0.55));
        Mountains(cr, w, h * 0.95, 160, Hex(0x2A1414), Col{0, 0, 0, 0}, 6, 0.7);
        for (int i = 0; i < 30; ++i)
            Glow(cr, r.In(0, w), r.In(0, h), r.In(3, 7), Hex(0xFFB020, 0.9));
        break;
    }
}

// ---------------------------------------------------------------------------------------
// [SECTION] Grounds (tile in both directions)
// ---------------------------------------------------------------------------------------

/// Runs the drawing at the point and at its copies one tile away, so edges wrap.
template <class F>
void Wrapped(double x, double y, double size, F f) {
    // Nine calls, of which the surface keeps only what falls inside the tile. With size 512, a
    // mark of radius 30 at x 500 runs 18 pixels over the right edge, and its copy at x -12 paints
    // those 18 pixels on the left. One tile of copies is enough as long as no mark reaches farther
    // than a tile.
    for (int dx = -1; dx <= 1; ++dx)
        for (int dy = -1; dy <= 1; ++dy)
            f(x + dx * size, y + dy * size);
}

// Paints the base colour, then broad soft patches, then small details, so the details stay crisp
// on top. The seed offset differs from the one in Sky, which gives the two pictures of a theme
// separate sequences.
void Ground(cairo_t* cr, Theme t, double s) {
    Rng r(t + 11);
    Col base = t == kMeadow   ? Hex(0x7CC95A)
               : t == kForest ? Hex(0x3E6B45)
               : t == kMine   ? Hex(0x8E6A48)
               : t == kSnow   ? Hex(0xEAF4FC)
                              : Hex(0x3A2A2A);
    Set(cr, base);
    cairo_paint(cr);
    // soft patches
    for (int i = 0; i < 30; ++i) {
        // Position, radius and shade are drawn before Wrapped runs, so all nine copies of a patch
        // are identical and meet at the edges.
        double x = r.In(0, s), y = r.In(0, s), rr = r.In(30, 80);
        Col c = r() < 0.5 ? Lighten(base, 0.08) : Darken(base, 0.08);
        Wrapped(x, y, s, [&](double px, double py) { Glow(cr, px, py, rr, WithAlpha(c, 0.7)); });
    }
    for (int i = 0; i < 120; ++i) {
        double x = r.In(0, s), y = r.In(0, s);
        // One number chooses both the kind of mark and its variant. In the meadow, below 0.8 is
        // grass, 0.8 to 0.9 a white flower and above that a pink one. It is drawn outside Wrapped
        // so that the copies agree on the choice.
        double kind = r();
        Wrapped(x, y, s, [&](double px, double py) {
            switch (t) {
            case kMeadow:
                if (kind < 0.8) { // grass tuft
                    for (int k = -1; k <= 1; ++k) {
                        cairo_move_to(cr, px, py);
                        cairo_line_to(cr, px + k * 5, py - 10);
                    }
                    Set(cr, Hex(0x4FA83A));
                    cairo_set_line_width(cr, 2.2);
                    cairo_stroke(cr);
                } else { // flower
                    for (int k = 0; k < 5; ++k) {
                        double a = k * 2 * M_PI / 5;
                        Ellipse(cr, px + 4 * std::cos(a), py + 4 * std::sin(a), 3, 3);
                    }
                    Flat(cr, kind < 0.9 ? Hex(0xFFFFFF) : Hex(0xFF8AB0));
                    Ellipse(cr, px, py, 2.2, 2.2);
                    Flat(cr, Hex(0xFFD23F));
                }
                break;
            case kForest:
                // Fallen leaves take 70% of the marks, half of them green and half brown;
                // toadstools take the next 10% and faint glows the rest.
                if (kind < 0.7) {
                    Ellipse(cr, px, py, 6, 3);
                    Flat(cr, kind < 0.35 ? Hex(0x2E5035) : Hex(0x6B5A2A));
                } else if (kind < 0.8) {
                    Ellipse(cr, px, py - 3, 5, 3.5);
                    Shade(cr, Hex(0xE2483D), 1);
                    Ellipse(cr, px - 1.5, py - 4, 1, 1);
                    Flat(cr, Hex(0xFFFFFF));
                } else {
                    Glow(cr, px, py, 4, Hex(0x9BE23B, 0.5));
                }
                break;
            case kMine:
                Ellipse(cr, px, py, r.In(2, 6), r.In(2, 4));
                // About 15% of the pebbles turn out gold.
                if (kind < 0.85)
                    Shade(cr, Hex(0x6B5038), 1.2, 0.3);
                else
                    Shade(cr, Hex(0xFFC928), 1.2, 0.6);
                break;
            case kSnow:
                if (kind < 0.8) {
                    Ellipse(cr, px, py, 5, 2.5);
                    Flat(cr, Hex(0xC9E2F5, 0.8));
                } else {
                    Star(cr, px, py, 4, 1, 4);
                    Flat(cr, Hex(0xFFFFFF));
                }
                break;
            case kLava:
                if (kind < 0.7) {
                    Ellipse(cr, px, py, r.In(3, 7), r.In(2, 5));
                    Shade(cr, Hex(0x241818), 1.0, 0.2);
                } else {
                    Glow(cr, px, py, 6, Hex(0xFFB020, 0.7));
                }
                break;
            }
        });
    }
    if (t == kLava) { // glowing cracks
        for (int i = 0; i < 8; ++i) {
            double x = r.In(0, s), y = r.In(0, s);
            // Coordinates are stored flat as x, y pairs, so the path can be replayed for every
            // copy without drawing new random numbers.
            std::vector<double> pts;
            double px = x, py = y;
            for (int k = 0; k < 6; ++k) {
                pts.push_back(px);
                pts.push_back(py);
                px += r.In(10, 30);
                py += r.In(-20, 20);
            }
            // The points are already absolute, hence the origin as position: the callback receives
            // pure tile offsets. A crack runs at most 150 pixels right and 100 up or down from its
            // start, well within one tile.
            Wrapped(0, 0, s, [&](double ox, double oy) {
                cairo_move_to(cr, pts[0] + ox, pts[1] + oy);
                for (size_t k = 2; k < pts.size(); k += 2)
                    cairo_line_to(cr, pts[k] + ox, pts[k + 1] + oy);
                StrokeEdged(cr, Hex(0xFFD060), 2.4, Hex(0xFF5A1F), 6);
            });
        }
    }
}

// ---------------------------------------------------------------------------------------
// [SECTION] Props (upright cut-outs standing on the bottom edge)
// ---------------------------------------------------------------------------------------

void Rock(cairo_t* cr, double cx, double base, double s, Col c) {
    // The outline is centred on cx and stands on base, about 122 * s wide and 70 * s high; at
    // scale 1.6 that is 195 by 112, which fits a prop square.
    Polygon(cr, {cx - 60 * s, base, cx - 52 * s, base - 40 * s, cx - 20 * s, base - 70 * s, cx + 24 * s,
                 base - 64 * s, cx + 58 * s, base - 30 * s, cx + 62 * s, base});
    Shade(cr, c, 3, 0.3);
    // The lighter facet reuses two corners of the outline's top edge, so changes to those corners
    // must be made in both polygons.
    Polygon(cr, {cx - 20 * s, base - 70 * s, cx - 4 * s, base - 44 * s, cx + 24 * s, base - 64 * s});
    Flat(cr, WithAlpha(Lighten(c, 0.3), 0.6));
}

void Prop(cairo_t* cr, Theme t, int which, double w, double h) {
    double cx = w / 2, base = h - 6;
    // Gives each theme three consecutive numbers: the mine is 2, so its crystal cluster is 2 * 3 +
    // 1 = 7. A which of 3 would land on the next theme's first prop.
    switch (t * 3 + which) {
    case kMeadow * 3 + 0: // round tree
        RoundRect(cr, cx - 12, base - 90, 24, 90, 8);
        Shade(cr, Hex(0x8E5A2B), 3);
        Ellipse(cr, cx, base - 150, 80, 66);
        Ellipse(cr, cx - 50, base - 110, 44, 36);
        Ellipse(cr, cx + 50, base - 110, 44, 36);
        Shade(cr, Hex(0x5DBB4A), 3.5, 0.35);
        for (int i = 0; i < 5; ++i) {
            // The remainder alternates between two heights so the fruit does not form a straight
            // row.
            Ellipse(cr, cx - 50 + i * 24, base - 130 - (i % 2) * 30, 6, 6);
            Shade(cr, Hex(0xFF5D5D), 1.5, 0.5);
        }
        break;
    case kMeadow * 3 + 1: // flowering bush
        Ellipse(cr, cx, base - 36, 90, 40);
        Ellipse(cr, cx - 40, base - 56, 40, 34);
        Ellipse(cr, cx + 34, base - 60, 46, 38);
        Shade(cr, Hex(0x4FA83A), 3.5, 0.35);
        for (int i = 0; i < 7; ++i) {
            double x = cx - 70 + i * 23, y = base - 40 - (i % 3) * 18;
            Star(cr, x, y, 8, 4, 5);
            Shade(cr, i % 2 ? Hex(0xFFFFFF) : Hex(0xFF8AB0), 1.4, 0.3);
        }
        break;
    case kMeadow * 3 + 2:
        Rock(cr, cx, base, 1.6, Hex(0xA9B0BC));
        break;
    case kForest * 3 + 0:
        Pine(cr, cx, base, 240, Hex(0x2E6B4A));
        break;
    case kForest * 3 + 1: // giant mushroom
        RoundRect(cr, cx - 16, base - 100, 32, 100, 12);
        Shade(cr, Hex(0xF2E6D0), 3);
        cairo_move_to(cr, cx - 90, base - 90);
        // The control points are 190 above base, but the dome itself peaks at 165. Its lower edge,
        // at 90, hides the top of the 100 high stem.
        cairo_curve_to(cr, cx - 90, base - 190, cx + 90, base - 190, cx + 90, base - 90);
        cairo_close_path(cr);
        Shade(cr, Hex(0xA55CFF), 3.5, 0.4);
        for (int i = 0; i < 5; ++i) {
            Ellipse(cr, cx - 55 + i * 27, base - 120 - (i % 2) * 22, 9, 7);
            Flat(cr, Hex(0xFFFFFF, 0.9));
        }
        Glow(cr, cx, base - 120, 90, Hex(0xC9A0FF, 0.3));
        break;
    case kForest * 3 + 2: // old stump
        Polygon(cr, {cx - 60, base, cx - 46, base - 90, cx - 20, base - 104, cx - 4, base - 86, cx + 20,
                     base - 108, cx + 46, base - 88, cx + 62, base});
        Shade(cr, Hex(0x6B4423), 3.5, 0.3);
        Ellipse(cr, cx - 20, base - 30, 18, 8);
        Flat(cr, Hex(0x4FA83A));
        break;
    case kMine * 3 + 0: // mine cart heaped with gold
        // The heap is painted before the cart, whose body and rim then hide the lower half of the
        // nuggets.
        for (int i = 0; i < 6; ++i) {
            Ellipse(cr, cx - 50 + i * 20, base - 100 - (i % 2) * 10, 22, 18);
            Shade(cr, Hex(0xFFC928), 2, 0.6);
        }
        Polygon(cr, {cx - 90, base - 100, cx + 90, base - 100, cx + 70, base - 30, cx - 70, base - 30});
        Shade(cr, Hex(0x7A5638), 3.5, 0.3);
        RoundRect(cr, cx - 92, base - 108, 184, 14, 4);
        Shade(cr, Hex(0x9AA6B8), 2.5, 0.5);
        // Steps from -1 to 1, giving one wheel on each side.
        for (int side = -1; side <= 1; side += 2) {
            Ellipse(cr, cx + side * 45, base - 22, 20, 20);
            Shade(cr, Hex(0x4A4F63), 3, 0.4);
        }
        break;
    case kMine * 3 + 1: // crystal cluster
        for (int i = 0; i < 5; ++i) {
            double x = cx - 60 + i * 30, hh = 80 + (i % 3) * 50;
            // Runs from -24 to 24 and moves only the upper corners, so the crystals fan out from
            // upright bases. Heights cycle through 80, 130 and 180.
            double tilt = (i - 2) * 12;
            Polygon(cr, {x - 18, base, x - 18 + tilt, base - hh, x + tilt, base - hh - 24, x + 18 + tilt,
                         base - hh, x + 18, base});
            Shade(cr, i % 2 ? Hex(0xFFC928) : Hex(0xFFE066), 3, 0.6);
        }
        Glow(cr, cx, base - 100, 100, Hex(0xFFE066, 0.35));
        break;
    case kMine * 3 + 2: // lantern post
        RoundRect(cr, cx - 10, base - 200, 20, 200, 6);
        Shade(cr, Hex(0x8E5A2B), 3);
        RoundRect(cr, cx - 10, base - 200, 70, 14, 5);
        Shade(cr, Hex(0x8E5A2B), 3);
        Glow(cr, cx + 48, base - 150, 60, Hex(0xFFB020, 0.6));
        RoundRect(cr, cx + 34, base - 180, 28, 40, 8);
        Shade(cr, Hex(0xFFD060), 3, 0.6);
        break;
    case kSnow * 3 + 0:
        Pine(cr, cx, base, 240, Hex(0x3E7A6A), true);
        break;
    case kSnow * 3 + 1: // ice crystal
        for (int i = 0; i < 3; ++i) {
            // The middle crystal is 70 taller than its neighbours.
            double x = cx - 40 + i * 40, hh = 120 + (i == 1 ? 70 : 0);
            Polygon(cr,
                    {x - 24, base, x - 16, base - hh, x, base - hh - 30, x + 16, base - hh, x + 24, base});
            ShadeOutlined(cr, Hex(0xBFEFFF, 0.95), Hex(0x3A7AB8), 3, 0.6);
        }
        break;
    case kSnow * 3 + 2: // snowman
        // Body and head overlap by 8 pixels and are shaded together. The scarf, painted last,
        // covers the join between 92 and 106 above base.
        Ellipse(cr, cx, base - 50, 56, 50);
        Ellipse(cr, cx, base - 130, 40, 38);
        ShadeOutlined(cr, Hex(0xFFFFFF), Hex(0x7A9AB8), 3, 0);
        Ellipse(cr, cx + 14, base - 138, 5, 5);
        Ellipse(cr, cx - 6, base - 138, 5, 5);
        Flat(cr, Hex(0x2B1D2E));
        Polygon(cr, {cx + 4, base - 128, cx + 34, base - 122, cx + 4, base - 120});
        Shade(cr, Hex(0xFF9A2E), 2);
        RoundRect(cr, cx - 44, base - 106, 88, 14, 7);
        Shade(cr, Hex(0xE2483D), 2.5);
        break;
    case kLava * 3 + 0: // lava rock
        Rock(cr, cx, base, 1.6, Hex(0x3A2A2A));
        // The glowing crack is stroked after the rock because it lies on its surface.
        cairo_move_to(cr, cx - 40, base - 50);
        cairo_line_to(cr, cx - 10, base - 80);
        cairo_line_to(cr, cx + 20, base - 60);
        cairo_line_to(cr, cx + 50, base - 40);
        StrokeEdged(cr, Hex(0xFFD060), 3, Hex(0xFF5A1F), 8);
        break;
    case kLava * 3 + 1: // charred tree
        Polygon(cr,
                {cx - 14, base, cx - 8, base - 140, cx - 60, base - 200, cx - 4, base - 160, cx + 2,
                 base - 220, cx + 10, base - 150, cx + 60, base - 190, cx + 12, base - 120, cx + 16, base});
        Shade(cr, Hex(0x2A1A1A), 3.5, 0.2);
        for (int i = 0; i < 4; ++i)
            Glow(cr, cx - 30 + i * 20, base - 160 + (i % 2) * 30, 10, Hex(0xFF8A1F, 0.7));
        break;
    case kLava * 3 + 2: // fire vent
        Ellipse(cr, cx, base - 24, 80, 24);
        Shade(cr, Hex(0x3A2A2A), 3, 0.2);
        Glow(cr, cx, base - 70, 100, Hex(0xFF6A1F, 0.5));
        // Flames go from large to small, reaching 200, 140 and 80 above base, so each hotter
        // colour remains visible inside the one before.
        for (int i = 0; i < 3; ++i) {
            double s = 1 - i * 0.3;
            cairo_move_to(cr, cx - 50 * s, base - 24);
            cairo_curve_to(cr, cx - 60 * s, base - 100 * s, cx - 10 * s, base - 120 * s, cx, base - 200 * s);
            cairo_curve_to(cr, cx + 20 * s, base - 120 * s, cx + 60 * s, base - 100 * s, cx + 50 * s,
                           base - 24);
            cairo_close_path(cr);
            Shade(cr, i == 0 ? Hex(0xFF5A1F) : i == 1 ? Hex(0xFFB020) : Hex(0xFFF0A0), i == 0 ? 3 : 0, 0.4);
        }
        break;
    }
}

// Composes a thumbnail from the full-size painters by scaling the context. Each part has its own
// save and restore, since transforms would otherwise accumulate.
void SceneIcon(cairo_t* cr, Theme t, double w, double h) {
    cairo_save(cr);
    // A 256 x 160 icon has the same proportions as the sky, so both factors are 0.25 and nothing
    // is stretched.
    cairo_scale(cr, w / kSkyW, h / kSkyH);
    Sky(cr, t, kSkyW, kSkyH);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, w * 0.06, h * 0.3);
    // Both props end at 92% of the icon height, 0.3 + 0.62 here and 0.42 + 0.5 for the second, and
    // so share a ground line despite their different sizes.
    cairo_scale(cr, 0.62 * h / kProp, 0.62 * h / kProp);
    Prop(cr, t, 0, kProp, kProp);
    cairo_restore(cr);
    cairo_save(cr);
    cairo_translate(cr, w * 0.58, h * 0.42);
    cairo_scale(cr, 0.5 * h / kProp, 0.5 * h / kProp);
    Prop(cr, t, 2, kProp, kProp);
    cairo_restore(cr);
}

} // namespace

// Returns one entry per table row, in table order. An empty result can mean a failed read or a
// table without rows, so the list alone does not tell them apart.
std::vector<SceneSpec> SceneSpecs(const std::string& path, std::string& error) {
    std::vector<SceneSpec> out;
    Table table;
    if (!ReadTable(path, {"sceneId", "templatePath", "sceneIcon"}, table, error)) return out;
    // Indices follow the order of the names passed to ReadTable; the two lists must be changed
    // together.
    const int cId = table.columns[0], cTemplate = table.columns[1], cIcon = table.columns[2];
    for (const auto& f : table.rows)
        out.push_back({std::atoi(f[cId].c_str()), f[cTemplate], f[cIcon]});
    return out;
}

// Builds every picture in memory first and writes both atlases at the end. Sprite names join the
// scene's template name to a fixed suffix, while icons use the name from the table.
bool WriteBackdrops(const std::string& dir, const std::vector<SceneSpec>& scenes) {
    AtlasWriter back("Backdrops", 100);
    AtlasWriter icons("Scenes", 100);
    for (size_t i = 0; i < scenes.size(); ++i) {
        // The 5 is the number of Theme values. The row position counts, not the scene id, so the
        // sixth scene is a meadow again and reordering rows changes their themes.
        Theme t = static_cast<Theme>(i % 5);
        const std::string& n = scenes[i].templateName;
        AtlasImage sky = MakeImage(n + "_Sky", kSkyW, kSkyH, [&](cairo_t* cr) { Sky(cr, t, kSkyW, kSkyH); });
        // The sky is anchored at the middle of its bottom edge; the ground below keeps the default
        // centre.
        sky.pivot = {0.5, 0};
        back.Add(std::move(sky));
        back.Add(MakeImage(n + "_Ground", kGround, kGround, [&](cairo_t* cr) { Ground(cr, t, kGround); }));
        const char* props[] = {"_PropA", "_PropB", "_PropC"};
        for (int k = 0; k < 3; ++k) {
            AtlasImage prop =
                MakeImage(n + props[k], kProp, kProp, [&](cairo_t* cr) { Prop(cr, t, k, kProp, kProp); });
            // Pivots count from the bottom, so 6 / 256 puts the anchor on the line where Prop
            // stands its shapes, not on the image edge.
            prop.pivot = {0.5, 6.0 / kProp};
            back.Add(std::move(prop));
        }
        icons.Add(MakeImage(scenes[i].icon, 256, 160, [&](cairo_t* cr) { SceneIcon(cr, t, 256, 160); }));
    }
    // two skies side by side keep the texture under 4096 pixels tall
    bool ok = back.Write(dir, "Atlas/", 2 * kSkyW + 4);
    // The icons are written first in this expression so that a failed backdrop atlas does not skip
    // them.
    return icons.Write(dir, "Atlas/") && ok;
}

} // namespace art
