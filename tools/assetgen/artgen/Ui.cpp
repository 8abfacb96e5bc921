/*
 * Draws the interface, icon and particle pictures with cairo and writes them as two atlases,
 * "Game" and "Setting". Each picture is a Draw callback given the canvas and its size in pixels;
 * Img passes it to MakeImage and attaches the nine-slice margins, and WriteUi adds the result to
 * an AtlasWriter, whose Write must follow the last Add. The drawing functions build a cairo path
 * and then paint it, so shapes stack from back to front in the order of the calls. Between calls
 * they share just the cairo context, where line caps, widths and transforms stay in force until
 * they are changed or restored.
 */
#include "Ui.h"

#include <cmath>
#include <functional>

#include "Atlas.h"
#include "Paint.h"

namespace art {

namespace {

using Draw = std::function<void(cairo_t*, double w, double h)>;

// The border holds the four nine-slice margins in pixels. Left out, it is all zero, which suits
// pictures that are not cut into slices, such as the icons and the wheel.
AtlasImage Img(const std::string& name, int w, int h, const Draw& d,
               std::array<int, 4> border = {0, 0, 0, 0}) {
    // The inner lambda refers to d, w and h by reference, so it is valid only until Img returns.
    // The integer sizes become doubles on their way into d, so a callback's h / 2 never truncates.
    AtlasImage i = MakeImage(name, w, h, [&](cairo_t* cr) { d(cr, w, h); });
    i.border = border;
    return i;
}

// Used by Sword for its guard and pommel. The coin-like yellows elsewhere spell out the same
// 0xFFC928, so changing this constant recolours the swords alone.
const Col kGold = Hex(0xFFC928);
const Col kInkUi = Hex(0x4A2A12);

// ---------------------------------------------------------------------------------------
// [SECTION] Frames, buttons and bars (nine-slice)
// ---------------------------------------------------------------------------------------

/// A glossy, chunky button face: outline, darker lip at the bottom, light top shine.
void ButtonFace(cairo_t* cr, double w, double h, Col c, double r) {
    // The face is shortened by this much, so the darker body under it shows as a strip along the
    // bottom. At 160 x 96 the lip is 8.64 pixels: the body ends at y = 90 and the face at 81.36.
    double lip = h * 0.09;
    RoundRect(cr, 3, 3, w - 6, h - 6, r);
    Flat(cr, OutlineOf(c));
    // The inset grows by 3 and the radius shrinks by 3, which keeps the two corner arcs concentric
    // and the outline equally thick around the bend.
    RoundRect(cr, 6, 6, w - 12, h - 12, r - 3);
    Flat(cr, Darken(c, 0.25));
    RoundRect(cr, 6, 6, w - 12, h - 12 - lip, r - 3);
    ShadeOutlined(cr, c, c, 0, 0.3);
    // The shine covers the upper 42% of the shortened face, not of the whole button: about 31.7 of
    // 75.4 pixels at a height of 96.
    RoundRect(cr, 12, 10, w - 24, (h - 12 - lip) * 0.42, (r - 6) * 0.8);
    Flat(cr, {1, 1, 1, 0.28});
}

// Four nested round rectangles, inset by 3, 8, 20 and 23 pixels: dark edge, gold band, brown line
// and cream field. The insets and the radius are fixed pixels, so a larger canvas widens only the
// middle. The outer corner ends 43 pixels in, inside the 56 pixel slice margin that WriteUi gives
// this picture.
void Panel(cairo_t* cr, double w, double h) {
    double r = 40;
    RoundRect(cr, 3, 3, w - 6, h - 6, r);
    Flat(cr, Hex(0x6B3A1A));
    RoundRect(cr, 8, 8, w - 16, h - 16, r - 5);
    ShadeOutlined(cr, Hex(0xF2A93B), Hex(0xF2A93B), 0, 0.35);
    RoundRect(cr, 20, 20, w - 40, h - 40, r - 16);
    Flat(cr, Hex(0x8E5420));
    RoundRect(cr, 23, 23, w - 46, h - 46, r - 18);
    // The gradient runs over the cream field alone, from its top edge to its bottom edge, so both
    // end colours are reached exactly at the rim.
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 23, 0, h - 23);
    cairo_pattern_add_color_stop_rgb(p, 0, 1.0, 0.97, 0.88);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.98, 0.89, 0.72);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    // rivets in the frame's corners
    for (double x : {14.0, w - 14}) {
        // Each rivet spans 10 to 18 pixels from the edges, which puts it on the gold band between
        // the 8 and 20 pixel insets. It also lies within the 56 pixel corner slices, so resizing
        // the panel does not stretch it.
        for (double y : {14.0, h - 14}) {
            Ellipse(cr, x, y, 4, 4);
            Shade(cr, Hex(0xFFE08A), 1.2, 0.6);
        }
    }
}

void PanelInner(cairo_t* cr, double w, double h) {
    RoundRect(cr, 2, 2, w - 4, h - 4, 20);
    Flat(cr, Hex(0xD9B27A));
    RoundRect(cr, 5, 7, w - 10, h - 12, 17);
    Flat(cr, Hex(0xFFF6E2));
    // A translucent brown strip across the top 8 pixels of the field, from y = 5 to 13, makes the
    // field look sunk into its frame.
    RoundRect(cr, 5, 5, w - 10, 8, 4);
    Flat(cr, {0.55, 0.35, 0.15, 0.18});
}

// A capsule: the radius is half the height of the outline shape, and each inset takes the same
// amount off the radius. At a height of 24 the outline is 22 tall with radius 11, and the fill is
// 16 tall with radius 8. The slice margins in WriteUi follow from this, 11 for the 24 pixel bars
// and 17 or 18 for the 36 pixel ones.
void Bar(cairo_t* cr, double w, double h, Col c) {
    double r = h / 2 - 1;
    RoundRect(cr, 1, 1, w - 2, h - 2, r);
    Flat(cr, OutlineOf(c));
    RoundRect(cr, 4, 4, w - 8, h - 8, r - 3);
    ShadeOutlined(cr, c, c, 0, 0.45);
    RoundRect(cr, 8, 6, w - 16, (h - 12) * 0.4, (r - 5) * 0.6);
    Flat(cr, {1, 1, 1, 0.4});
}

// Uses the same insets and radii as Bar, so a fill of equal size lies exactly over the trough.
// Change one and the other has to follow.
void BarBg(cairo_t* cr, double w, double h) {
    double r = h / 2 - 1;
    RoundRect(cr, 1, 1, w - 2, h - 2, r);
    Flat(cr, Hex(0x2B1D14));
    RoundRect(cr, 4, 4, w - 8, h - 8, r - 3);
    Flat(cr, Hex(0x4A3A30));
    RoundRect(cr, 4, 4, w - 8, (h - 8) * 0.35, r - 3);
    Flat(cr, {0, 0, 0, 0.3});
}

// A bar that sits against a screen edge: rounded on the side facing the screen's middle, square on
// the other. The square side comes from extending the shape past the canvas by the corner radius,
// so its rounded corners are clipped away. For the top bar the shape starts at y = -36, and its
// upper arcs end at y = 0.
void Bar9(cairo_t* cr, double w, double h, bool top) {
    Col c = Hex(0x7A3FC4);
    double r = 36;
    if (top) {
        RoundRect(cr, 2, -r, w - 4, h - 2 + r, r);
    } else {
        RoundRect(cr, 2, 2, w - 4, h - 2 + r, r);
    }
    Flat(cr, Hex(0x2E1450));
    if (top)
        RoundRect(cr, 6, -r, w - 12, h - 8 + r, r - 4);
    else
        RoundRect(cr, 6, 6, w - 12, h - 6 + r, r - 4);
    ShadeOutlined(cr, c, c, 0, 0.3);
    // The light stripe keeps 4 pixels from the rounded side's inner edge in both forms: y = 112 to
    // 116 under an edge at 120 for the top bar, 10 to 14 with the edge at 6 for the bottom one.
    cairo_rectangle(cr, 6, top ? h - 16 : 10, w - 12, 4);
    Flat(cr, {1, 1, 1, 0.25});
}

// ---------------------------------------------------------------------------------------
// [SECTION] Icons
// ---------------------------------------------------------------------------------------

void Coin(cairo_t* cr, double cx, double cy, double r) {
    // Every length here is a fraction of r, line widths included, so the coin keeps its look at
    // the different sizes WriteUi asks for.
    Ellipse(cr, cx, cy, r, r);
    ShadeOutlined(cr, Hex(0xFFB81C), Hex(0x8A4B00), r * 0.09, 0.5);
    Ellipse(cr, cx, cy, r * 0.72, r * 0.72);
    Set(cr, Hex(0xC97A00));
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
    Star(cr, cx, cy, r * 0.42, r * 0.2, 5);
    Shade(cr, Hex(0xFFE066), r * 0.05, 0.6);
    Highlight(cr, cx - r * 0.35, cy - r * 0.45, r * 0.25, r * 0.14, 0.7);
}

void Gear(cairo_t* cr, double cx, double cy, double r, Col c) {
    cairo_new_sub_path(cr);
    int teeth = 8;
    // Four vertices make one tooth, two on the outer radius and two at 78% of it. With 8 teeth
    // that is 32 vertices, 11.25 degrees apart, and the slanted flanks come from the straight
    // lines between the two radii.
    for (int i = 0; i < teeth * 4; ++i) {
        double a = i * M_PI * 2 / (teeth * 4);
        double rr = (i % 4 == 0 || i % 4 == 1) ? r : r * 0.78;
        if (i == 0)
            cairo_move_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
        else
            cairo_line_to(cr, cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    cairo_close_path(cr);
    Shade(cr, c, r * 0.08, 0.45);
    // The centre is a white disc painted over the gear, not a hole, so whatever lies behind the
    // icon does not show through.
    Ellipse(cr, cx, cy, r * 0.32, r * 0.32);
    ShadeOutlined(cr, Hex(0xFFFFFF), OutlineOf(c), r * 0.06, 0);
}

void Heart(cairo_t* cr, double cx, double cy, double r, Col c) {
    // The outline starts at the bottom tip, climbs the left lobe to the notch and comes down the
    // right lobe with mirrored control points. An edit to one curve needs the same edit with the
    // sign of x reversed in the other.
    cairo_move_to(cr, cx, cy + r * 0.85);
    cairo_curve_to(cr, cx - r * 1.3, cy - r * 0.05, cx - r * 0.75, cy - r * 1.05, cx, cy - r * 0.45);
    cairo_curve_to(cr, cx + r * 0.75, cy - r * 1.05, cx + r * 1.3, cy - r * 0.05, cx, cy + r * 0.85);
    cairo_close_path(cr);
    Shade(cr, c, r * 0.09, 0.45);
    Highlight(cr, cx - r * 0.45, cy - r * 0.42, r * 0.18, r * 0.12, 0.7);
}

// Drawn upright around the origin with the tip at -52 and the pommel's end at 57, in units of len
// / 100, then moved and turned. The sword is therefore about 9% longer than len, before its
// outline. A positive angle leans the tip to the right, because cairo's y axis points down.
void Sword(cairo_t* cr, double cx, double cy, double len, double angle) {
    cairo_save(cr);
    cairo_translate(cr, cx, cy);
    cairo_rotate(cr, angle);
    double s = len / 100;
    Polygon(cr, {-6 * s, 20 * s, -6 * s, -40 * s, 0, -52 * s, 6 * s, -40 * s, 6 * s, 20 * s});
    Shade(cr, Hex(0xDDE6F2), 3 * s, 0.6);
    // The guard starts at 18, above the blade's lower end at 20, so painting it after the blade
    // hides the joint.
    RoundRect(cr, -20 * s, 18 * s, 40 * s, 9 * s, 4 * s);
    Shade(cr, kGold, 2.6 * s, 0.5);
    RoundRect(cr, -4.5 * s, 27 * s, 9 * s, 20 * s, 3 * s);
    Shade(cr, Hex(0x8E4A2A), 2.6 * s);
    Ellipse(cr, 0, 50 * s, 7 * s, 7 * s);
    Shade(cr, kGold, 2.6 * s, 0.5);
    cairo_restore(cr);
}

// Coordinates are laid out on a 112 grid and scaled by the width alone, so the picture expects a
// square canvas.
void Speaker(cairo_t* cr, double w, double h, Col c) {
    double s = w / 112;
    Polygon(cr,
            {22 * s, 44 * s, 40 * s, 44 * s, 62 * s, 24 * s, 62 * s, 88 * s, 40 * s, 68 * s, 22 * s, 68 * s});
    Shade(cr, c, 3 * s, 0.5);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    for (int i = 0; i < 2; ++i) {
        // cairo_arc draws a line from the current point to the start of the arc when there is one,
        // so each sound wave starts from an empty path. The radii are 16 and 30 grid units around
        // the cone's mouth, opening about 46 degrees up and down.
        cairo_new_path(cr);
        cairo_arc(cr, 62 * s, 56 * s, (16 + i * 14) * s, -0.8, 0.8);
        StrokeEdged(cr, c, 5 * s, OutlineOf(c), 10 * s);
    }
}

void Lock(cairo_t* cr, double w, double h, Col body) {
    double s = w / 112;
    cairo_new_path(cr);
    // From pi to 2 pi the arc passes over the top, since cairo's angles grow clockwise on screen.
    // It ends at the right leg, which continues it, and the left leg follows as a separate
    // sub-path.
    cairo_arc(cr, 56 * s, 46 * s, 20 * s, M_PI, 2 * M_PI);
    cairo_line_to(cr, 76 * s, 56 * s);
    cairo_move_to(cr, 36 * s, 56 * s);
    cairo_line_to(cr, 36 * s, 46 * s);
    StrokeEdged(cr, Hex(0xC3CCD9), 8 * s, Hex(0x4A4A5A), 14 * s);
    // The shackle's legs reach y = 56 and the body starts at 52, so the body must be painted after
    // them to cover their ends.
    RoundRect(cr, 26 * s, 52 * s, 60 * s, 46 * s, 10 * s);
    Shade(cr, body, 3 * s, 0.5);
    Ellipse(cr, 56 * s, 70 * s, 6 * s, 6 * s);
    Polygon(cr, {52 * s, 72 * s, 60 * s, 72 * s, 62 * s, 86 * s, 50 * s, 86 * s});
    Flat(cr, Hex(0x5A3A10));
}

// Works on the 112 grid, scaled by the width alone. The path must be empty on entry: cairo_move_to
// starts a new sub-path but keeps pending ones, which would be stroked along with the tick.
void Check(cairo_t* cr, double w, double h, Col c) {
    double s = w / 112;
    cairo_move_to(cr, 22 * s, 58 * s);
    cairo_line_to(cr, 46 * s, 82 * s);
    cairo_line_to(cr, 92 * s, 30 * s);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
    StrokeEdged(cr, c, 14 * s, OutlineOf(c), 24 * s);
}

// A head in profile, looking right, with lengths in units of s. It reaches about 56 units above cy
// but 24 below, because of the horns, so the callers here place cy below the middle of their
// picture to balance it.
void DragonHead(cairo_t* cr, double cx, double cy, double s, Col c) {
    // horns
    for (int i = 0; i < 2; ++i) {
        double bx = cx - 18 * s + i * 20 * s, by = cy - 24 * s;
        cairo_move_to(cr, bx - 6 * s, by);
        cairo_curve_to(cr, bx - 10 * s, by - 16 * s, bx - 16 * s, by - 26 * s, bx - 22 * s, by - 32 * s);
        cairo_curve_to(cr, bx - 6 * s, by - 26 * s, bx + 4 * s, by - 14 * s, bx + 6 * s, by);
        cairo_close_path(cr);
        Shade(cr, Hex(0xFFF1C8), 2.4 * s, 0.5);
    }
    // Skull and snout form one path and get one shading, so they read as a single shape. They come
    // after the horns because the skull rises to 32 units above cy and hides the horn bases at 24.
    Ellipse(cr, cx - 6 * s, cy - 4 * s, 30 * s, 28 * s);
    Ellipse(cr, cx + 20 * s, cy + 8 * s, 22 * s, 16 * s);
    Shade(cr, c, 3 * s, 0.4);
    Ellipse(cr, cx + 2 * s, cy - 8 * s, 10 * s, 11 * s);
    ShadeOutlined(cr, Hex(0xFFFFFF), Hex(0x2B1D2E), 1.6 * s, 0);
    Ellipse(cr, cx + 5 * s, cy - 7 * s, 6 * s, 7 * s);
    Flat(cr, Hex(0x2B1D2E));
    Highlight(cr, cx + 7 * s, cy - 10 * s, 2.2 * s, 2.2 * s, 0.95);
    Ellipse(cr, cx + 30 * s, cy + 4 * s, 2.5 * s, 2 * s);
    Flat(cr, OutlineOf(c));
    Set(cr, OutlineOf(c));
    cairo_set_line_width(cr, 2.6 * s);
    cairo_move_to(cr, cx + 10 * s, cy + 16 * s);
    cairo_curve_to(cr, cx + 20 * s, cy + 20 * s, cx + 30 * s, cy + 20 * s, cx + 38 * s, cy + 14 * s);
    cairo_stroke(cr);
}

// Fixes the icon size at 112 x 112 with no slice margins. Several icon callbacks use plain pixel
// positions for that size, so another size here would leave their shapes misplaced.
void Icon(AtlasWriter& a, const std::string& name, const Draw& d) {
    a.Add(Img(name, 112, 112, d));
}

// ---------------------------------------------------------------------------------------
// [SECTION] The result wheel
// ---------------------------------------------------------------------------------------

// Sectors counted counter-clockwise from the top, each 45 degrees wide and centred on a
// multiple of 45: the needle's local angle a (the screen turns it clockwise by
// decreasing a) picks the multiplier of the sector it points into. Each multiplier has
// its colour; the screen lays the "x2".."x5" labels over the sectors as texts.
const int kWheelSectors[8] = {5, 4, 2, 3, 2, 4, 2, 3};

// The default case serves the "x2" sectors and also catches a multiplier that has no colour of its
// own, so a new value in kWheelSectors shows up green until it gets a case here.
Col MultiplierColour(int m) {
    switch (m) {
    case 5:
        return Hex(0xFF4D6D);
    case 4:
        return Hex(0xA55CFF);
    case 3:
        return Hex(0x3DA5FF);
    default:
        return Hex(0x4CD07D);
    }
}

void Wheel(cairo_t* cr, double w, double h) {
    // The rings follow from R. At 512 pixels R is 250: dark rim to 250, gold band to 245, sectors
    // to r = 224. Sizes come from the width alone, so the canvas must be square for the wheel to
    // fit.
    double cx = w / 2, cy = h / 2, R = w / 2 - 6;
    Ellipse(cr, cx, cy, R, R);
    Flat(cr, Hex(0x6B3A1A));
    Ellipse(cr, cx, cy, R - 5, R - 5);
    ShadeOutlined(cr, Hex(0xF2A93B), Hex(0xF2A93B), 0, 0.4);
    double r = R - 26;
    for (int i = 0; i < 8; ++i) {
        // cairo angles run clockwise from +x; the sector centre at a CCW from the top
        // sits at the cairo angle -90 - a.
        double mid = -M_PI / 2 - i * M_PI / 4;
        // Half a sector, 22.5 degrees, on either side of the centre. For i = 1 the centre is at
        // -135 degrees, the upper left, and the sector runs from -157.5 to -112.5.
        double a0 = mid - M_PI / 8, a1 = mid + M_PI / 8;
        // The table has internal linkage, so the screen cannot read it. Reordering it changes the
        // picture only, and the screen's own mapping from needle angle to multiplier has to be
        // changed with it.
        int m = kWheelSectors[i];
        Col c = MultiplierColour(m);
        cairo_move_to(cr, cx, cy);
        // With the wheel's centre as current point, the arc call first draws the line out to the
        // rim, and closing the path adds the other side of the wedge.
        cairo_arc(cr, cx, cy, r, a0, a1);
        cairo_close_path(cr);
        cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r * 0.2, cx, cy, r);
        Col in = Lighten(c, 0.45), out = c;
        cairo_pattern_add_color_stop_rgb(p, 0, in.r, in.g, in.b);
        cairo_pattern_add_color_stop_rgb(p, 1, out.r, out.g, out.b);
        cairo_set_source(cr, p);
        cairo_fill(cr);
        cairo_pattern_destroy(p);
    }
    // dividers
    for (int i = 0; i < 8; ++i) {
        // These are the starting edges of the sectors. The lines wait until the eight wedges are
        // filled, since a wedge painted later would cover half of the line it borders.
        double a = -M_PI / 2 - i * M_PI / 4 - M_PI / 8;
        cairo_move_to(cr, cx, cy);
        cairo_line_to(cr, cx + r * std::cos(a), cy + r * std::sin(a));
    }
    Set(cr, Hex(0xFFF6E0));
    cairo_set_line_width(cr, 5);
    cairo_stroke(cr);
    // This ring is stroked over the outer ends of the dividers to finish them neatly, just as the
    // hub below covers the point where they meet.
    Ellipse(cr, cx, cy, r, r);
    Set(cr, Hex(0x8E5420));
    cairo_set_line_width(cr, 6);
    cairo_stroke(cr);
    // rim bulbs
    for (int i = 0; i < 24; ++i) {
        double a = i * M_PI * 2 / 24;
        // Bulbs sit in the middle of the gold band: at 512 pixels they span radii 231.5 to 242.5,
        // clear of the sector ring, which ends at 227, and of the band's edge at 245. Every 15
        // degrees gives 24, an even count, so the two colours alternate all the way round.
        Ellipse(cr, cx + (R - 13) * std::cos(a), cy + (R - 13) * std::sin(a), 5.5, 5.5);
        ShadeOutlined(cr, i % 2 ? Hex(0xFFFFFF) : Hex(0xFFE066), Hex(0x8E5420), 1.2, 0.3);
    }
    Ellipse(cr, cx, cy, r * 0.16, r * 0.16);
    Shade(cr, Hex(0xFFC928), 3, 0.5);
}

/// The needle that turns over the wheel: it points up from a small hub at the bottom,
/// whose centre sits on the wheel's centre (22/300 of the height above the bottom edge).
void WheelPointer(cairo_t* cr, double w, double h) {
    // At 96 x 335 the hub's centre is at y = 310.4 and its radius is 23, so it ends at about
    // 333.5, just inside the bottom edge. The 22/300 must match the pivot the screen turns the
    // needle around, or the needle would wobble.
    double cx = w / 2, hubY = h * (1 - 22.0 / 300), hub = w * 0.24;
    // The blade's base lies above the hub's centre and is wider than the hub there, so it shows as
    // two barbs beside the hub once the hub is painted over it.
    Polygon(cr, {cx - w * 0.3, hubY - hub * 0.4, cx, 6, cx + w * 0.3, hubY - hub * 0.4});
    Shade(cr, Hex(0xFF3B3B), 3, 0.5);
    Polygon(cr, {cx - w * 0.08, hubY - hub * 1.2, cx, 26, cx + w * 0.05, hubY - hub * 1.2});
    Flat(cr, {1, 1, 1, 0.45});
    Ellipse(cr, cx, hubY, hub, hub);
    Shade(cr, Hex(0xFFC928), 3, 0.5);
    Star(cr, cx, hubY, hub * 0.6, hub * 0.27, 5);
    Flat(cr, Hex(0xFF3B3B));
}

// ---------------------------------------------------------------------------------------
// [SECTION] Larger pictures
// ---------------------------------------------------------------------------------------

void Hand(cairo_t* cr, double w, double h) {
    // a white cartoon glove pointing up-left with its index finger
    cairo_save(cr);
    // The origin moves to the palm, and the -0.45 radian turn, about 26 degrees counter-clockwise,
    // tips the upright finger to the left. Only this origin follows w and h; the shapes are in
    // plain pixels made for 128 x 128, where the fingertip lands near (46, 27).
    cairo_translate(cr, w * 0.55, h * 0.62);
    cairo_rotate(cr, -0.45);
    Col glove = Hex(0xFFFFFF);
    Col line = Hex(0x3A2A4A);
    RoundRect(cr, -8, -58, 17, 48, 8.5); // index finger
    ShadeOutlined(cr, glove, line, 3, 0);
    // The palm goes over the lower end of the index finger, and the three shapes up to the next
    // paint call form one path.
    RoundRect(cr, -24, -20, 50, 44, 16); // palm
    RoundRect(cr, 9, -28, 14, 26, 7);
    RoundRect(cr, 20, -22, 13, 24, 6.5);
    ShadeOutlined(cr, glove, line, 3, 0);
    RoundRect(cr, -34, -10, 20, 14, 7); // thumb
    ShadeOutlined(cr, glove, line, 3, 0);
    RoundRect(cr, -22, 22, 46, 16, 6); // cuff
    ShadeOutlined(cr, Hex(0xFFC928), line, 3, 0.4);
    cairo_restore(cr);
}

void Rays(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2, R = w / 2;
    // Sixteen wedges, one every 22.5 degrees and about 10 degrees wide, are gathered in one path
    // and filled once with the gradient below. The radius is half the width, so a square canvas is
    // expected.
    for (int i = 0; i < 16; ++i) {
        double a = i * M_PI * 2 / 16;
        cairo_move_to(cr, cx, cy);
        cairo_arc(cr, cx, cy, R, a - 0.09, a + 0.09);
        cairo_close_path(cr);
    }
    cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, 0, cx, cy, R);
    cairo_pattern_add_color_stop_rgba(p, 0, 1, 1, 0.9, 0.95);
    cairo_pattern_add_color_stop_rgba(p, 0.6, 1, 0.95, 0.7, 0.45);
    // Alpha falls to zero exactly at R, so the rays fade out and their arc ends leave no visible
    // edge.
    cairo_pattern_add_color_stop_rgba(p, 1, 1, 0.95, 0.7, 0);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    Glow(cr, cx, cy, R * 0.5, {1, 1, 0.9, 0.7});
}

// Laid out for 512 pixels and scaled by s. Painting order matters: rays, wings, gold shield, blue
// field, dragon head, star.
void Logo(cairo_t* cr, double w, double h) {
    double cx = w / 2, cy = h / 2;
    double s = w / 512;
    Rays(cr, w, h);
    // wings behind the shield
    for (int side = -1; side <= 1; side += 2) {
        cairo_save(cr);
        cairo_translate(cr, cx, cy);
        // The negative x scale for side = -1 mirrors the wing, so one outline serves both. The
        // matrix already contains s, which is why these coordinates and the shading width are not
        // multiplied by it, unlike those of the shield. Its inner edge at x = 60 is hidden behind
        // the shield, which is 130 wide on each side at the top.
        cairo_scale(cr, side * s, s);
        cairo_move_to(cr, 60, -40);
        cairo_curve_to(cr, 120, -150, 200, -170, 240, -140);
        cairo_curve_to(cr, 210, -110, 220, -80, 200, -60);
        cairo_curve_to(cr, 190, -40, 200, -20, 180, 0);
        cairo_curve_to(cr, 160, 10, 160, 30, 130, 40);
        cairo_curve_to(cr, 110, 20, 90, 40, 60, 40);
        cairo_close_path(cr);
        Shade(cr, Hex(0xD7263D), 6, 0.35);
        cairo_restore(cr);
    }
    // shield
    cairo_move_to(cr, cx - 130 * s, cy - 150 * s);
    cairo_line_to(cr, cx + 130 * s, cy - 150 * s);
    cairo_curve_to(cr, cx + 140 * s, cy + 20 * s, cx + 90 * s, cy + 130 * s, cx, cy + 190 * s);
    cairo_curve_to(cr, cx - 90 * s, cy + 130 * s, cx - 140 * s, cy + 20 * s, cx - 130 * s, cy - 150 * s);
    cairo_close_path(cr);
    Shade(cr, Hex(0xFFC928), 8 * s, 0.5);
    // The same outline as the gold shield, drawn smaller: 22 units in at the sides, 20 at the top
    // and 28 at the tip. What stays uncovered is the golden rim.
    cairo_move_to(cr, cx - 108 * s, cy - 130 * s);
    cairo_line_to(cr, cx + 108 * s, cy - 130 * s);
    cairo_curve_to(cr, cx + 116 * s, cy + 14 * s, cx + 74 * s, cy + 110 * s, cx, cy + 162 * s);
    cairo_curve_to(cr, cx - 74 * s, cy + 110 * s, cx - 116 * s, cy + 14 * s, cx - 108 * s, cy - 130 * s);
    cairo_close_path(cr);
    Shade(cr, Hex(0x3D7BFF), 0, 0.4);
    DragonHead(cr, cx - 10 * s, cy + 10 * s, 2.6 * s, Hex(0x7ED957));
    Star(cr, cx, cy - 180 * s, 30 * s, 13 * s, 5);
    Shade(cr, Hex(0xFFE066), 4 * s, 0.5);
}

void LoadingBg(cairo_t* cr, double w, double h) {
    double k = w / 540; // drawn for 540 wide, at any size
    cairo_pattern_t* p = cairo_pattern_create_linear(0, 0, 0, h);
    cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.62, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 0.55, 0.62, 0.86, 1.0);
    cairo_pattern_add_color_stop_rgb(p, 1, 1.0, 0.9, 0.7);
    cairo_set_source(cr, p);
    cairo_paint(cr);
    cairo_pattern_destroy(p);
    Glow(cr, w * 0.5, h * 0.36, w * 0.75, {1, 1, 0.85, 0.5});
    // clouds
    for (int i = 0; i < 7; ++i) {
        // Stepping by 0.37 and keeping the fraction scatters the clouds without random numbers, so
        // each run gives the same picture: 0, 0.37, 0.74, 0.11 and so on across the width. They
        // descend from 8% to 50% of the height.
        double x = std::fmod(i * 0.37, 1.0) * w, y = h * (0.08 + 0.07 * i);
        for (int c = 0; c < 4; ++c)
            Ellipse(cr, x + (c * 34 - 50) * k, y - (c % 2) * 14 * k, 44 * k, 30 * k);
        // The four puffs of a cloud are filled as one path, so the 0.85 alpha does not add up
        // where they overlap.
        Flat(cr, {1, 1, 1, 0.85});
    }
    // rolling hills
    for (int layer = 0; layer < 3; ++layer) {
        // Layers go from back to front, each 9% of the height lower and darker than the one
        // before, so a nearer hill covers the foot of the farther one.
        double base = h * (0.7 + layer * 0.09);
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, 0, base);
        for (int i = 0; i <= 6; ++i) {
            double x = w * i / 6.0;
            // Each curve ends at x, 0, 20 or 40 scaled pixels above base in a cycle of three,
            // while the first control point alternates between 60 and 20. Adding layer shifts both
            // cycles, so the crests of different layers do not line up. The curve for i = 0 stays
            // at or left of the canvas edge and just sets the starting height.
            cairo_curve_to(cr, x - w / 12, base - (60 - (i + layer) % 2 * 40) * k, x - w / 24, base - 40 * k,
                           x, base - 20 * k * ((i + layer) % 3));
        }
        cairo_line_to(cr, w, h);
        cairo_close_path(cr);
        Col c = layer == 0 ? Hex(0x8ED16B) : layer == 1 ? Hex(0x6DBE4E) : Hex(0x4FA83A);
        Shade(cr, c, 0, 0.2);
    }
}

} // namespace

// Returns true only if both atlases were written. Image names are what the game looks pictures up
// by, and sizes, margins and drawing code belong together: the margins have to cover the corners a
// callback draws.
bool WriteUi(const std::string& dir) {
    AtlasWriter game("Game", 100);
    // health bar fills and the battle sprites the game names
    game.Add(Img("GA_Bloodred_001", 64, 24,
                 [](cairo_t* cr, double w, double h) { Bar(cr, w, h, Hex(0xF0413B)); }, {11, 11, 11, 11}));
    game.Add(Img("GA_Bloodgreen_001", 64, 24,
                 [](cairo_t* cr, double w, double h) { Bar(cr, w, h, Hex(0x4CD05A)); }, {11, 11, 11, 11}));
    // The arrow prefab is tall and thin: the arrow flies towards the top of the image.
    game.Add(Img("GA_Arrow_001", 40, 128, [](cairo_t* cr, double w, double h) {
        double cx = w / 2;
        // The shaft runs from y = 20 to 118. The head, painted next, covers its upper end down to
        // y = 28, and the two feathers mirror each other through side.
        RoundRect(cr, cx - 3, 20, 6, h - 30, 3);
        Shade(cr, Hex(0xC8925A), 2, 0.4);
        Polygon(cr, {cx, 2, cx - 13, 28, cx + 13, 28});
        Shade(cr, Hex(0xDDE4EE), 2, 0.6);
        for (int side = -1; side <= 1; side += 2) {
            Polygon(cr, {cx, h - 34, cx + side * 15, h - 14, cx + side * 15, h - 2, cx, h - 18});
            Shade(cr, Hex(0xFF5D5D), 1.6, 0.5);
        }
    }));
    game.Add(Img("GA_Coin_001", 96, 96,
                 [](cairo_t* cr, double w, double h) { Coin(cr, w / 2, h / 2, w / 2 - 5); }));

    game.Add(Img("UI_Panel", 192, 192, [](cairo_t* cr, double w, double h) { Panel(cr, w, h); },
                 {56, 56, 56, 56}));
    game.Add(Img("UI_PanelInner", 96, 96, [](cairo_t* cr, double w, double h) { PanelInner(cr, w, h); },
                 {26, 26, 26, 26}));
    game.Add(Img("UI_Dim", 16, 16, [](cairo_t* cr, double, double) {
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
    }));
    game.Add(Img("UI_White", 16, 16, [](cairo_t* cr, double, double) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
    }));
    // The second and fourth margins are swapped between the two bars, 48 and 40 here against 40
    // and 48 below, as their rounded corners are on opposite sides.
    game.Add(Img("UI_TopBar", 192, 128, [](cairo_t* cr, double w, double h) { Bar9(cr, w, h, true); },
                 {48, 48, 48, 40}));
    game.Add(Img("UI_BottomBar", 192, 128, [](cairo_t* cr, double w, double h) { Bar9(cr, w, h, false); },
                 {48, 40, 48, 48}));
    const std::pair<const char*, uint32_t> buttons[] = {{"UI_BtnGreen", 0x4CD05A}, {"UI_BtnOrange", 0xFF9A2E},
                                                        {"UI_BtnBlue", 0x3DA5FF},  {"UI_BtnRed", 0xF0413B},
                                                        {"UI_BtnGray", 0xA3A9B5},  {"UI_BtnYellow", 0xFFCF2E},
                                                        {"UI_BtnPurple", 0xA55CFF}};
    for (auto [name, rgb] : buttons) {
        Col c = Hex(rgb);
        // The colour is copied into the callback. The margins leave a stretchable middle of 72 x 8
        // pixels, and the 34 pixel corners and the lip stay inside the fixed slices.
        game.Add(Img(name, 160, 96, [c](cairo_t* cr, double w, double h) { ButtonFace(cr, w, h, c, 34); },
                     {44, 46, 44, 42}));
    }
    game.Add(Img("UI_BtnClose", 96, 96, [](cairo_t* cr, double w, double h) {
        Ellipse(cr, w / 2, h / 2, w / 2 - 4, h / 2 - 4);
        ShadeOutlined(cr, Hex(0xF0413B), Hex(0x6B1010), 4, 0.45);
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        double d = w * 0.18;
        cairo_move_to(cr, w / 2 - d, h / 2 - d);
        cairo_line_to(cr, w / 2 + d, h / 2 + d);
        cairo_move_to(cr, w / 2 + d, h / 2 - d);
        cairo_line_to(cr, w / 2 - d, h / 2 + d);
        StrokeEdged(cr, Hex(0xFFFFFF), 10, Hex(0x6B1010), 17);
        Highlight(cr, w * 0.34, h * 0.26, w * 0.12, h * 0.07, 0.5);
    }));

    // The second coin is painted over the first and is slightly larger, so it appears to lie in
    // front.
    Icon(game, "UI_IconGold", [](cairo_t* cr, double w, double h) {
        Coin(cr, w * 0.38, h * 0.6, w * 0.28);
        Coin(cr, w * 0.62, h * 0.42, w * 0.3);
    });
    Icon(game, "UI_IconAd", [](cairo_t* cr, double w, double h) {
        RoundRect(cr, 10, 22, w - 20, h - 40, 16);
        Shade(cr, Hex(0x3DA5FF), 4, 0.4);
        Polygon(cr, {w * 0.42, h * 0.34, w * 0.66, h * 0.47, w * 0.42, h * 0.6});
        ShadeOutlined(cr, Hex(0xFFFFFF), Hex(0x1E4A8A), 2.4, 0);
        Star(cr, w - 20, 24, 12, 5, 5);
        Shade(cr, Hex(0xFFE066), 2, 0.5);
    });
    Icon(game, "UI_IconSettings",
         [](cairo_t* cr, double w, double h) { Gear(cr, w / 2, h / 2, w * 0.42, Hex(0x9AA6B8)); });
    Icon(game, "UI_IconScene", [](cairo_t* cr, double w, double h) {
        RoundRect(cr, 8, 14, w - 16, h - 28, 12);
        Shade(cr, Hex(0x8E5420), 3);
        RoundRect(cr, 16, 22, w - 32, h - 44, 6);
        Shade(cr, Hex(0x7FD6FF), 0, 0.5);
        Polygon(cr, {16, h - 22, 44, 44, 62, 64, 76, 50, w - 16, h - 22});
        Shade(cr, Hex(0x4CD05A), 2, 0.3);
        Ellipse(cr, w - 34, 36, 7, 7);
        Flat(cr, Hex(0xFFE066));
    });
    Icon(game, "UI_IconCard", [](cairo_t* cr, double w, double h) {
        cairo_save(cr);
        // Each card is drawn centred on the origin, so it turns around its own middle. The save
        // and restore pair keeps the first card's tilt from adding to the second one's.
        cairo_translate(cr, w / 2, h / 2);
        cairo_rotate(cr, -0.2);
        RoundRect(cr, -30, -40, 60, 80, 10);
        Shade(cr, Hex(0xA55CFF), 3.5);
        cairo_restore(cr);
        cairo_save(cr);
        cairo_translate(cr, w / 2 + 6, h / 2 + 2);
        cairo_rotate(cr, 0.12);
        RoundRect(cr, -30, -40, 60, 80, 10);
        Shade(cr, Hex(0xFFF6E2), 3.5, 0.1);
        // Drawn before the restore, so the head tilts together with the front card. At 0.55 it is
        // about 45 pixels wide on a card of 60.
        DragonHead(cr, -4, 4, 0.55, Hex(0x7ED957));
        cairo_restore(cr);
    });
    Icon(game, "UI_IconMatch", [](cairo_t* cr, double w, double h) {
        Sword(cr, w / 2, h / 2, 96, -0.75);
        Sword(cr, w / 2, h / 2, 96, 0.75);
    });
    Icon(game, "UI_IconSound", [](cairo_t* cr, double w, double h) { Speaker(cr, w, h, Hex(0x3DA5FF)); });
    Icon(game, "UI_IconMusic", [](cairo_t* cr, double w, double h) {
        Col c = Hex(0xA55CFF);
        Polygon(cr, {40, 30, 88, 18, 88, 30, 40, 42});
        Shade(cr, c, 3, 0.4);
        RoundRect(cr, 36, 30, 8, 52, 3);
        RoundRect(cr, 84, 18, 8, 54, 3);
        Shade(cr, c, 3, 0.4);
        Ellipse(cr, 32, 82, 14, 11);
        Ellipse(cr, 80, 72, 14, 11);
        Shade(cr, c, 3, 0.4);
    });
    Icon(game, "UI_IconVibrate", [](cairo_t* cr, double w, double h) {
        RoundRect(cr, 36, 14, 40, 84, 9);
        Shade(cr, Hex(0x4A4F63), 3.2, 0.4);
        RoundRect(cr, 41, 24, 30, 60, 4);
        Flat(cr, Hex(0x7FD6FF));
        cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
        for (int side = -1; side <= 1; side += 2)
            for (int i = 0; i < 2; ++i) {
                // The zigzags stand 30 and 40 pixels from the middle on each side, at x = 26 and
                // 16 on the left and 86 and 96 on the right, clear of the phone body between 36
                // and 76. All four collect in one path, which is stroked once after the loops.
                double x = w / 2 + side * (30 + i * 10);
                cairo_move_to(cr, x, 40);
                cairo_line_to(cr, x - side * 4, 50);
                cairo_line_to(cr, x, 60);
                cairo_line_to(cr, x - side * 4, 70);
            }
        Set(cr, Hex(0xFF9A2E));
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    });
    Icon(game, "UI_IconLock", [](cairo_t* cr, double w, double h) { Lock(cr, w, h, Hex(0xFFC928)); });
    Icon(game, "UI_IconDragon",
         [](cairo_t* cr, double w, double h) { DragonHead(cr, w * 0.42, h * 0.58, 0.95, Hex(0x7ED957)); });
    Icon(game, "UI_IconWarrior", [](cairo_t* cr, double w, double h) {
        // a helmeted archer's head with a bow behind
        cairo_move_to(cr, 80, 12);
        cairo_curve_to(cr, 112, 36, 112, 76, 80, 100);
        StrokeEdged(cr, Hex(0xB5763A), 6, Hex(0x5A3210), 11);
        cairo_move_to(cr, 80, 12);
        cairo_line_to(cr, 80, 100);
        Set(cr, Hex(0xFFFFFF));
        cairo_set_line_width(cr, 2);
        cairo_stroke(cr);
        // The face covers part of the bow and string, so it has to come after them; the cap then
        // covers the top of the face, and the eyes go on last.
        Ellipse(cr, 50, 60, 32, 31);
        Shade(cr, Hex(0xFFD7B5), 3.4);
        cairo_move_to(cr, 16, 58);
        cairo_curve_to(cr, 14, 18, 86, 18, 84, 56);
        cairo_line_to(cr, 16, 58);
        Shade(cr, Hex(0x5DBB63), 3.4);
        Ellipse(cr, 56, 66, 5, 6);
        Ellipse(cr, 72, 66, 4.4, 5.4);
        Flat(cr, Hex(0x2B1D2E));
    });
    Icon(game, "UI_IconSword", [](cairo_t* cr, double w, double h) { Sword(cr, w / 2, h / 2, 100, 0.78); });
    Icon(game, "UI_IconHeart",
         [](cairo_t* cr, double w, double h) { Heart(cr, w / 2, h * 0.52, w * 0.42, Hex(0xFF4D6D)); });
    Icon(game, "UI_IconStar", [](cairo_t* cr, double w, double h) {
        Star(cr, w / 2, h * 0.54, w * 0.46, w * 0.21, 5);
        Shade(cr, Hex(0xFFC928), 4, 0.5);
        Highlight(cr, w * 0.42, h * 0.4, 6, 4, 0.6);
    });
    Icon(game, "UI_IconPrivacy", [](cairo_t* cr, double w, double h) {
        cairo_move_to(cr, w / 2, 8);
        cairo_curve_to(cr, w / 2 + 20, 18, w - 18, 18, w - 14, 22);
        cairo_curve_to(cr, w - 12, 60, w - 30, 90, w / 2, h - 6);
        cairo_curve_to(cr, 30, 90, 12, 60, 14, 22);
        cairo_curve_to(cr, 18, 18, w / 2 - 20, 18, w / 2, 8);
        cairo_close_path(cr);
        Shade(cr, Hex(0x3DA5FF), 4, 0.4);
        cairo_save(cr);
        cairo_translate(cr, 14, 14);
        // The tick is drawn at its natural size of 112 and shrunk by the matrix, stroke width
        // included. The offset of 14 is half of what the 0.75 scale frees, (112 - 84) / 2, so it
        // stays centred on the shield.
        cairo_scale(cr, 0.75, 0.75);
        Check(cr, 112, 112, Hex(0xFFFFFF));
        cairo_restore(cr);
    });
    Icon(game, "UI_IconCheck", [](cairo_t* cr, double w, double h) { Check(cr, w, h, Hex(0x4CD05A)); });

    // Trough and fills share size and margins, so they stretch alike. The margins leave 60 x 2
    // pixels in the middle, and the round ends keep their shape.
    game.Add(
        Img("UI_BarBg", 96, 36, [](cairo_t* cr, double w, double h) { BarBg(cr, w, h); }, {18, 17, 18, 17}));
    game.Add(Img("UI_BarGreen", 96, 36, [](cairo_t* cr, double w, double h) { Bar(cr, w, h, Hex(0x4CD05A)); },
                 {18, 17, 18, 17}));
    game.Add(Img("UI_BarRed", 96, 36, [](cairo_t* cr, double w, double h) { Bar(cr, w, h, Hex(0xF0413B)); },
                 {18, 17, 18, 17}));
    game.Add(Img("UI_BarYellow", 96, 36,
                 [](cairo_t* cr, double w, double h) { Bar(cr, w, h, Hex(0xFFCF2E)); }, {18, 17, 18, 17}));
    game.Add(Img("UI_Wheel", 512, 512, Wheel));
    // the result screen shows the needle 86 x 300 over a 640 wheel
    game.Add(Img("UI_WheelPointer", 96, 335, WheelPointer));
    game.Add(Img("UI_Hand", 128, 128, Hand));
    // Builds a callback for either state. The inner lambda takes locked by value, because the
    // parameter is gone by the time the picture is drawn. Both states share their geometry, so
    // swapping one for the other shifts nothing.
    auto card = [](bool locked) {
        return [locked](cairo_t* cr, double w, double h) {
            Col frame = locked ? Hex(0x8A8F9C) : Hex(0xFFB81C);
            RoundRect(cr, 3, 3, w - 6, h - 6, 22);
            Flat(cr, OutlineOf(frame));
            RoundRect(cr, 7, 7, w - 14, h - 14, 18);
            ShadeOutlined(cr, frame, frame, 0, 0.4);
            RoundRect(cr, 16, 16, w - 32, h - 32, 12);
            cairo_pattern_t* p = cairo_pattern_create_linear(0, 16, 0, h - 16);
            if (locked) {
                cairo_pattern_add_color_stop_rgb(p, 0, 0.45, 0.47, 0.53);
                cairo_pattern_add_color_stop_rgb(p, 1, 0.3, 0.31, 0.36);
            } else {
                cairo_pattern_add_color_stop_rgb(p, 0, 0.55, 0.8, 1.0);
                cairo_pattern_add_color_stop_rgb(p, 1, 0.35, 0.55, 0.95);
            }
            cairo_set_source(cr, p);
            cairo_fill(cr);
            cairo_pattern_destroy(p);
        };
    };
    game.Add(Img("UI_CardFrame", 160, 200, card(false), {40, 40, 40, 40}));
    game.Add(Img("UI_CardFrameLocked", 160, 200, card(true), {40, 40, 40, 40}));
    game.Add(Img("UI_Toast", 128, 64,
                 [](cairo_t* cr, double w, double h) {
                     // The 28 pixel corners end 29 pixels in, just within the margins of 30. That
                     // leaves only 4 rows to stretch in height, and at less than 60 pixels tall
                     // the corner slices would no longer fit.
                     RoundRect(cr, 1, 1, w - 2, h - 2, 28);
                     Flat(cr, {0.12, 0.08, 0.16, 0.82});
                     RoundRect(cr, 4, 4, w - 8, h - 8, 25);
                     Set(cr, {1, 1, 1, 0.25});
                     cairo_set_line_width(cr, 2);
                     cairo_stroke(cr);
                 },
                 {30, 30, 30, 30}));
    game.Add(Img("UI_Badge", 64, 64, [](cairo_t* cr, double w, double h) {
        Ellipse(cr, w / 2, h / 2, w / 2 - 3, h / 2 - 3);
        ShadeOutlined(cr, Hex(0xFF3B3B), Hex(0xFFFFFF), 3, 0.4);
    }));
    game.Add(Img("UI_Rays", 512, 512, Rays));
    game.Add(Img("UI_Circle", 128, 128, [](cairo_t* cr, double w, double h) {
        Ellipse(cr, w / 2, h / 2, w / 2 - 1, h / 2 - 1);
        Flat(cr, Hex(0xFFFFFF));
    }));
    game.Add(Img("UI_Logo", 512, 512, Logo));
    // Kept small: SDL 2.26's software renderer (headless screenshots) crashes on full-screen quads
    // from much taller source regions. The picture is soft, so it scales up well.
    game.Add(Img("UI_LoadingBg", 360, 780, LoadingBg));

    // particle images: white so that the particle colour tints them
    game.Add(Img("FX_Spark", 64, 64, [](cairo_t* cr, double w, double h) {
        Glow(cr, w / 2, h / 2, w * 0.3, {1, 1, 1, 0.8});
        Star(cr, w / 2, h / 2, w * 0.48, w * 0.07, 4);
        Flat(cr, {1, 1, 1, 1});
    }));
    game.Add(Img("FX_Burst", 128, 128, [](cairo_t* cr, double w, double h) {
        double cx = w / 2, cy = h / 2;
        Glow(cr, cx, cy, w * 0.5, {1, 1, 1, 0.5});
        for (int i = 0; i < 12; ++i) {
            double a = i * M_PI / 6;
            // Long and short spikes alternate, about 61 and 46 pixels at this size. Their bases
            // start at 20, inside the ring drawn afterwards at 38, so the ring crosses them.
            double r0 = w * 0.16, r1 = w * (i % 2 ? 0.36 : 0.48);
            Polygon(cr, {cx + r0 * std::cos(a - 0.12), cy + r0 * std::sin(a - 0.12), cx + r1 * std::cos(a),
                         cy + r1 * std::sin(a), cx + r0 * std::cos(a + 0.12), cy + r0 * std::sin(a + 0.12)});
            Flat(cr, {1, 1, 1, 0.95});
        }
        Ellipse(cr, cx, cy, w * 0.3, w * 0.3);
        Set(cr, {1, 1, 1, 0.9});
        cairo_set_line_width(cr, 5);
        cairo_stroke(cr);
    }));
    game.Add(Img("FX_Star", 64, 64, [](cairo_t* cr, double w, double h) {
        Star(cr, w / 2, h * 0.53, w * 0.46, w * 0.2, 5);
        // The outline is a neutral light grey, so a tint gives it a darker shade of the particle's
        // own colour.
        ShadeOutlined(cr, {1, 1, 1, 1}, {0.85, 0.85, 0.85, 1}, 1.5, 0);
    }));
    game.Add(Img("FX_Glow", 64, 64, [](cairo_t* cr, double w, double h) {
        Glow(cr, w / 2, h / 2, w / 2, {1, 1, 1, 1});
    }));
    bool ok = game.Write(dir, "Atlas/");

    AtlasWriter setting("Setting", 100);
    auto toggle = [](bool on) {
        return [on](cairo_t* cr, double w, double h) {
            Col c = on ? Hex(0x4CD05A) : Hex(0xA3A9B5);
            RoundRect(cr, 3, 3, w - 6, h - 6, (h - 6) / 2);
            ShadeOutlined(cr, Darken(c, 0.1), OutlineOf(c), 3, 0.1);
            RoundRect(cr, 8, 8, w - 16, (h - 16) * 0.45, (h - 16) / 4);
            Flat(cr, {0, 0, 0, 0.12});
            // The knob's centre lies half a height from the end it rests at: x = 120 when on and
            // 40 when off for 160 x 80. With a radius of 32 it keeps 8 pixels from that end and
            // from the top and bottom.
            double kx = on ? w - h / 2 : h / 2;
            Ellipse(cr, kx, h / 2, h / 2 - 8, h / 2 - 8);
            ShadeOutlined(cr, Hex(0xFFFFFF), OutlineOf(c), 2.5, 0);
            Highlight(cr, kx - 6, h / 2 - 8, 8, 5, 0.6);
        };
    };
    setting.Add(Img("SE_On_001", 160, 80, toggle(true)));
    setting.Add(Img("SE_Off_001", 160, 80, toggle(false)));
    auto star = [](bool lit) {
        return [lit](cairo_t* cr, double w, double h) {
            Star(cr, w / 2, h * 0.54, w * 0.46, w * 0.21, 5);
            Shade(cr, lit ? Hex(0xFFC928) : Hex(0x8A8F9C), 4, 0.5);
            if (lit) Highlight(cr, w * 0.42, h * 0.4, 7, 4, 0.6);
        };
    };
    // The rating prompt lights a chosen star with 001b; 001a is the unchosen one.
    setting.Add(Img("RA_Star_001a", 96, 96, star(false)));
    setting.Add(Img("RA_Star_001b", 96, 96, star(true)));
    // Write stands before ok in the condition, so the second atlas is written even when the first
    // one failed, and the earlier failure still reaches the caller.
    ok = setting.Write(dir, "Atlas/") && ok;
    return ok;
}

} // namespace art
