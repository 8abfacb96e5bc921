/*
 * Draws the game's figures with cairo, one animation frame at a time, and reads from a table which
 * figures there are. UnitSpecs turns the rows into specs; DrawUnit turns a spec, a state and a
 * frame number into a Pose, puts the origin at the feet and hands over to the dragon, archer or
 * foe drawer. The drawers read the Pose without changing it, so one set of numbers animates very
 * different bodies. Figures face right, y grows downwards, and parts are painted back to front, so
 * the order of the calls decides what covers what.
 */
#include "Units.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "Paint.h"
#include "Table.h"

namespace art {

namespace {

// ---------------------------------------------------------------------------------------
// [SECTION] Poses: what each animator state does to the figure, frame by frame
// ---------------------------------------------------------------------------------------

struct Pose {
    // Measured in the figure's own units, of which DrawUnit fits 110 across the frame. A negative
    // y lifts the figure, and DrawUnit also shrinks the ground shadow by it.
    double x = 0, y = 0; // whole figure offset (lunge, jump)
    double rot = 0;      // whole figure rotation about (0, -pivotY) (fall)
    double pivotY = 0;
    double fold = 0;     // wings folded away, 0..1 (a fallen unit)
    // Negative is up. Legged figures apply it to the body while the feet keep near the ground, so
    // the body seems to breathe or bounce; the floating ones use it as part of their hover height.
    double bob = 0;      // body offset above the legs
    double squash = 1;   // vertical scale about the feet
    double lean = 0;     // body tilt, radians, forward positive
    // Zero is a real phase, that of the first run frame, so the drawers test for leg >= 0 and the
    // standing value has to be negative rather than 0.
    double leg = -1;     // run cycle 0..1, negative when standing
    double wing = 0.5;   // 0 down .. 1 up
    double mouth = 0;    // 0 shut .. 1 wide
    double arm = 0;      // 0 at rest .. 1 raised in cheer
    // Zero is not the same as negative: on the loosed frame draw is 0, which still gives the
    // string a pull of 4 and keeps the rear hand at the bow, while a negative value leaves the
    // string straight and the hand at the side.
    double draw = -1;    // bow draw 0..1; negative: no arrow nocked
    bool loosed = false; // the arrow just left
    double swing = 0;    // melee weapon swing 0 (raised) .. 1 (struck)
    int eyes = 0;        // 0 open, 1 happy, 2 knocked out, 3 fierce
    double alpha = 1;
    double fx = 0; // strength of the attack effect
};

/// How a body falls: upright figures topple backwards, dragons flop forward onto the
/// belly, low beasts collapse where they stand, floating ones sink and fade.
enum class Fall { Back, Forward, Collapse, Sink };

// Starts from the defaults above and sets just the fields that the state moves, so an untouched
// field keeps its resting value. k must be 0 to 3, because it indexes tables of four entries.
// `archer` matters in Attack alone and `fall` in Die alone.
Pose PoseFor(State s, int k, bool archer, Fall fall) {
    Pose p;
    // Dividing by the number of frames, not by one less, stops the last frame one step short of a
    // full turn. The first frame then follows it smoothly and no position is shown twice in the
    // loop.
    double t = k / double(kFramesPerState);
    switch (s) {
    case State::Idle:
        // With four frames the body rises by 0, 1.6, 3.2 and 1.6 units while squash goes 1.025, 1,
        // 0.975, 1. Cosine drives both, so the loop starts and ends at rest; the wings use sine
        // and lag a quarter turn behind.
        p.bob = -1.6 * (1 - std::cos(2 * M_PI * t));
        p.squash = 1 + 0.025 * std::cos(2 * M_PI * t);
        p.wing = 0.45 + 0.25 * std::sin(2 * M_PI * t);
        break;
    case State::Run:
        p.leg = t;
        // Odd frames are the airborne ones: the body is 3.5 up and the wings change over.
        // DrawSlime reads the sign of bob to choose between its tall and its flat shape, so the
        // alternation matters beyond the offset itself.
        p.bob = (k % 2 == 1) ? -3.5 : 0;
        p.lean = 0.1;
        p.wing = (k % 2 == 1) ? 0.85 : 0.25;
        break;
    case State::Attack:
        if (archer) {
            // Three frames pull the string further back and the fourth lets go. With draw at 0 and
            // loosed set on that last frame, the arrow disappears, the streaks show and the figure
            // recoils by 2 units.
            static const double draw[] = {0.3, 0.7, 1.0, 0.0};
            p.draw = draw[k];
            p.loosed = k == 3;
            p.fx = k == 3 ? 1 : 0;
            p.x = k == 3 ? -2 : 0;
            p.eyes = 3;
        } else {
            // Wind-up, deeper wind-up, blow, recovery. The third entry is the blow in each of
            // these tables: the figure lunges 9 units forward from 6 units behind, the weapon is
            // fully swung and the effect is at full strength. The entries have to stay aligned, or
            // effect and weapon would part.
            static const double x[] = {-2, -6, 9, 4}, lean[] = {-0.06, -0.14, 0.16, 0.06},
                                mouth[] = {0.3, 0.5, 1, 0.4}, swing[] = {0.15, 0, 1, 0.75},
                                fx[] = {0, 0, 1, 0.45}, wing[] = {0.6, 0.95, 0.15, 0.4};
            p.x = x[k];
            p.lean = lean[k];
            p.mouth = mouth[k];
            p.swing = swing[k];
            p.fx = fx[k];
            p.wing = wing[k];
            p.eyes = 3;
        }
        break;
    case State::Die: {
        static const double alpha[] = {1, 1, 0.92, 0.8};
        // Runs 0.25, 0.5, 0.75, 1, so the first frame already shows some of the fall and the last
        // one is the final resting pose. Where f is squared the motion starts slowly and speeds up
        // as a falling body does.
        double f = (k + 1) / 4.0;
        p.alpha = alpha[k];
        p.eyes = k >= 1 ? 2 : 3;
        p.wing = 0.1;
        p.fold = f;
        p.mouth = 0.3;
        switch (fall) {
        // A negative angle turns the head to the left, that is backwards. The angle goes -0.09,
        // -0.38, -0.84, -1.5, so the figure ends almost flat, while x moves up to 14 units forward
        // to make up for the body now lying behind its feet.
        case Fall::Back:
            p.pivotY = 20;
            p.rot = -1.5 * f * f;
            p.x = 14 * f * f;
            p.y = -2 * f;
            break;
        // The opposite turn, ending at 1.3 radians. The figure shifts back by up to 10 units,
        // which offsets the body pitching forward, and is lifted by up to 15 as it turns about a
        // point 22 above the feet.
        case Fall::Forward:
            p.pivotY = 22;
            p.rot = 1.3 * f * f;
            p.x = -10 * f;
            p.y = -15 * f * f;
            break;
        // With the pivot at the feet and at most 0.18 radians of tilt, the squash does most of the
        // work: 1 falls to 0.65 of the height on the last frame.
        case Fall::Collapse:
            p.pivotY = 0;
            p.rot = 0.18 * f;
            p.squash = 1 - 0.35 * f;
            p.x = 3 * f;
            break;
        // No rotation here. The alpha set above is replaced by a steadier fade, from 0.91 on the
        // first frame to 0.65 on the last. This is also the one case in which bob is positive,
        // which DrawGhost and DrawElemental use to recognise the descent.
        case Fall::Sink:
            p.squash = 1 - 0.25 * f;
            p.y = 0;
            p.bob = 14 * f; // floating units drift down to the ground
            p.alpha = 1 - 0.35 * f;
            break;
        }
        break;
    }
    case State::Victory: {
        // Crouch, leap, peak, landing. The arm value passes 0.5 from the second frame on, and that
        // is the limit at which DrawArcher and DrawBrute switch to their raised arms, so the
        // crouch still shows the ordinary arm pose.
        static const double y[] = {0, -10, -13, -5}, sq[] = {0.9, 1.06, 1.0, 1.03}, arm[] = {0.3, 1, 1, 0.8},
                            wing[] = {0.2, 1, 0.8, 0.5};
        p.y = y[k];
        p.squash = sq[k];
        p.arm = arm[k];
        p.eyes = 1;
        p.wing = wing[k];
        p.mouth = 0.55;
        break;
    }
    }
    return p;
}

// ---------------------------------------------------------------------------------------
// [SECTION] Shared features
// ---------------------------------------------------------------------------------------

const Col kInk = Hex(0x2B1D2E);
const Col kWhite = Hex(0xFFFFFF);
const Col kBlush = Hex(0xFF7FA0, 0.45);

double Rad(double deg) {
    return deg * M_PI / 180;
}

/// One cartoon eye; `glow` alpha > 0 draws a glowing iris instead of the black pupil.
void Eye(cairo_t* cr, double x, double y, double r, int mode, Col glow = {0, 0, 0, 0}, double look = 0.35) {
    // The arc, the cross and the brow below are open strokes that rely on this cap for their soft
    // ends, so it is set before the modes branch. Modes 1 and 2 return early and so get neither
    // eyeball nor brow.
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    if (mode == 1) { // happy arc
        // cairo_arc joins its start to the current point with a straight line if there is one, so
        // the path is emptied first. With y pointing down, the angles 1.15 pi to 1.85 pi run over
        // the top of the circle and give an arched, smiling eye.
        cairo_new_path(cr);
        cairo_arc(cr, x, y + r * 0.35, r * 0.8, M_PI * 1.15, M_PI * 1.85);
        Set(cr, kInk);
        cairo_set_line_width(cr, r * 0.45);
        cairo_stroke(cr);
        return;
    }
    if (mode == 2) { // knocked out: a cross
        Set(cr, kInk);
        cairo_set_line_width(cr, r * 0.42);
        double d = r * 0.65;
        cairo_move_to(cr, x - d, y - d);
        cairo_line_to(cr, x + d, y + d);
        cairo_move_to(cr, x + d, y - d);
        cairo_line_to(cr, x - d, y + d);
        cairo_stroke(cr);
        return;
    }
    // The alpha of `glow` serves as the switch, which is why the default colour is fully
    // transparent. The glowing form has no pupil and ignores `look`.
    if (glow.a > 0) {
        Glow(cr, x, y, r * 2.2, WithAlpha(glow, 0.55));
        Ellipse(cr, x, y, r * 0.95, r * 0.8);
        ShadeOutlined(cr, Lighten(glow, 0.4), kInk, r * 0.18, 0.5);
        Highlight(cr, x + r * 0.25, y - r * 0.25, r * 0.3, r * 0.25, 0.9);
    } else {
        Ellipse(cr, x, y, r * 0.9, r);
        ShadeOutlined(cr, kWhite, kInk, r * 0.16, 0.0);
        // `look` moves the pupil towards the front by that share of the radius. At r = 6.6 and
        // 0.35 the pupil sits 2.3 units right of the centre, so the figure looks the way it faces.
        Ellipse(cr, x + r * look, y + r * 0.1, r * 0.58, r * 0.66);
        Flat(cr, kInk);
        Highlight(cr, x + r * (look + 0.2), y - r * 0.25, r * 0.22, r * 0.22, 0.95);
    }
    if (mode == 3) { // fierce brow
        // Slopes down towards the front, which reads as a frown. It is drawn over an open or
        // glowing eye, since mode 3 passes both early returns.
        Set(cr, kInk);
        cairo_set_line_width(cr, r * 0.38);
        cairo_move_to(cr, x - r * 1.0, y - r * 1.35);
        cairo_line_to(cr, x + r * 0.9, y - r * 0.85);
        cairo_stroke(cr);
    }
}

void Crown(cairo_t* cr, double cx, double baseY, double w, Col gold = Hex(0xFFC928)) {
    // The height follows the width, so callers choose a single size. For w = 20 it is 12.4: the
    // outer points reach that height, the middle one 14.3, and the dips between them 6.8.
    double h = w * 0.62;
    Polygon(cr, {cx - w / 2, baseY, cx - w / 2, baseY - h, cx - w / 4, baseY - h * 0.55, cx, baseY - h * 1.15,
                 cx + w / 4, baseY - h * 0.55, cx + w / 2, baseY - h, cx + w / 2, baseY});
    Shade(cr, gold, 1.3, 0.45);
    for (int i = -1; i <= 1; ++i) {
        Ellipse(cr, cx + i * w / 3.2, baseY - h * 0.28, w * 0.08, w * 0.08);
        Flat(cr, i == 0 ? Hex(0xFF3B5C) : Hex(0x3BC7FF));
    }
    Ellipse(cr, cx, baseY - h * 1.15, w * 0.07, w * 0.07);
    Flat(cr, Hex(0xFFF6C0));
}

/// Level badge: a round gem-like medal with the level in stroked digits.
void Badge(cairo_t* cr, double cx, double cy, double r, int level, Col c) {
    Ellipse(cr, cx, cy, r, r);
    ShadeOutlined(cr, c, Hex(0x3A2A10), r * 0.12, 0.5);
    Ellipse(cr, cx, cy, r * 0.78, r * 0.78);
    Set(cr, {1, 1, 1, 0.25});
    cairo_set_line_width(cr, r * 0.08);
    cairo_stroke(cr);
    // Two digits need more room than one, so from level 10 on the digits shrink from 0.95 to 0.8
    // of the radius. The small downward shift grows with the badge.
    DrawNumber(cr, level, cx, cy + r * 0.02, r * (level >= 10 ? 0.8 : 0.95), kWhite, Hex(0x3A2A10));
}

/// A limb as a thick rounded stroke with an outline, from (x1,y1) to (x2,y2).
void Limb(cairo_t* cr, double x1, double y1, double x2, double y2, double w, Col c) {
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    // The outline is a wider stroke of the same line, so 4.4 more in width shows as a rim of 2.2
    // on each side, whatever the thickness of the limb.
    StrokeEdged(cr, c, w, OutlineOf(c), w + 4.4);
}

/// Saves the drawing state and enters the body's frame: moved by the pose's bob and
/// tilted by `lean` times its lean about the point `hip` above the feet. Ends with
/// cairo_restore.
void EnterBody(cairo_t* cr, const Pose& p, double hip = 20, double lean = 1) {
    // The save is left open for the caller to close. Anything meant to stay on the ground, such as
    // a leg, has to be drawn before the call or after that restore.
    cairo_save(cr);
    cairo_translate(cr, 0, p.bob);
    // Moving the hip to the origin, turning and moving back makes the hip the fixed point of the
    // tilt. Without the two moves the body would turn about the feet and slide off its legs.
    cairo_translate(cr, 0, -hip);
    cairo_rotate(cr, p.lean * lean);
    cairo_translate(cr, 0, hip);
}

/// Scales the figure by its level: `base` at level 1, `base + range` at level 50.
/// Returns the level's share of the way, 0..1.
double ScaleByLevel(cairo_t* cr, const UnitSpec& u, double base, double range) {
    // Level 1 gives 0 and level 50 gives 1, hence 49 steps. A dragon with base 0.8 and range 0.2
    // is drawn at 0.9 around level 25. The scale stays in force after the return, until the
    // caller's drawing state is restored.
    double grow = (u.level - 1) / 49.0;
    double sz = base + range * grow;
    cairo_scale(cr, sz, sz);
    return grow;
}

/// A curved horn from a base point, pointing back and up.
void Horn(cairo_t* cr, double bx, double by, double len, double wide, double bend, Col c) {
    // The tip lies `len` above the base and 1.3 * len * bend behind it: a length of 10 with a bend
    // of 0.45 ends 5.85 units back. A negative bend tips the horn forward, which BruteHead uses
    // for one pair.
    cairo_move_to(cr, bx - wide, by);
    cairo_curve_to(cr, bx - wide - len * 0.2, by - len * 0.5, bx - len * bend, by - len * 0.8,
                   bx - len * bend * 1.3, by - len);
    cairo_curve_to(cr, bx - len * bend * 0.5, by - len * 0.7, bx + wide * 0.6, by - len * 0.4, bx + wide, by);
    cairo_close_path(cr);
    Shade(cr, c, 1.6, 0.5);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Dragons
// ---------------------------------------------------------------------------------------

struct DragonLook {
    Col body, belly, wing, horn, accent;
};

// Indexed by tier, so the order of the rows is fixed: the drawing code also tests tiers by number
// for tail tips, headwear and body marks, and a moved row would get the features of its neighbour.
const DragonLook kDragons[12] = {
    {Hex(0x7ED957), Hex(0xFFF1B8), Hex(0xB8F28A), Hex(0xFFF6D8), Hex(0xFF9EC4)}, // hatchling
    {Hex(0xFF6B3D), Hex(0xFFD27A), Hex(0xFFB347), Hex(0x6B2E1F), Hex(0xFFD23F)}, // fire
    {Hex(0x7FD6FF), Hex(0xEAFBFF), Hex(0xBFEFFF), Hex(0xFFFFFF), Hex(0xA8E6FF)}, // ice
    {Hex(0xFFD93B), Hex(0xFFF6C8), Hex(0x8A7DFF), Hex(0x5B4BD6), Hex(0x7F6BFF)}, // thunder
    {Hex(0xB08D68), Hex(0xE6D3B5), Hex(0x8C7A66), Hex(0x5E5348), Hex(0x7D7468)}, // rock
    {Hex(0x5FE0C4), Hex(0xEBFFF9), Hex(0xC9FFF1), Hex(0xFFFFFF), Hex(0xFFFFFF)}, // wind
    {Hex(0xA25DDC), Hex(0xC9F56B), Hex(0x7CCB3A), Hex(0xE8FFB0), Hex(0x9BE23B)}, // poison
    {Hex(0x4B3B6E), Hex(0x8E7BB8), Hex(0x2E2347), Hex(0xC9C2DA), Hex(0xFF4FD8)}, // dark
    {Hex(0xFFC83D), Hex(0xFFF0B0), Hex(0xFF9F1C), Hex(0xFFFFFF), Hex(0xFF3B6B)}, // gold
    {Hex(0xFFF6E6), Hex(0xFFE39A), Hex(0xFFFFFF), Hex(0xFFD35A), Hex(0xFFE066)}, // holy
    {Hex(0x3A3C8C), Hex(0x7D6CF0), Hex(0x1C1E52), Hex(0xA9F0FF), Hex(0x5CF2FF)}, // void
    {Hex(0xD7263D), Hex(0xFFD37A), Hex(0x8A1426), Hex(0xFFD23F), Hex(0xFFD23F)}, // king
};

void DragonWing(cairo_t* cr, double rx, double ry, double len, double flap, const DragonLook& L, bool far,
                int tier) {
    // The wing is drawn with its root at the origin, so the rotation hinges it at the shoulder. A
    // flap of 0.5 is neutral, and 0 and 1 turn it 0.45 radians to either side. The far wing gets a
    // further 0.25 and a darker membrane, so that it shows behind the near one.
    cairo_save(cr);
    cairo_translate(cr, rx, ry);
    cairo_rotate(cr, -(flap - 0.5) * 0.9 + (far ? 0.25 : 0));
    Col mem = far ? Darken(L.wing, 0.22) : L.wing;
    double l = len;
    // Two tiers have feathers instead of a membrane. Both shapes begin with the same leading edge
    // and differ in the trailing edge; the finger bones are left out for feathers.
    bool feathered = tier == 9 || tier == 5;
    cairo_move_to(cr, 0, 0);
    cairo_curve_to(cr, -l * 0.05, -l * 0.7, -l * 0.2, -l * 0.95, -l * 0.42, -l * 1.08);
    if (feathered) {
        // Four bumps walk down the trailing edge, each curve starting where the last one ended.
        // The first ends about 0.57 l behind the root and 0.84 l above it, the last one l behind
        // and 0.13 l above, from where the closing curve returns to the root.
        for (int i = 1; i <= 4; ++i) {
            double a = i / 4.0;
            double ex = -l * (0.42 + 0.5 * a), ey = -l * (1.08 - 0.95 * a);
            cairo_curve_to(cr, ex + l * 0.05, ey - l * 0.25, ex - l * 0.2, ey - l * 0.1, ex - l * 0.02 * i,
                           ey);
        }
        cairo_curve_to(cr, -l * 0.6, 0, -l * 0.3, l * 0.1, 0, 0);
    } else {
        cairo_curve_to(cr, -l * 0.7, -l * 1.0, -l * 0.95, -l * 0.7, -l * 0.95, -l * 0.55);
        cairo_curve_to(cr, -l * 0.75, -l * 0.55, -l * 0.72, -l * 0.35, -l * 0.72, -l * 0.22);
        cairo_curve_to(cr, -l * 0.55, -l * 0.25, -l * 0.48, -l * 0.05, -l * 0.45, 0.02 * l);
        cairo_curve_to(cr, -l * 0.3, -l * 0.05, -l * 0.12, l * 0.05, 0, 0);
    }
    cairo_close_path(cr);
    Shade(cr, mem, 1.8, 0.3);
    if (!feathered) { // finger bones
        // The three bones fan out from one point near the top of the leading edge towards the
        // trailing edge, so they must be adjusted along with the membrane outline above.
        Set(cr, WithAlpha(OutlineOf(mem), 0.6));
        cairo_set_line_width(cr, 1.3);
        cairo_move_to(cr, -l * 0.42, -l * 1.06);
        cairo_line_to(cr, -l * 0.9, -l * 0.58);
        cairo_move_to(cr, -l * 0.42, -l * 1.06);
        cairo_line_to(cr, -l * 0.7, -l * 0.25);
        cairo_move_to(cr, -l * 0.42, -l * 1.06);
        cairo_line_to(cr, -l * 0.44, -l * 0.02);
        cairo_stroke(cr);
    }
    if (tier == 10) // starry void wings
        for (int i = 0; i < 6; ++i) {
            // The fractional part of i * 0.37 scatters the stars in height: 0, 0.37, 0.74, 0.11
            // and so on. It looks random but gives the same places on every frame, so the stars do
            // not flicker.
            Star(cr, -l * (0.25 + 0.11 * i), -l * (0.3 + 0.5 * std::fmod(i * 0.37, 1.0)), 1.8, 0.7, 4);
            Flat(cr, Hex(0xBFF8FF, 0.9));
        }
    cairo_restore(cr);
}

void DrawDragon(cairo_t* cr, const UnitSpec& u, const Pose& p) {
    // The clamp keeps a tier outside the table from reading past it; such a unit takes the first
    // or last look.
    const DragonLook& L = kDragons[std::clamp(u.tier, 0, 11)];
    double grow = ScaleByLevel(cr, u, 0.8, 0.2);
    int step = u.step;

    // legs (they stay on the ground while the body bobs)
    double ph = p.leg >= 0 ? p.leg * 2 * M_PI : 0;
    // The two feet move in opposite directions by up to 6 units. With four run frames the back
    // foot is at 0, 6, 0, -6 and lifted 4 on the first; the front foot mirrors it and is lifted on
    // the third. Standing leaves the offsets at 0.
    double backDx = p.leg >= 0 ? 6 * std::sin(ph) : 0, frontDx = p.leg >= 0 ? -6 * std::sin(ph) : 0;
    double backLift = p.leg >= 0 ? -4 * std::max(0.0, std::cos(ph)) : 0;
    double frontLift = p.leg >= 0 ? -4 * std::max(0.0, -std::cos(ph)) : 0;
    // The far leg comes before EnterBody: it stays on the ground while the body bobs, and the body
    // then covers its upper part.
    Ellipse(cr, -12 + backDx, -7 + backLift, 8, 8.5);
    Shade(cr, Darken(L.body, 0.15));

    EnterBody(cr, p);

    // tail
    cairo_move_to(cr, -12, -34);
    // The tip shapes below are attached around (-47, -46), where this curve ends, so moving the
    // tail means moving all three of them.
    cairo_curve_to(cr, -30, -30, -40, -30, -47, -46);
    cairo_curve_to(cr, -40, -24, -28, -13, -8, -13);
    cairo_close_path(cr);
    Shade(cr, L.body);
    // tail tip by tier
    if (u.tier == 1 || u.tier == 11) {
        cairo_move_to(cr, -47, -46);
        cairo_curve_to(cr, -56, -52, -50, -64, -54, -70);
        cairo_curve_to(cr, -44, -62, -40, -54, -43, -46);
        cairo_close_path(cr);
        Shade(cr, Hex(0xFFB020), 1.4, 0.6);
    } else if (u.tier == 2 || u.tier == 10) {
        Polygon(cr, {-47, -46, -55, -52, -52, -60, -44, -52});
        Shade(cr, L.accent, 1.4, 0.6);
    } else {
        Polygon(cr, {-45, -44, -55, -47, -50, -38});
        Shade(cr, L.accent, 1.4, 0.5);
    }

    // back spikes / plates / crystals
    int spikes = 2 + step + u.tier / 3;
    // The count is 2 plus the step plus one for every three tiers: tier 8 at step 2 has 6. The
    // spikes are spread evenly between 200 and 255 degrees, which with y pointing down is the
    // upper back. Three of them stand at 200, 227.5 and 255 degrees.
    for (int i = 0; i < spikes; ++i) {
        double a = Rad(200 + 55.0 * i / std::max(1, spikes - 1));
        double cx = 0 + 23 * std::cos(a), cy = -27 + 21 * std::sin(a);
        // (ox, oy) points straight out from the body and (tx, ty) runs along its edge, so the
        // spike stands upright on the curve wherever it sits, with a base 8 units wide.
        double ox = std::cos(a), oy = std::sin(a);
        double h = 7 + step * 0.8 + (u.tier >= 8 ? 2 : 0);
        double tx = -oy * 4, ty = ox * 4;
        if (u.tier == 2) h += 3;
        Polygon(cr, {cx + tx, cy + ty, cx + ox * h - tx * 0.2, cy + oy * h - ty * 0.2, cx - tx, cy - ty});
        Shade(cr, u.tier == 2 ? Hex(0xDDF6FF) : (u.tier == 4 ? L.horn : L.accent), 1.4, 0.5);
    }

    // far wing
    double wingLen = (20 + 3.5 * step + 10 * grow) * (u.tier == 0 ? 0.85 : 1.0) * (1 - 0.55 * p.fold);
    // Painted before the body so that the body covers its root; the near wing follows much later.
    // The length grows with step and level: step 3 at level 50 gives 40.5 units, and a fully
    // folded wing keeps 45 percent of that, about 18.
    DragonWing(cr, -4, -44, wingLen * 0.9, p.wing, L, true, u.tier);

    // body and belly
    Ellipse(cr, 0, -27, 23, 21);
    Shade(cr, L.body);
    Ellipse(cr, 8, -23, 13, 15.5);
    Shade(cr, L.belly, 0, 0.3);
    Set(cr, WithAlpha(Darken(L.belly, 0.25), 0.7));
    cairo_set_line_width(cr, 1.3);
    for (int i = 0; i < 4; ++i) {
        double yy = -33 + i * 6.5;
        cairo_move_to(cr, 1, yy);
        cairo_curve_to(cr, 5, yy + 2, 12, yy + 2, 17, yy - 0.5);
    }
    cairo_stroke(cr);

    // tier marks on the body
    if (u.tier == 3) { // lightning stripes
        // The marks are chosen by one chain of tests, so a tier shows at most one kind. They come
        // after the belly and before the armour, which may cover them.
        for (int i = 0; i < 2; ++i) {
            double x0 = -14 + i * 9;
            Polygon(cr, {x0, -44, x0 + 5, -36, x0 + 1, -35, x0 + 6, -26, x0 - 3, -36, x0 + 1, -37});
            Shade(cr, L.accent, 1, 0.5);
        }
    } else if (u.tier == 6) { // poison spots
        for (int i = 0; i < 4; ++i) {
            Ellipse(cr, -14 + i * 5, -36 + (i % 2) * 10, 3 - i * 0.3, 2.6 - i * 0.3);
            Flat(cr, L.belly);
        }
    } else if (u.tier == 4) { // rock plates
        Polygon(cr, {-18, -36, -10, -42, -4, -35, -10, -30});
        Shade(cr, L.accent, 1.2);
        Polygon(cr, {-20, -24, -13, -27, -10, -19, -17, -16});
        Shade(cr, L.accent, 1.2);
    } else if (u.tier == 10 || u.tier == 7) { // speckles
        for (int i = 0; i < 7; ++i) {
            Star(cr, -16 + 4.3 * i, -40 + 9 * std::fmod(i * 0.61, 1.0), 1.7, 0.6, 4);
            Flat(cr, WithAlpha(L.accent, 0.9));
        }
    }

    // armour grows with the level inside the tier
    if (step >= 1) { // collar
        // The three pieces of armour add up: step 3 wears the collar and the chest plate as well
        // as the shoulder guard. From tier 8 on they turn from steel colours to gold ones.
        Ellipse(cr, 10, -41, 10, 3.4);
        Shade(cr, u.tier >= 8 ? Hex(0xFFD23F) : Hex(0xC9CED8), 1.2, 0.6);
        Ellipse(cr, 16, -40, 2.4, 2.4);
        Shade(cr, L.accent, 0.8, 0.7);
    }
    if (step >= 2) { // chest plate
        cairo_move_to(cr, 1, -36);
        cairo_curve_to(cr, 8, -38, 16, -37, 20, -33);
        cairo_curve_to(cr, 20, -22, 15, -15, 9, -12);
        cairo_curve_to(cr, 3, -16, 0, -26, 1, -36);
        cairo_close_path(cr);
        Shade(cr, u.tier >= 8 ? Hex(0xFFD23F) : Hex(0xB9C3D3), 1.4, 0.6);
        Ellipse(cr, 10, -26, 3, 3);
        Shade(cr, L.accent, 0.8, 0.7);
    }
    if (step >= 3) { // shoulder guard with a spike
        Ellipse(cr, -3, -39, 8, 6);
        Shade(cr, u.tier >= 8 ? Hex(0xFFB81C) : Hex(0x9AA6B8), 1.4, 0.6);
        Polygon(cr, {-6, -44, -8, -53, -1, -44});
        Shade(cr, Hex(0xF2F4F8), 1.0, 0.5);
    }

    // front arm and leg
    Ellipse(cr, 18 + p.swing * 4, -24 - p.swing * 3, 5, 6.5);
    Shade(cr, L.body);
    // Leaves the body's frame, because the near leg has to stand on the ground like the far one.
    // It is drawn here, between the body and the near wing, to keep the layering right.
    cairo_restore(cr);
    Ellipse(cr, 10 + frontDx, -7 + frontLift, 8.5, 8.5);
    Shade(cr, L.body);
    for (int i = 0; i < 3; ++i) { // little claws at the front of the foot
        double cx = 13.5 + frontDx + i * 2.6, cy = -2.5 + frontLift + i * 0.4;
        Polygon(cr, {cx - 1.3, cy - 1.6, cx + 2.4, cy + 0.2, cx - 1.1, cy + 1.2});
        Flat(cr, Hex(0xFFF6E0));
    }

    // The body's frame is entered a second time for the parts in front of the near leg. The same
    // pose gives the same transform, so wing and head fit the body drawn earlier.
    EnterBody(cr, p);

    // near wing
    DragonWing(cr, -2, -42, wingLen, p.wing, L, false, u.tier);

    // head: skull and snout in one outline
    double hx = 17, hy = -54;
    // Both ellipses go into one path before the Shade call, so skull and snout are coloured as one
    // piece. The snout's height follows the mouth, so the jaw drops a little as it opens.
    Ellipse(cr, hx, hy, 17, 16);
    Ellipse(cr, hx + 14, hy + 6 + p.mouth * 1.5, 12, 9);
    Shade(cr, L.body);
    Highlight(cr, hx - 5, hy - 9, 6, 3.5, 0.35);
    // mouth
    if (p.mouth > 0.45) {
        // The limit of 0.45 opens the mouth on the second and third attack frames (0.5 and 1) and
        // in victory (0.55). The dying pose at 0.3 keeps it shut.
        Ellipse(cr, hx + 19, hy + 11, 6.5, 2 + 3 * p.mouth);
        Shade(cr, Hex(0x8E1F3A), 1.2, 0.2);
        Ellipse(cr, hx + 18, hy + 12.5 + p.mouth, 3.5, 1.6);
        Flat(cr, Hex(0xFF7FA0));
        Polygon(cr, {hx + 22, hy + 8, hx + 24, hy + 11.5, hx + 25.5, hy + 8});
        Flat(cr, kWhite);
    } else {
        Set(cr, OutlineOf(L.body));
        cairo_set_line_width(cr, 1.5);
        cairo_move_to(cr, hx + 12, hy + 10);
        cairo_curve_to(cr, hx + 17, hy + 13, hx + 22, hy + 13, hx + 26, hy + 10);
        cairo_stroke(cr);
    }
    Ellipse(cr, hx + 22, hy + 1, 1.4, 1.1);
    Ellipse(cr, hx + 27, hy + 1.5, 1.4, 1.1);
    Flat(cr, OutlineOf(L.body));
    Ellipse(cr, hx + 3, hy + 7, 4, 2.6);
    Flat(cr, kBlush);

    // horns: more and longer with the level
    int horns = 1 + (step >= 2 ? 1 : 0) + (u.tier >= 6 ? 1 : 0);
    double hl = 11 + step * 2 + u.tier * 0.6;
    // Counts down so that the rearmost, shortest and darkest horn is painted first and the front
    // one overlaps it. Tier 6 at step 2 has three horns with lengths 13.6, 16.1 and 18.6.
    for (int i = horns - 1; i >= 0; --i)
        Horn(cr, hx + 3 - i * 6.5, hy - 13 + i * 2.5, hl - i * 2.5, 3.2, 0.45, Darken(L.horn, i * 0.12));
    // ear frill
    Polygon(cr, {hx - 13, hy - 2, hx - 24, hy - 8, hx - 20, hy + 1, hx - 25, hy + 5, hx - 12, hy + 5});
    Shade(cr, L.wing, 1.4);

    // eye
    Col glow = (u.tier == 7 || u.tier == 10) ? L.accent : Col{0, 0, 0, 0};
    // For most tiers `glow` is fully transparent, which makes Eye draw a white eyeball with a
    // pupil; tiers 7 and 10 get an iris in the accent colour.
    Eye(cr, hx + 5, hy - 3, 6.6, p.eyes, glow);

    // tier headwear
    if (u.tier == 9) { // halo
        Ellipse(cr, hx - 2, hy - 26, 11, 3.4);
        StrokeEdged(cr, L.accent, 2.4, OutlineOf(L.accent), 4.6);
    } else if (u.tier == 11) {
        Crown(cr, hx - 1, hy - 13, 17);
    } else if (u.tier == 8) { // forehead gem
        Star(cr, hx + 6, hy - 11, 3.4, 1.7, 4);
        Shade(cr, L.accent, 1, 0.6);
    }

    // attack effect: a puff of breath in the tier's colour
    if (p.fx > 0) {
        // The local fx is a position, not to be confused with p.fx, the strength. The puffs shrink
        // with the strength, so on the recovery frame, at 0.45, the largest has a radius of 2.25
        // instead of 5.
        double fx = hx + 30, fy = hy + 10;
        Col c = u.tier == 1 || u.tier == 11 ? Hex(0xFF8A1F) : u.tier == 0 ? Hex(0xFFFFFF) : L.accent;
        Glow(cr, fx + 4, fy, 12 * p.fx, WithAlpha(Lighten(c, 0.3), 0.9));
        for (int i = 0; i < 3; ++i) {
            Ellipse(cr, fx + i * 4, fy - 3 + i * 3, (5 - i) * p.fx, (4.2 - i) * p.fx);
            Shade(cr, c, 1.2, 0.6);
        }
    }
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Archers
// ---------------------------------------------------------------------------------------

struct ArcherLook {
    Col tunic, hair, pants, bow, accent;
    // In kArchers this equals the row number, so the headwear tests by hat and the other tests by
    // tier agree. DrawBrute also fills an ArcherLook, but passes it to Bow alone, where the hat is
    // not read.
    int hat; // headwear style
};

const ArcherLook kArchers[12] = {
    {Hex(0x5DBB63), Hex(0x8B5A2B), Hex(0x6B4A2F), Hex(0xB5763A), Hex(0xFFD23F), 0},  // archer
    {Hex(0xC9853F), Hex(0x4A2E1B), Hex(0x5B4636), Hex(0x8E5A2B), Hex(0xE23D3D), 1},  // hunter
    {Hex(0x2F8F5B), Hex(0xD9A25B), Hex(0x3E5B3A), Hex(0x7A4A22), Hex(0xA6E36B), 2},  // ranger
    {Hex(0x3D8BFF), Hex(0x2B2B3A), Hex(0x2F3F6B), Hex(0xB5763A), Hex(0xFF5D5D), 3},  // shooter
    {Hex(0xE2483D), Hex(0xF2C14E), Hex(0x5B2B2B), Hex(0x3B3B4A), Hex(0xFFD23F), 4},  // marksman
    {Hex(0x36C9C6), Hex(0xF5F5F5), Hex(0x2D6E7E), Hex(0xE8FFFF), Hex(0xFFFFFF), 5},  // windwalker
    {Hex(0x4A3A75), Hex(0x1E1830), Hex(0x2E2547), Hex(0x6D4FB0), Hex(0xFF4FD8), 6},  // shadow
    {Hex(0xB8C4D6), Hex(0xE8ECF2), Hex(0x6B7A90), Hex(0xDDE4EE), Hex(0x5CC8FF), 7},  // silver
    {Hex(0xF09A2B), Hex(0x5B3A1E), Hex(0x6B4A2F), Hex(0x8E5A2B), Hex(0xFFFFFF), 8},  // hawkeye
    {Hex(0x2C3E8F), Hex(0xFFE066), Hex(0x1E2A5E), Hex(0xFFD23F), Hex(0xFFE066), 9},  // star
    {Hex(0xFFF4D6), Hex(0xFFD35A), Hex(0xE8D9B0), Hex(0xFFD23F), Hex(0xFFE066), 10}, // holy
    {Hex(0x7B3FC4), Hex(0xFFD35A), Hex(0x3E2266), Hex(0xFFC928), Hex(0xFFC928), 11}, // king
};

const Col kSkin = Hex(0xFFD7B5);

void Bow(cairo_t* cr, double x, double y, double h, double pull, const ArcherLook& L, int tier, bool arrow,
         bool loosed) {
    // (x, y) is the grip. The string is tied 2 units behind it at both ends, and `pull` moves its
    // middle further back. The function knows nothing of hands, so the caller has to place them to
    // match.
    double top = y - h / 2, bot = y + h / 2;
    // limbs
    cairo_move_to(cr, x - 2, top);
    cairo_curve_to(cr, x + h * 0.36, top + h * 0.18, x + h * 0.36, bot - h * 0.18, x - 2, bot);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    StrokeEdged(cr, L.bow, 3.2, OutlineOf(L.bow), 6.4);
    if (tier >= 7) { // glowing tips on the grand bows
        Glow(cr, x - 2, top, 5, WithAlpha(L.accent, 0.9));
        Glow(cr, x - 2, bot, 5, WithAlpha(L.accent, 0.9));
    }
    // string
    double sx = x - 2 - pull;
    // With pull 0 the middle lies level with the ends and the string is straight. The callers
    // compute the drawing hand as x - 2 - pull as well; if one formula changes, the hand leaves
    // the string.
    cairo_move_to(cr, x - 2, top);
    cairo_line_to(cr, sx, y);
    cairo_line_to(cr, x - 2, bot);
    Set(cr, Hex(0xFFFFFF, 0.95));
    cairo_set_line_width(cr, 1.1);
    cairo_stroke(cr);
    if (arrow) {
        // The shaft starts at the string and ends at a fixed point ahead of the grip, so a
        // stronger pull shows a longer piece of arrow behind the bow instead of moving its head.
        Limb(cr, sx, y, x + 16, y, 1.4, Hex(0xC8A06A));
        Polygon(cr, {x + 21, y, x + 14, y - 3.6, x + 14, y + 3.6});
        Shade(cr, tier >= 9 ? L.accent : Hex(0xDDE3EA), 1.0, 0.6);
        Polygon(cr, {sx, y, sx - 4, y - 3.5, sx + 3, y - 1});
        Polygon(cr, {sx, y, sx - 4, y + 3.5, sx + 3, y + 1});
        Flat(cr, Hex(0xFF5D5D));
    }
    if (loosed) { // the whoosh of the arrow that just left
        Set(cr, Hex(0xFFFFFF, 0.85));
        cairo_set_line_width(cr, 1.6);
        for (int i = 0; i < 3; ++i) {
            cairo_move_to(cr, x + 10 + i * 3, y - 4 + i * 4);
            cairo_line_to(cr, x + 26 + i * 3, y - 4 + i * 4);
        }
        cairo_stroke(cr);
    }
}

void DrawArcher(cairo_t* cr, const UnitSpec& u, const Pose& p) {
    const ArcherLook& L = kArchers[std::clamp(u.tier, 0, 11)];
    // Archers grow from 0.9 to 1.04, less than dragons do. The returned share is not needed, since
    // nothing else here depends on the level directly.
    ScaleByLevel(cr, u, 0.9, 0.14);
    int step = u.step;
    bool metal = u.tier >= 7;
    Col armour = u.tier >= 9 ? Hex(0xFFD23F) : Hex(0xC3CCD9);

    // legs
    double ph = p.leg >= 0 ? p.leg * 2 * M_PI : 0;
    // At the widest stride the legs are 0.55 radians apart from upright, one forward and one back,
    // which puts each foot about 7.8 units from its hip.
    double swing = p.leg >= 0 ? 0.55 * std::sin(ph) : 0;
    for (int side = 0; side < 2; ++side) {
        double a = side == 0 ? swing : -swing;
        // The hips follow half of the bob, a compromise between the feet and the body, which
        // follows it fully, so no gap opens between leg and tunic. Side 0 is the far leg, painted
        // first and darker.
        double hx = side == 0 ? -5 : 5, hy = -17 + p.bob * 0.5;
        double fx = hx + 15 * std::sin(a), fy = hy + 15 * std::cos(a);
        // y is negative above the ground, so this minimum keeps the ankle at least one unit above
        // the ground line.
        fy = std::min(fy, -1.0);
        Limb(cr, hx, hy, fx, fy - 2, 6, side == 0 ? Darken(L.pants, 0.15) : L.pants);
        Ellipse(cr, fx + 2, fy - 1, 5.5, 3.6);
        Shade(cr, side == 0 ? Hex(0x4A3222) : Hex(0x5E4030), 1.4);
    }

    EnterBody(cr, p);

    // cape for the higher ranks
    if (step >= 3 || u.tier >= 6) {
        // Painted first inside the body's frame so that quiver, arms and tunic lie over it. It is
        // worn from step 3, or from tier 6 at any step.
        cairo_move_to(cr, -8, -44);
        cairo_curve_to(cr, -20, -36, -24 - p.leg * 0, -22, -24, -12);
        cairo_line_to(cr, -6, -14);
        cairo_close_path(cr);
        // A white accent is replaced by the tunic colour before darkening; the accent is plain
        // white for tiers 5 and 8.
        Shade(cr, u.tier >= 10 ? Hex(0xE23D3D) : Darken(L.accent == kWhite ? L.tunic : L.accent, 0.1));
    }
    // quiver on the back
    cairo_save(cr);
    // Working about the quiver's own origin lets the arrows and the case tilt together. The arrows
    // come first so that the case hides their lower ends.
    cairo_translate(cr, -12, -38);
    cairo_rotate(cr, -0.35);
    for (int i = 0; i < 3; ++i) {
        Polygon(cr, {-3.0 + i * 3, -14, -5.0 + i * 3, -19, -1.0 + i * 3, -19});
        Flat(cr, i == 1 ? L.accent : Hex(0xFF5D5D));
    }
    RoundRect(cr, -5, -14, 10, 24, 4);
    Shade(cr, metal ? Darken(L.tunic, 0.3) : Hex(0x8E5A2B));
    cairo_restore(cr);

    // back arm reaches for the string (or cheers)
    double bowX = 22, bowY = -31;
    // The string is never pulled less than 4 while the bow is in use: draws of 0.3, 0.7 and 1 give
    // 7.6, 12.4 and 16, and the loosed frame's 0 gives 4.
    double pull = p.draw >= 0 ? 4 + 12 * p.draw : 0;
    if (p.arm > 0.5) { // cheering: the bow held high beside the head
        bowX = 24;
        bowY = -56;
    }
    // While drawing, the rear hand sits exactly where Bow puts the middle of the string. At full
    // draw that is x = 22 - 2 - 16 = 4. Otherwise it hangs at the side, unless the cheer below
    // overrides it.
    double handBX = p.draw >= 0 ? bowX - 2 - pull : -8, handBY = p.draw >= 0 ? bowY : -24;
    if (p.arm > 0.5) {
        handBX = -13;
        handBY = -64;
    }
    // The rear arm comes before the tunic, so the torso covers the shoulder end of it. That also
    // hides the hand at full draw, which is why it is painted again at the end.
    Limb(cr, -4, -40, handBX, handBY, 5, Darken(L.tunic, 0.12));
    Ellipse(cr, handBX, handBY, 3.2, 3.2);
    Shade(cr, kSkin, 1.2);

    // body
    cairo_move_to(cr, -10, -44);
    cairo_line_to(cr, 9, -44);
    cairo_curve_to(cr, 12, -34, 13, -24, 14, -15);
    cairo_line_to(cr, -13, -15);
    cairo_curve_to(cr, -12, -24, -12, -34, -10, -44);
    cairo_close_path(cr);
    Shade(cr, L.tunic);
    // tier pattern on the tunic
    if (u.tier == 9) {
        // These marks come before the chest plate and the belt, which are laid over them at higher
        // steps.
        Star(cr, 1, -28, 4, 1.8, 5);
        Flat(cr, L.accent);
    } else if (u.tier == 10 || u.tier == 11) {
        Polygon(cr, {-1, -44, 3, -44, 3, -16, -1, -16});
        Flat(cr, WithAlpha(L.accent, 0.9));
    }
    if (step >= 2) { // chest plate
        RoundRect(cr, -8, -41, 17, 15, 5);
        Shade(cr, armour, 1.3, 0.6);
        Highlight(cr, -2, -37, 3.5, 2, 0.5);
    }
    // belt
    RoundRect(cr, -13, -24, 27, 4.5, 2);
    Shade(cr, Hex(0x5B3A1E), 1);
    RoundRect(cr, -1, -25, 5.5, 6.5, 1.5);
    Shade(cr, Hex(0xFFD23F), 0.9, 0.6);
    if (step >= 1) { // shoulder pad
        Ellipse(cr, 3, -43, 7.5, 4.5);
        Shade(cr, armour, 1.3, 0.6);
    }

    // head
    double hx = 2, hy = -58;
    // hair behind
    if (L.hat != 7 && L.hat != 2 && L.hat != 6) {
        // Hats 2, 6 and 7 enclose the back of the head, and hair behind them would stick out
        // beyond the cloth or metal.
        Ellipse(cr, hx - 4, hy - 2, 16, 16);
        Shade(cr, L.hair);
    }
    if (u.tier == 5) { // scarf streaming back
        cairo_move_to(cr, -4, -46);
        // The loose end moves by twice the bob, while the scarf itself already moves with the
        // body, so it flutters more than the archer does.
        cairo_curve_to(cr, -14, -48, -22, -44, -30, -48 + p.bob * 2);
        cairo_curve_to(cr, -24, -40, -14, -41, -4, -41);
        cairo_close_path(cr);
        Shade(cr, L.accent == kWhite ? Hex(0xFF6B6B) : L.accent, 1.4);
    }
    Ellipse(cr, hx, hy, 15.5, 15);
    Shade(cr, kSkin);
    // face
    Ellipse(cr, hx + 12, hy + 6, 3.5, 2.3);
    Flat(cr, kBlush);
    Col glow = u.tier == 6 ? L.accent : Col{0, 0, 0, 0};
    Eye(cr, hx + 4, hy + 1, 4.3, p.eyes, glow, 0.45);
    Eye(cr, hx + 12.5, hy + 1, 3.6, p.eyes, glow, 0.45);
    // Happy eyes open the mouth whatever the mouth value is. The archer's attack leaves that value
    // at 0, so the face stays calm while shooting.
    if (p.mouth > 0.45 || p.eyes == 1) {
        Ellipse(cr, hx + 9, hy + 9, 3, 2.2);
        Shade(cr, Hex(0x8E1F3A), 0.8);
    } else {
        Set(cr, Hex(0x8E4A3A));
        cairo_set_line_width(cr, 1.3);
        cairo_move_to(cr, hx + 6.5, hy + 8.5);
        cairo_curve_to(cr, hx + 8.5, hy + 10, hx + 10.5, hy + 10, hx + 12, hy + 8);
        cairo_stroke(cr);
    }

    // headwear by tier
    switch (L.hat) {
    // The headwear goes over the finished face. Several styles include the front hair as well,
    // while the rounder mass of hair behind the head was painted before the skin.
    case 0: // short hair fringe
        cairo_move_to(cr, hx - 15, hy - 2);
        cairo_curve_to(cr, hx - 14, hy - 18, hx + 10, hy - 22, hx + 15, hy - 6);
        cairo_curve_to(cr, hx + 8, hy - 9, hx + 2, hy - 8, hx - 4, hy - 11);
        cairo_curve_to(cr, hx - 6, hy - 6, hx - 10, hy - 3, hx - 15, hy - 2);
        Shade(cr, L.hair);
        break;
    case 1: // cap with a feather
        Ellipse(cr, hx + 1, hy - 10, 16, 7);
        Shade(cr, Darken(L.tunic, 0.15));
        cairo_move_to(cr, hx - 8, hy - 14);
        cairo_curve_to(cr, hx - 18, hy - 28, hx - 24, hy - 26, hx - 26, hy - 24);
        cairo_curve_to(cr, hx - 20, hy - 20, hx - 14, hy - 16, hx - 8, hy - 12);
        Shade(cr, L.accent, 1.2);
        break;
    case 2:   // hood
    case 6: { // hood with a mask
        // Hats 2 and 6 share this outline and differ in colour; the second then adds a mask over
        // the lower face, which hides the mouth painted earlier but leaves the eyes free.
        Col hood = u.tier == 6 ? Hex(0x2E2547) : Darken(L.tunic, 0.1);
        cairo_move_to(cr, hx - 17, hy + 8);
        cairo_curve_to(cr, hx - 20, hy - 14, hx - 4, hy - 24, hx + 10, hy - 16);
        cairo_curve_to(cr, hx + 16, hy - 12, hx + 18, hy - 6, hx + 16, hy - 3);
        cairo_curve_to(cr, hx + 8, hy - 10, hx - 4, hy - 10, hx - 8, hy + 10);
        cairo_close_path(cr);
        Shade(cr, hood);
        if (L.hat == 6) {
            cairo_move_to(cr, hx - 2, hy + 5);
            cairo_curve_to(cr, hx + 6, hy + 4, hx + 12, hy + 4, hx + 16, hy + 4);
            cairo_curve_to(cr, hx + 14, hy + 12, hx + 6, hy + 15, hx - 2, hy + 12);
            cairo_close_path(cr);
            Shade(cr, Hex(0x1E1830), 1.2);
        }
        break;
    }
    case 3: // bandana with tails
        cairo_move_to(cr, hx - 15, hy - 4);
        cairo_curve_to(cr, hx - 12, hy - 18, hx + 10, hy - 20, hx + 15, hy - 6);
        cairo_line_to(cr, hx - 15, hy - 4);
        Shade(cr, L.accent);
        Polygon(cr, {hx - 14, hy - 6, hx - 26, hy - 10, hx - 24, hy - 2});
        Shade(cr, L.accent, 1.2);
        break;
    case 4: // visor cap with goggles
        Ellipse(cr, hx, hy - 9, 15, 8);
        Shade(cr, Darken(L.tunic, 0.2));
        RoundRect(cr, hx - 6, hy - 11, 22, 6, 3);
        Shade(cr, Hex(0x5CC8FF), 1.2, 0.7);
        break;
    case 5: // wind-swept hair
        cairo_move_to(cr, hx - 15, hy);
        cairo_curve_to(cr, hx - 20, hy - 16, hx + 8, hy - 24, hx + 15, hy - 6);
        cairo_curve_to(cr, hx + 4, hy - 10, hx - 10, hy - 12, hx - 26, hy - 12);
        cairo_curve_to(cr, hx - 20, hy - 8, hx - 18, hy - 4, hx - 15, hy);
        Shade(cr, L.hair);
        break;
    case 7: // knight's helmet
        cairo_move_to(cr, hx - 16, hy + 4);
        cairo_curve_to(cr, hx - 18, hy - 20, hx + 14, hy - 22, hx + 16, hy - 4);
        cairo_line_to(cr, hx + 16, hy - 4);
        cairo_line_to(cr, hx - 2, hy - 5);
        cairo_line_to(cr, hx - 6, hy + 8);
        cairo_close_path(cr);
        Shade(cr, Hex(0xDDE4EE), 2.0, 0.6);
        cairo_move_to(cr, hx - 4, hy - 20);
        cairo_curve_to(cr, hx - 14, hy - 30, hx - 22, hy - 26, hx - 26, hy - 20);
        cairo_curve_to(cr, hx - 18, hy - 20, hx - 12, hy - 16, hx - 8, hy - 14);
        Shade(cr, L.accent, 1.2);
        break;
    case 8: // headband with hawk feathers
        cairo_move_to(cr, hx - 15, hy - 2);
        cairo_curve_to(cr, hx - 14, hy - 18, hx + 10, hy - 22, hx + 15, hy - 6);
        cairo_curve_to(cr, hx + 4, hy - 10, hx - 6, hy - 8, hx - 15, hy - 2);
        Shade(cr, L.hair);
        RoundRect(cr, hx - 15, hy - 9, 30, 4, 2);
        Shade(cr, Hex(0xE23D3D), 1);
        for (int i = 0; i < 3; ++i) {
            cairo_save(cr);
            // The feathers share one root at the back of the headband. Turning about that point by
            // -0.9, -0.55 and -0.2 radians spreads them like a fan.
            cairo_translate(cr, hx - 12, hy - 8);
            cairo_rotate(cr, -0.9 + i * 0.35);
            Ellipse(cr, 0, -10, 3, 9);
            Shade(cr, i == 1 ? Hex(0x5B3A1E) : kWhite, 1.2);
            cairo_restore(cr);
        }
        break;
    case 9: // pointed star hat
        cairo_move_to(cr, hx - 17, hy - 6);
        cairo_curve_to(cr, hx - 8, hy - 16, hx - 10, hy - 30, hx - 18, hy - 38);
        cairo_curve_to(cr, hx + 2, hy - 30, hx + 10, hy - 16, hx + 17, hy - 6);
        cairo_close_path(cr);
        Shade(cr, L.tunic);
        Ellipse(cr, hx, hy - 6, 19, 4);
        Shade(cr, Darken(L.tunic, 0.2));
        Star(cr, hx - 18, hy - 38, 5, 2.2, 5);
        Shade(cr, L.accent, 1.1, 0.5);
        break;
    case 10: // golden hair with a halo
        cairo_move_to(cr, hx - 15, hy);
        cairo_curve_to(cr, hx - 14, hy - 18, hx + 10, hy - 22, hx + 15, hy - 6);
        cairo_curve_to(cr, hx + 6, hy - 9, hx - 2, hy - 6, hx - 6, hy - 10);
        cairo_curve_to(cr, hx - 8, hy - 4, hx - 12, hy - 1, hx - 15, hy);
        Shade(cr, L.hair);
        Ellipse(cr, hx, hy - 22, 11, 3.4);
        StrokeEdged(cr, L.accent, 2.4, OutlineOf(L.accent), 4.6);
        break;
    case 11: // royal hair and crown
        cairo_move_to(cr, hx - 15, hy);
        cairo_curve_to(cr, hx - 14, hy - 18, hx + 10, hy - 22, hx + 15, hy - 6);
        cairo_curve_to(cr, hx + 6, hy - 9, hx - 2, hy - 6, hx - 6, hy - 10);
        cairo_curve_to(cr, hx - 8, hy - 4, hx - 12, hy - 1, hx - 15, hy);
        Shade(cr, L.hair);
        Crown(cr, hx, hy - 12, 20);
        break;
    }
    if (step >= 3 && L.hat != 7 && L.hat != 11 && L.hat != 10 && L.hat != 9) { // circlet for veterans
        // Left out for the helmet, the star hat, the halo and the crown, which already fill that
        // place on the forehead.
        RoundRect(cr, hx - 13, hy - 12, 26, 3, 1.5);
        Shade(cr, Hex(0xFFD23F), 0.9, 0.6);
    }

    // front arm with the bow
    Limb(cr, 5, -38, bowX - 1, bowY, 5, L.tunic);
    // A better archer carries a taller bow: 34 units at the start, 45.1 for tier 11 at step 3. The
    // grip stays put, so the bow grows equally up and down.
    double bowH = 34 + step * 1.5 + u.tier * 0.6;
    cairo_save(cr);
    // While cheering the bow is tilted about its grip, so that it stays in the hand however far it
    // turns.
    if (p.arm > 0.5) {
        cairo_translate(cr, bowX, bowY);
        cairo_rotate(cr, -0.25);
        cairo_translate(cr, -bowX, -bowY);
    }
    // The arrow needs a draw above 0.01 and not yet loosed. Standing, running, falling and
    // cheering leave draw at -1, so the bow is empty in those states.
    Bow(cr, bowX, bowY, bowH, pull, L, u.tier, p.draw > 0.01 && !p.loosed, p.loosed);
    cairo_restore(cr);
    Ellipse(cr, bowX - 1, bowY, 3.4, 3.4);
    Shade(cr, kSkin, 1.2);
    // The hand painted with the rear arm lies under the tunic when the string is pulled back, so
    // it is repeated here on top of tunic, bow and string.
    if (p.draw > 0.01 && !p.loosed) { // the drawing hand on the string
        Ellipse(cr, bowX - 2 - pull, bowY, 3.2, 3.2);
        Shade(cr, kSkin, 1.2);
    }
    cairo_restore(cr);
}

// ---------------------------------------------------------------------------------------
// [SECTION] Enemies and bosses
// ---------------------------------------------------------------------------------------

enum Weapon { kNone, kDagger, kClub, kSword, kSpear, kAxe, kStaff, kBow, kTrident, kIceClub, kWhip };

// Traits of a kind's figure, combined in Brute::traits.
enum BruteTrait : unsigned {
    // One bit per trait, so that a table row can combine them with |. The enum has unsigned as its
    // underlying type, so a combination goes into the unsigned `traits` without a cast.
    kWings = 1 << 0,
    kTail = 1 << 1,
    kRibs = 1 << 2,
    kBandages = 1 << 3,
    kRobe = 1 << 4,
    kSpots = 1 << 5,
    kBelly = 1 << 6,
    kShield = 1 << 7,
    kCape = 1 << 8,
    kFlames = 1 << 9,
    kNose = 1 << 10,
};

struct Brute {
    Col skin, outfit, trim;
    double bulk = 1, height = 1;
    int head = 0;  // 0 round, 1 skull, 2 animal snout, 3 reptile snout, 4 hood, 5 helmet, 6 rocky
    int ears = 0;  // 0 none, 1 pointy, 2 long pointy
    int mouth = 0; // 0 grin, 1 teeth, 2 tusks, 3 fangs, 4 big tooth, 5 beard
    int horns = 0; // 0 none, 1 small, 2 big curved, 3 four
    Weapon weapon = kNone;
    // Alpha 0 means no glow; Eye, the sword and the staff test the alpha and fall back to ordinary
    // colours.
    Col glow{0, 0, 0, 0};
    unsigned traits = 0;
    bool Has(BruteTrait t) const { return (traits & t) != 0; }
};

struct BruteRow {
    // BruteFor does not copy this, and the drawing code does not use it; rows are found by `kind`.
    const char* name; // what the figure is, for reading the table
    int kind;
    uint32_t skin, outfit, trim;
    double bulk, height;
    int head, ears, mouth, horns; // as in Brute
    Weapon weapon;
    uint32_t glow; // 0: none
    unsigned traits;
};

// The kinds drawn as a standing figure; any other kind is a grey one. Columns: name,
// kind, skin, outfit, trim, bulk, height, head, ears, mouth, horns, weapon, glow, traits.
const BruteRow kBrutes[] = {
    {"goblin", 0, 0x86C34A, 0x8B5A2B, 0xC9A06A, 1, 0.82, 0, 2, 1, 0, kDagger, 0, kNose},
    {"skeleton soldier", 1, 0xF2EEDD, 0x6B5A4A, 0x9AA6B8, 1, 1, 1, 0, 0, 0, kBow, 0xFF4A4A, kRibs},
    {"gnoll", 5, 0xD9A441, 0x7A4A2A, 0xE0C080, 1, 1, 2, 1, 3, 0, kSpear, 0, kSpots | kTail},
    {"gargoyle", 8, 0x8E9AAF, 0x6B7488, 0xB8C2D4, 1, 1, 0, 1, 3, 1, kNone, 0xFFB020, kWings | kTail},
    {"orc", 9, 0x6E9B3A, 0x7A6A5A, 0xB9C3D3, 1.18, 1, 0, 1, 2, 0, kAxe, 0, 0},
    {"lizardman", 10, 0x3FAE8F, 0x9B6B3A, 0xE8D27A, 1, 1, 3, 0, 0, 0, kSpear, 0, kTail | kShield | kSpots},
    {"mummy", 11, 0xE8DDBE, 0xD9CBA3, 0xB8A77A, 1, 1, 0, 0, 0, 0, kNone, 0x4AE3FF, kBandages},
    {"troll", 12, 0x5FA7A0, 0x8B6B4A, 0xB5A07A, 1.22, 1.05, 0, 2, 2, 0, kClub, 0, kNose},
    {"ogre", 13, 0xD9A066, 0x7A5A3A, 0xA88A5A, 1.35, 1.05, 0, 1, 4, 0, kClub, 0, kBelly},
    {"necromancer", 14, 0xB9C7B0, 0x5B2E86, 0x9BE23B, 1, 1, 4, 0, 0, 0, kStaff, 0x7CFF4A, kRobe},
    {"rock giant", 16, 0x9A8F84, 0x6E665E, 0x6FA34A, 1.4, 1.08, 6, 0, 0, 0, kNone, 0xFFB020, 0},
    {"frost giant", 17, 0x8FD3F4, 0x4A6B9B, 0xFFFFFF, 1.3, 1.08, 0, 0, 5, 1, kIceClub, 0, 0},
    {"shadow assassin", 19, 0x5E5470, 0x2A2438, 0xC0304A, 1, 1, 4, 0, 0, 0, kDagger, 0xFF3B3B, kCape},
    {"death knight", 20, 0x4A5068, 0x3B3F55, 0x8FA0C0, 1.1, 1, 5, 0, 0, 0, kSword, 0x5CF2FF, kCape},
    {"flame demon", 21, 0xE5402A, 0x5A1A1A, 0xFFB020, 1.15, 1, 0, 0, 3, 2, kWhip, 0xFFE04A,
     kWings | kTail | kFlames},
    {"abyss lord", 22, 0x6A34A0, 0x2B1846, 0x5CF2FF, 1.2, 1, 0, 0, 3, 3, kStaff, 0x5CF2FF, kTail | kCape},
    {"demon king", 23, 0x8E1B2E, 0x1E1420, 0xFFC928, 1.25, 1.05, 0, 0, 3, 2, kTrident, 0xFFE04A,
     kCape | kWings},
};

Brute BruteFor(int kind) {
    // Begins as the plain grey figure and is overwritten by the matching row, so a kind without a
    // row still yields something that can be drawn. If a kind were listed twice, the later row
    // would win, because the search does not stop at the first match.
    BruteRow row{"", kind, 0xAAAAAA, 0x777777, 0xDDDDDD, 1, 1, 0, 0, 0, 0, kNone, 0, 0};
    for (const BruteRow& r : kBrutes)
        if (r.kind == kind) row = r;
    Brute b;
    b.skin = Hex(row.skin);
    b.outfit = Hex(row.outfit);
    b.trim = Hex(row.trim);
    b.bulk = row.bulk;
    b.height = row.height;
    b.head = row.head;
    b.ears = row.ears;
    b.mouth = row.mouth;
    b.horns = row.horns;
    b.weapon = row.weapon;
    // A glow of 0 in the table means none, so the transparent default is kept. Converting it would
    // give a black colour instead of no glow.
    if (row.glow) b.glow = Hex(row.glow);
    b.traits = row.traits;
    return b;
}

void WeaponDraw(cairo_t* cr, Weapon w, double hx, double hy, double swing, const Brute& b, double scale) {
    // A bow needs pull and arrow and is drawn by DrawBrute through Bow. Returning before
    // cairo_save keeps the save and the restore at the end in pairs.
    if (w == kNone || w == kBow) return;
    cairo_save(cr);
    cairo_translate(cr, hx, hy);
    // The hand is the origin and the weapons are drawn pointing up from it. A swing of 0 tips the
    // weapon 1.2 radians back over the shoulder, and a swing of 1 brings it 0.7 radians past
    // upright to the front.
    cairo_rotate(cr, -1.2 + swing * 1.9);
    cairo_scale(cr, scale, scale);
    Col wood = Hex(0x8E5A2B), steel = Hex(0xDDE4EE);
    switch (w) {
    case kDagger:
        Limb(cr, 0, 4, 0, -2, 2.6, Hex(0x5B3A1E));
        Polygon(cr, {-2.6, -2, 0, -18, 2.6, -2});
        Shade(cr, steel, 1.2, 0.7);
        break;
    case kClub:
        cairo_move_to(cr, -2, 6);
        cairo_line_to(cr, -6, -24);
        cairo_curve_to(cr, -8, -34, 8, -34, 6, -24);
        cairo_line_to(cr, 2, 6);
        cairo_close_path(cr);
        Shade(cr, wood);
        for (int i = 0; i < 3; ++i) {
            Polygon(cr, {-6.0 + i * 5, -24.0 - i, -4.0 + i * 5, -30.0 - i, -2.0 + i * 5, -24.0 - i});
            Flat(cr, Hex(0xE8E0D0));
        }
        break;
    case kIceClub:
        Polygon(cr, {-2, 6, -8, -26, 0, -38, 8, -26, 2, 6});
        Shade(cr, Hex(0xBFF0FF), 1.6, 0.7);
        Highlight(cr, -2, -24, 2, 7, 0.6);
        break;
    case kSword:
        Limb(cr, 0, 6, 0, -1, 3, Hex(0x3B2B2B));
        RoundRect(cr, -7, -3, 14, 3.5, 1.5);
        Shade(cr, b.trim, 1.0);
        Polygon(cr, {-3.2, -3, -3.2, -30, 0, -36, 3.2, -30, 3.2, -3});
        Shade(cr, Hex(0xB8C4E0), 1.3, 0.7);
        Glow(cr, 0, -20, 10, WithAlpha(b.glow.a > 0 ? b.glow : steel, 0.35));
        break;
    case kSpear:
        Limb(cr, 0, 14, 0, -30, 2.6, wood);
        Polygon(cr, {-3.5, -29, 0, -42, 3.5, -29});
        Shade(cr, steel, 1.2, 0.7);
        break;
    case kAxe:
        Limb(cr, 0, 8, 0, -26, 3, wood);
        cairo_move_to(cr, 1, -28);
        cairo_curve_to(cr, 14, -32, 16, -16, 1, -16);
        cairo_close_path(cr);
        Shade(cr, steel, 1.4, 0.7);
        break;
    case kStaff:
        Limb(cr, 0, 16, 0, -30, 2.6, Hex(0x4A2E1B));
        Ellipse(cr, 0, -34, 5.5, 5.5);
        Shade(cr, b.glow.a > 0 ? b.glow : b.trim, 1.2, 0.7);
        Glow(cr, 0, -34, 12, WithAlpha(b.glow.a > 0 ? b.glow : b.trim, 0.6));
        break;
    case kTrident:
        Limb(cr, 0, 14, 0, -30, 2.6, Hex(0x3B2B2B));
        // The two outer prongs with their crossbar and the middle prong form one path, so the edge
        // is stroked around the whole fork and no outline cuts across the joint.
        cairo_move_to(cr, -7, -40);
        cairo_line_to(cr, -7, -30);
        cairo_line_to(cr, 7, -30);
        cairo_line_to(cr, 7, -40);
        cairo_move_to(cr, 0, -44);
        cairo_line_to(cr, 0, -30);
        StrokeEdged(cr, b.trim, 2.6, OutlineOf(b.trim), 5);
        break;
    case kWhip:
        cairo_move_to(cr, 0, 2);
        cairo_curve_to(cr, 4, -16, 20, -20, 22, -34);
        Set(cr, Hex(0xFF8A1F));
        cairo_set_line_width(cr, 3);
        cairo_stroke(cr);
        Glow(cr, 22, -34, 8, Hex(0xFFE04A, 0.9));
        break;
    default:
        break;
    }
    cairo_restore(cr);
}

void BruteHead(cairo_t* cr, const Brute& b, double hx, double hy, double r, const Pose& p, bool boss) {
    // Horns and ears come before the skull so that it covers their roots. Skull, hood and helmet
    // bring their own eyes and return early, so spots, bandages, nose and mouth are drawn for the
    // other heads alone.
    Col eyeGlow = b.glow;
    // horns behind the head
    if (b.horns == 1) {
        Horn(cr, hx - 2, hy - r * 0.8, r * 0.7, 2.6, 0.4, Hex(0xE8E0D0));
    } else if (b.horns == 2) {
        Horn(cr, hx - 4, hy - r * 0.75, r * 1.3, 4, 0.7, Hex(0x2B1D2E));
        Horn(cr, hx + 6, hy - r * 0.8, r * 1.1, 3.5, 0.2, Hex(0x3B2B3E));
    } else if (b.horns == 3) {
        for (int i = 0; i < 2; ++i) {
            // Each pass adds one long horn sweeping back and one short one with a negative bend,
            // whose tip points forward; two passes make the four horns.
            Horn(cr, hx - 6 + i * 4, hy - r * 0.6 - i * 3, r * (1.0 + 0.3 * i), 3.5, 0.6 - i * 0.2,
                 Hex(0xC9C2DA));
            Horn(cr, hx + 6 - i * 2, hy - r * 0.7, r * 0.7, 2.5, -0.3, Hex(0xA99FC0));
        }
    }
    // ears
    if (b.ears == 1) {
        Polygon(cr, {hx - r * 0.6, hy - r * 0.6, hx - r * 0.6, hy - r * 1.45, hx - r * 0.1, hy - r * 0.85});
        Shade(cr, b.skin);
    } else if (b.ears == 2) {
        Polygon(cr, {hx - r * 0.7, hy - r * 0.2, hx - r * 1.8, hy - r * 0.75, hx - r * 0.6, hy + r * 0.25});
        Shade(cr, b.skin);
        Polygon(cr, {hx - r * 0.8, hy - r * 0.1, hx - r * 1.5, hy - r * 0.55, hx - r * 0.8, hy + r * 0.12});
        Flat(cr, Hex(0xFF9EB0, 0.7));
    }
    switch (b.head) {
    case 1: { // skull
        Ellipse(cr, hx, hy, r, r * 0.95);
        Ellipse(cr, hx + r * 0.45, hy + r * 0.55, r * 0.55, r * 0.42);
        Shade(cr, b.skin);
        Ellipse(cr, hx + r * 0.05, hy, r * 0.32, r * 0.36);
        Ellipse(cr, hx + r * 0.65, hy, r * 0.26, r * 0.32);
        Flat(cr, kInk);
        // The light in the sockets goes out when the figure is knocked out, leaving dark holes.
        // The hood and the helmet follow the same rule, and the hood shows a cross instead.
        if (p.eyes != 2) {
            Glow(cr, hx + r * 0.05, hy, r * 0.35, b.glow);
            Glow(cr, hx + r * 0.65, hy, r * 0.3, b.glow);
        }
        Set(cr, kInk);
        cairo_set_line_width(cr, 1.2);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, hx + r * (0.1 + 0.22 * i), hy + r * 0.6);
            cairo_line_to(cr, hx + r * (0.1 + 0.22 * i), hy + r * 0.85);
        }
        cairo_stroke(cr);
        return;
    }
    case 2: // animal snout
        Ellipse(cr, hx, hy, r, r * 0.92);
        Ellipse(cr, hx + r * 0.8, hy + r * 0.3, r * 0.6, r * 0.42);
        Shade(cr, b.skin);
        Ellipse(cr, hx + r * 1.3, hy + r * 0.15, r * 0.16, r * 0.13);
        Flat(cr, kInk);
        break;
    case 3: // reptile snout
        Ellipse(cr, hx, hy, r * 0.92, r * 0.85);
        Ellipse(cr, hx + r * 0.75, hy + r * 0.3, r * 0.75, r * 0.38);
        Shade(cr, b.skin);
        break;
    case 4: { // hood: dark opening with glowing eyes
        cairo_move_to(cr, hx - r * 1.1, hy + r);
        cairo_curve_to(cr, hx - r * 1.3, hy - r * 0.9, hx + r * 0.2, hy - r * 1.8, hx + r * 0.9,
                       hy - r * 0.5);
        cairo_curve_to(cr, hx + r * 1.2, hy + r * 0.2, hx + r * 1.1, hy + r * 0.8, hx + r * 0.9, hy + r);
        cairo_close_path(cr);
        Shade(cr, b.outfit);
        Ellipse(cr, hx + r * 0.3, hy + r * 0.15, r * 0.62, r * 0.6);
        Flat(cr, Hex(0x120C18));
        if (p.eyes != 2) {
            Glow(cr, hx + r * 0.12, hy + r * 0.1, r * 0.3, b.glow);
            Glow(cr, hx + r * 0.55, hy + r * 0.1, r * 0.26, b.glow);
            Ellipse(cr, hx + r * 0.12, hy + r * 0.1, r * 0.1, r * 0.08);
            Ellipse(cr, hx + r * 0.55, hy + r * 0.1, r * 0.09, r * 0.07);
            Flat(cr, Lighten(b.glow, 0.6));
        } else {
            Eye(cr, hx + r * 0.3, hy + r * 0.1, r * 0.22, 2);
        }
        return;
    }
    case 5: { // closed helmet
        Ellipse(cr, hx, hy, r, r);
        Shade(cr, b.outfit, 2.2, 0.5);
        cairo_move_to(cr, hx - r * 0.6, hy - r * 0.15);
        cairo_line_to(cr, hx + r * 0.95, hy - r * 0.15);
        Set(cr, Hex(0x120C18));
        cairo_set_line_width(cr, r * 0.28);
        cairo_stroke(cr);
        if (p.eyes != 2) {
            Glow(cr, hx + r * 0.25, hy - r * 0.15, r * 0.35, b.glow);
            Glow(cr, hx + r * 0.7, hy - r * 0.15, r * 0.3, b.glow);
        }
        Polygon(cr, {hx - r * 0.2, hy - r * 0.95, hx - r * 0.9, hy - r * 1.7, hx + r * 0.2, hy - r * 0.98});
        Shade(cr, b.trim, 1.4);
        return;
    }
    case 6: // rocks
        // Unlike the skull, hood and helmet, this head goes on to the shared eyes and mouth below.
        Polygon(cr, {hx - r, hy + r * 0.4, hx - r * 0.8, hy - r * 0.7, hx, hy - r, hx + r * 0.9, hy - r * 0.6,
                     hx + r * 1.05, hy + r * 0.5, hx + r * 0.2, hy + r * 0.95});
        Shade(cr, b.skin, 2.0);
        Polygon(cr, {hx - r * 0.7, hy - r * 0.7, hx - r * 0.1, hy - r * 1.15, hx + r * 0.5, hy - r * 0.8});
        Shade(cr, b.trim, 1.4);
        break;
    default:
        // Figures with a bulk above 1.2 get a slightly broader face. The comparison is strict, so
        // a bulk of exactly 1.2 keeps the round one.
        Ellipse(cr, hx, hy, r * (b.bulk > 1.2 ? 1.05 : 1), r);
        Shade(cr, b.skin);
        break;
    }
    if (b.Has(kSpots)) {
        for (int i = 0; i < 3; ++i) {
            Ellipse(cr, hx - r * 0.5 + i * r * 0.3, hy - r * 0.5 + (i % 2) * r * 0.3, r * 0.12, r * 0.1);
            Flat(cr, Darken(b.skin, 0.3));
        }
    }
    if (b.Has(kBandages)) {
        Set(cr, Darken(b.skin, 0.18));
        cairo_set_line_width(cr, 1.4);
        for (int i = 0; i < 4; ++i) {
            cairo_move_to(cr, hx - r * 0.9, hy - r * 0.6 + i * r * 0.42);
            cairo_line_to(cr, hx + r * 0.95, hy - r * 0.45 + i * r * 0.38);
        }
        cairo_stroke(cr);
    }
    // eyes
    double ex = hx + r * 0.3, ey = hy - r * 0.08;
    // Foes have no neutral look: open eyes become fierce ones. Happy and knocked-out eyes pass
    // through, so victory and death still show.
    int mode = p.eyes == 0 ? 3 : p.eyes;
    Eye(cr, ex, ey, r * 0.3, mode, eyeGlow, 0.4);
    Eye(cr, ex + r * 0.55, ey, r * 0.25, mode, eyeGlow, 0.4);
    if (b.Has(kNose)) {
        Ellipse(cr, hx + r * 0.95, hy + r * 0.2, r * 0.28, r * 0.22);
        Shade(cr, Darken(b.skin, 0.08), 1.3);
    }
    // mouth
    double mx = hx + r * 0.55, my = hy + r * 0.5;
    switch (b.mouth) {
    case 1:
    case 3: {
        // The opening is an ellipse whose half height grows from 0.12 r when shut to 0.3 r when
        // wide open. The teeth keep their size, so a shut mouth shows them as a snarl.
        Ellipse(cr, mx, my, r * 0.35, r * (0.12 + 0.18 * p.mouth));
        Shade(cr, Hex(0x5A1A2A), 1.1, 0.2);
        Polygon(cr, {mx - r * 0.2, my - r * 0.1, mx - r * 0.12, my + r * 0.12, mx - r * 0.04, my - r * 0.1});
        Polygon(cr, {mx + r * 0.12, my - r * 0.1, mx + r * 0.2, my + r * 0.12, mx + r * 0.28, my - r * 0.1});
        Flat(cr, kWhite);
        break;
    }
    case 2: // tusks up from the jaw
        Set(cr, kInk);
        cairo_set_line_width(cr, 1.4);
        cairo_move_to(cr, mx - r * 0.3, my);
        cairo_line_to(cr, mx + r * 0.35, my);
        cairo_stroke(cr);
        Polygon(cr, {mx - r * 0.25, my, mx - r * 0.18, my - r * 0.35, mx - r * 0.08, my});
        Polygon(cr, {mx + r * 0.2, my, mx + r * 0.27, my - r * 0.35, mx + r * 0.36, my});
        Shade(cr, Hex(0xFFF6E0), 0.9);
        break;
    case 4: // one big tooth
        Set(cr, kInk);
        cairo_set_line_width(cr, 1.4);
        cairo_move_to(cr, mx - r * 0.35, my);
        cairo_curve_to(cr, mx - r * 0.1, my + r * 0.12, mx + r * 0.2, my + r * 0.12, mx + r * 0.4,
                       my - r * 0.02);
        cairo_stroke(cr);
        Polygon(cr,
                {mx - r * 0.05, my + r * 0.05, mx + r * 0.02, my + r * 0.3, mx + r * 0.12, my + r * 0.05});
        Shade(cr, Hex(0xFFF6E0), 0.9);
        break;
    case 5: // beard
        cairo_move_to(cr, hx - r * 0.3, hy + r * 0.3);
        cairo_curve_to(cr, hx - r * 0.2, hy + r * 1.6, hx + r * 0.8, hy + r * 1.6, hx + r * 1.0,
                       hy + r * 0.3);
        cairo_curve_to(cr, hx + r * 0.6, hy + r * 0.55, hx, hy + r * 0.5, hx - r * 0.3, hy + r * 0.3);
        Shade(cr, Hex(0xF4FBFF), 1.6);
        break;
    default:
        Set(cr, kInk);
        cairo_set_line_width(cr, 1.4);
        cairo_move_to(cr, mx - r * 0.25, my);
        cairo_curve_to(cr, mx - r * 0.05, my + r * 0.15, mx + r * 0.15, my + r * 0.15, mx + r * 0.3,
                       my - r * 0.02);
        cairo_stroke(cr);
        break;
    }
    (void)boss;
}

void DrawBrute(cairo_t* cr, const UnitSpec& u, const Pose& p, bool boss) {
    Brute b = BruteFor(u.kind);
    // This has to agree with DrawUnit, which gives the bow poses to the kind 1 enemy but not to
    // the boss of that kind. With the melee pose a bow would never be drawn, whereas the sword
    // follows the swing.
    if (boss && b.weapon == kBow) b.weapon = kSword; // the skeleton king fights hand to hand
    double w = b.bulk, hgt = b.height;
    // Bosses take 15 percent of the trim colour into the outfit. The belt still uses b.outfit
    // itself, so it keeps the colour of the ordinary kind.
    Col outfit = boss ? Mix(b.outfit, b.trim, 0.15) : b.outfit;

    // legs
    double ph = p.leg >= 0 ? p.leg * 2 * M_PI : 0;
    double sw = p.leg >= 0 ? 0.5 * std::sin(ph) : 0;
    // The hip height scales with the figure, and the leg length follows from it so that a standing
    // foot ends 2 units above the ground. A height of 0.82 gives a hip at -14.76 and a leg of
    // 12.76.
    double hipY = -18 * hgt;
    // The robe reaches down to the ground, so a robed figure gets no legs and its run shows in the
    // bob and the lean alone.
    if (!b.Has(kRobe)) {
        for (int side = 0; side < 2; ++side) {
            double a = side == 0 ? sw : -sw;
            double hx = (side == 0 ? -6 : 6) * w;
            double len = -hipY - 2;
            double fx = hx + len * std::sin(a), fy = std::min(hipY + len * std::cos(a), -2.0);
            // Bones, wrapped legs and the rock body of kind 16 take the skin colour; the others
            // wear trousers in a darker shade of the outfit. The torso makes the same choice
            // further down.
            Col leg = b.Has(kBandages) || b.Has(kRibs) || u.kind == 16 ? b.skin : Darken(outfit, 0.15);
            Limb(cr, hx, hipY, fx, fy, 7 * w, side == 0 ? Darken(leg, 0.12) : leg);
            Ellipse(cr, fx + 2, fy, 5.5 * w, 3.8);
            Shade(cr, side == 0 ? Darken(b.skin, 0.3) : Darken(b.skin, 0.2));
        }
    }

    EnterBody(cr, p);

    // The shoulder line, from which arms, torso and head are placed. For a height of 1 it lies 46
    // units above the feet, for 0.82 about 37.7.
    double top = -46 * hgt;
    // cape and wings behind
    if (b.Has(kCape) || boss) {
        // Every boss has a cape, with or without the trait, and it is red instead of a dark shade
        // of the trim. Cape, wings and tail are painted first so that the torso covers where they
        // are attached.
        cairo_move_to(cr, -9 * w, top + 2);
        cairo_curve_to(cr, -22 * w, top + 14, -26 * w, -16, -24 * w, -6);
        cairo_line_to(cr, -4, -10);
        cairo_close_path(cr);
        Shade(cr, boss ? Hex(0xB0182E) : Darken(b.trim, 0.35));
    }
    if (b.Has(kWings)) {
        cairo_save(cr);
        // The wing's root becomes the origin so that the flap turns it about the shoulder blade.
        // The size follows the bulk but not the height.
        cairo_translate(cr, -6 * w, top + 6);
        cairo_rotate(cr, -(p.wing - 0.5) * 0.8);
        double l = 26 * w;
        cairo_move_to(cr, 0, 0);
        cairo_curve_to(cr, -l * 0.2, -l * 0.8, -l * 0.6, -l * 1.0, -l * 1.0, -l * 0.75);
        cairo_curve_to(cr, -l * 0.85, -l * 0.5, -l * 0.9, -l * 0.3, -l * 0.8, -l * 0.1);
        cairo_curve_to(cr, -l * 0.6, -l * 0.2, -l * 0.5, 0, -l * 0.45, l * 0.1);
        cairo_curve_to(cr, -l * 0.3, 0, -l * 0.1, l * 0.1, 0, 0);
        Shade(cr, Darken(b.skin, 0.25));
        cairo_restore(cr);
    }
    if (b.Has(kTail)) {
        cairo_move_to(cr, -8 * w, -20 * hgt);
        cairo_curve_to(cr, -22 * w, -18, -30 * w, -10, -34 * w, -22);
        cairo_curve_to(cr, -26 * w, -8, -18 * w, -6, -6 * w, -12);
        cairo_close_path(cr);
        Shade(cr, b.skin);
    }

    // back arm
    double shY = top + 6;
    // The rear hand hangs beside the hip until the cheer passes 0.5, then it goes up above the
    // shoulders.
    double backHandX = -14 * w - p.arm * 2, backHandY = p.arm > 0.5 ? top - 10 : -24 * hgt;
    if (b.Has(kBandages) && p.arm < 0.5) { // the mummy's arms reach forward
        // Both arms of a bandaged figure are held out in front; the matching test for the other
        // hand is further down. The cheer overrides both at the same limit.
        backHandX = 16 * w;
        backHandY = shY + 4;
    }
    Limb(cr, -6 * w, shY, backHandX, backHandY, 6 * w, Darken(b.skin, 0.12));
    if (b.Has(kShield)) {
        // Fixed to the rear hand, so the shield goes up with the arm in victory. It is painted
        // before the torso, which covers part of it.
        Ellipse(cr, backHandX + 2, backHandY - 2, 9, 11);
        Shade(cr, b.trim, 1.8, 0.5);
        Ellipse(cr, backHandX + 2, backHandY - 2, 3.5, 4);
        Shade(cr, Hex(0xC0304A), 1);
    }

    // torso
    if (b.Has(kRobe)) {
        cairo_move_to(cr, -10 * w, top);
        cairo_line_to(cr, 9 * w, top);
        cairo_curve_to(cr, 14 * w, -24, 16 * w, -10, 17 * w, 0);
        cairo_line_to(cr, -17 * w, 0);
        cairo_curve_to(cr, -15 * w, -10, -14 * w, -24, -10 * w, top);
        cairo_close_path(cr);
        Shade(cr, outfit);
        Polygon(cr, {-2, top + 2, 2, top + 2, 4, -2, -4, -2});
        Flat(cr, WithAlpha(b.trim, 0.8));
    } else {
        // The half width of the torso, scaled by the bulk: 13 normally, 16 with the belly trait.
        // For a bulk of 1.35 with a belly it is 21.6.
        double bw = (b.Has(kBelly) ? 16 : 13) * w;
        cairo_move_to(cr, -bw * 0.8, top);
        cairo_curve_to(cr, -bw * 0.2, top - 3, bw * 0.4, top - 3, bw * 0.85, top);
        cairo_curve_to(cr, bw * 1.1, top + 12, bw * 1.05, -20 * hgt, bw * 0.8, -14 * hgt);
        cairo_line_to(cr, -bw * 0.85, -14 * hgt);
        cairo_curve_to(cr, -bw * 1.0, -22 * hgt, -bw * 1.0, top + 10, -bw * 0.8, top);
        cairo_close_path(cr);
        Shade(cr, b.Has(kRibs) || b.Has(kBandages) || u.kind == 16 ? b.skin : outfit);
        if (b.Has(kBelly)) {
            Ellipse(cr, 5 * w, -25 * hgt, 11 * w, 10 * hgt);
            Shade(cr, b.skin, 1.6);
        }
        if (b.Has(kRibs)) {
            Set(cr, kInk);
            cairo_set_line_width(cr, 1.6);
            for (int i = 0; i < 3; ++i) {
                double yy = top + 7 + i * 6;
                cairo_move_to(cr, -8 * w, yy);
                cairo_curve_to(cr, -2, yy + 2, 4, yy + 2, 9 * w, yy);
            }
            cairo_stroke(cr);
            // A cloth around the hips in the outfit colour, which the bare ribcage does not show
            // otherwise. It takes the place of the belt, which is left out for this trait.
            RoundRect(cr, -12 * w, -22 * hgt, 24 * w, 8, 3);
            Shade(cr, outfit, 1.2);
        }
        if (b.Has(kBandages)) {
            Set(cr, Darken(b.skin, 0.2));
            cairo_set_line_width(cr, 1.5);
            for (int i = 0; i < 5; ++i) {
                cairo_move_to(cr, -12 * w, top + 4 + i * 6);
                cairo_line_to(cr, 12 * w, top + 1 + i * 6.5);
            }
            cairo_stroke(cr);
        }
        if (u.kind == 16) { // rocky plates and moss
            Polygon(cr, {-8, top + 4, 4, top + 2, 8, top + 14, -4, top + 16});
            Shade(cr, Darken(b.skin, 0.15), 1.4);
            Ellipse(cr, -6, top + 2, 7, 3);
            Flat(cr, b.trim);
            Glow(cr, 2, -28, 6, WithAlpha(b.glow, 0.8));
        }
        if (!b.Has(kRibs) && !b.Has(kBandages) && u.kind != 16) { // belt
            RoundRect(cr, -bw * 0.9, -20 * hgt, bw * 1.85, 5, 2);
            Shade(cr, Darken(b.outfit, 0.35), 1.1);
            RoundRect(cr, -2, -21 * hgt, 6, 7, 1.5);
            Shade(cr, b.trim, 0.9, 0.6);
        }
        if (u.kind == 20 || u.kind == 9 || u.kind == 23 || boss) { // shoulder plate
            // Worn by three kinds and by bosses, golden for the latter. The test sits in the
            // branch without a robe, so a robed boss has no plate.
            Ellipse(cr, 2 * w, top + 3, 9 * w, 5.5);
            Shade(cr, boss ? Hex(0xFFC928) : b.trim, 1.4, 0.6);
        }
    }
    if (b.Has(kFlames)) {
        for (int i = 0; i < 3; ++i)
            Glow(cr, -6 + i * 6, top + 2, 6, Hex(0xFFB020, 0.7));
    }

    // head
    double hr = 14 * std::sqrt(w) * (b.head == 6 ? 1.05 : 1);
    // The head radius grows with the square root of the bulk, so heavy figures look broad rather
    // than big-headed: a bulk of 1.35 gives 16.3 instead of 18.9. Placing the centre 0.82 of the
    // radius above the shoulders sinks the chin into the torso.
    double hx = 3 * w, hy = top - hr * 0.82;
    BruteHead(cr, b, hx, hy, hr, p, boss);
    if (boss) Crown(cr, hx - 1, hy - hr * 0.78, hr * 1.25);

    // front arm with the weapon
    double handX = 14 * w + p.swing * 6, handY = shY + 10 - p.swing * 4;
    // A blow carries the hand 6 units forward and 4 up, on top of the weapon's own turn in
    // WeaponDraw. The cheer and the outstretched arms of the bandaged figure replace this
    // position.
    if (p.arm > 0.5) {
        handX = 12 * w;
        handY = top - 14;
    }
    if (b.Has(kBandages) && p.arm < 0.5) {
        handX = 20 * w + p.swing * 4;
        handY = shY + 2;
    }
    if (b.weapon == kBow) {
        // the skeleton's bow reuses the archer's, in bone colours
        ArcherLook bone{b.outfit, b.skin, b.outfit, Hex(0x8E7A5A), Hex(0xFF4A4A), 0};
        // The same pull formula as in DrawArcher, so the shared attack frames bend both bows
        // alike. Tier 0 is passed to Bow, which leaves out the glowing tips and the coloured
        // arrowhead.
        double pull = p.draw >= 0 ? 4 + 12 * p.draw : 0;
        Limb(cr, 2, shY, 16, shY + 8, 5, b.skin);
        Bow(cr, 17, shY + 8, 32, pull, bone, 0, p.draw > 0.01 && !p.loosed, p.loosed);
    } else {
        // The weapon comes before the arm and the hand, so that the fist closes over the grip.
        // Kind 19 then gets a second, smaller dagger beside the first.
        WeaponDraw(cr, b.weapon, handX, handY, p.swing, b, boss ? 1.15 : 1.0);
        Limb(cr, 6 * w, shY, handX, handY, 6 * w, b.skin);
        if (b.weapon == kDagger && u.kind == 19)
            WeaponDraw(cr, kDagger, handX - 4, handY + 2, p.swing, b, 0.8);
    }
    Ellipse(cr, handX, handY, 3.8 * w, 3.8 * w);
    Shade(cr, b.skin, 1.3);

    // attack effect: a swoosh arc of the blow
    if (p.fx > 0 && b.weapon != kBow) {
        // The path is emptied first because cairo_arc would otherwise draw a line from a leftover
        // point to the start of the arc. Strength sets both opacity and width: at 0.45 the arc is
        // 1.8 wide and about a third opaque.
        cairo_new_path(cr);
        cairo_arc(cr, 10 * w, shY, 28 * w, -1.2, 0.4);
        Set(cr, WithAlpha(kWhite, 0.75 * p.fx));
        cairo_set_line_width(cr, 4 * p.fx);
        cairo_stroke(cr);
    }
    cairo_restore(cr);
}

// Four-legged kinds: wolf (2), hellhound (15) and, crowned with three heads, the
// hound's boss.
void DrawBeast(cairo_t* cr, const UnitSpec& u, const Pose& p, bool boss) {
    bool hound = u.kind == 15;
    Col fur = hound ? Hex(0x9B2A24) : Hex(0x8D99AE);
    Col belly = hound ? Hex(0x2B1D2E) : Hex(0xE8ECF2);
    Col eye = hound ? Hex(0xFFE04A) : Col{0, 0, 0, 0};
    double ph = p.leg >= 0 ? p.leg * 2 * M_PI : 0;
    // The leg's upper end follows the bob and its foot does not, so the leg stretches as the body
    // rises. `phase` shifts the leg within the run cycle; standing leaves it straight under the
    // hip.
    auto leg = [&](double x, double phase, bool back) {
        double a = p.leg >= 0 ? 0.55 * std::sin(ph + phase) : 0;
        double fx = x + 15 * std::sin(a),
               fy = -2 - (p.leg >= 0 ? 3 * std::max(0.0, std::cos(ph + phase)) : 0);
        Limb(cr, x, -20 + p.bob, fx, fy, 6, back ? Darken(fur, 0.18) : fur);
        Ellipse(cr, fx + 1.5, fy, 4.5, 3);
        Shade(cr, Darken(fur, 0.3), 1.2);
    };
    // Diagonal legs share a phase: the far hind and the near front leg use 0.5, the other two 3.6.
    // The difference of 3.1 is almost half a turn, which makes a trot. The far pair is drawn
    // before the body and the near pair after it.
    leg(-16, 0.5, true);
    leg(14, 3.6, true);

    // A long, low body tilts about a point 24 up and by half the lean, since the full angle would
    // lift or sink its ends too far from the legs.
    EnterBody(cr, p, 24, 0.5);
    // tail
    cairo_move_to(cr, -22, -32);
    cairo_curve_to(cr, -34, -38, -40, -44, -44, -52);
    cairo_curve_to(cr, -36, -46, -28, -30, -20, -24);
    cairo_close_path(cr);
    Shade(cr, hound ? Hex(0xFF8A1F) : fur);
    // body
    Ellipse(cr, -2, -28, 25, 13);
    Shade(cr, fur);
    Ellipse(cr, 2, -22, 16, 6);
    Flat(cr, WithAlpha(belly, 0.8));
    if (hound) // fiery mane
        for (int i = 0; i < 5; ++i) {
            Polygon(cr, {-12.0 + i * 5, -38, -9.0 + i * 5, -50.0 + (i % 2) * 4, -6.0 + i * 5, -38});
            Shade(cr, Hex(0xFFB020), 1, 0.7);
        }
    if (boss) { // collar with spikes
        Ellipse(cr, 17, -34, 5, 10);
        Shade(cr, Hex(0x3B2B2B), 1.2);
    }
    cairo_restore(cr);
    leg(-12, 3.6, false);
    leg(18, 0.5, false);

    cairo_save(cr);
    // The heads follow the bob but not the lean, so they have a frame of their own instead of
    // going through EnterBody.
    cairo_translate(cr, 0, p.bob);
    int heads = boss && hound ? 3 : 1;
    // the three-headed hound: heads fanned out back to front, the crown on the middle one
    static const double kHeadX[3] = {14, 32, 22}, kHeadY[3] = {-60, -46, -31}, kTilt[3] = {-0.3, 0, 0.3};
    // Three heads are painted in table order, each in its own frame, tilted from 0.3 radians up to
    // 0.3 down and scaled to 0.85 to make room. The one with index 1 keeps the full fur colour and
    // wears the crown.
    for (int h = 0; h < heads; ++h) {
        double hx = heads == 3 ? kHeadX[h] : 26, hy = heads == 3 ? kHeadY[h] : -42;
        double sc = heads == 3 ? 0.85 : 1;
        cairo_save(cr);
        cairo_translate(cr, hx, hy);
        cairo_rotate(cr, heads == 3 ? kTilt[h] : 0);
        cairo_scale(cr, sc, sc);
        Polygon(cr, {-6, -6, -6, -20, 2, -10});
        Shade(cr, fur);
        Ellipse(cr, 0, 0, 12, 11);
        double jaw = p.mouth * 4;
        Ellipse(cr, 12, 3 + jaw * 0.3, 10, 6);
        Shade(cr, h == 1 || heads == 1 ? fur : Darken(fur, 0.1));
        if (p.mouth > 0.45) {
            Ellipse(cr, 14, 7, 6, 1.5 + jaw * 0.6);
            Shade(cr, Hex(0x8E1F3A), 1);
            Polygon(cr, {12, 5, 13.5, 8.5, 15, 5});
            Flat(cr, kWhite);
        }
        Ellipse(cr, 21, 1, 2.6, 2);
        Flat(cr, kInk);
        // As in BruteHead, open eyes are replaced by fierce ones.
        Eye(cr, 4, -3, 4.2, p.eyes == 0 ? 3 : p.eyes, eye);
        if (boss && (heads == 1 || h == 1)) Crown(cr, -2, -9, 14);
        cairo_restore(cr);
    }
    if (p.fx > 0) Glow(cr, 48, -38, 12 * p.fx, WithAlpha(hound ? Hex(0xFFB020) : kWhite, 0.8));
    cairo_restore(cr);
}

// The bat (3): hovers above its shadow, wings beating.
void DrawBat(cairo_t* cr, const UnitSpec& u, const Pose& p, bool boss) {
    Col fur = boss ? Hex(0x8E1B3E) : Hex(0x6B4C9A), wing = boss ? Hex(0x5A1228) : Hex(0x4A3470);
    // The body floats 46 units up and doubles the bob: idling takes it as high as 52.4. In the
    // fall the positive bob lowers it to 18 above the ground.
    double hover = -46 + p.bob * 2 + (p.leg >= 0 ? -3 : 0);
    // The run replaces the pose's wing value by full strokes. With phases 0, 0.25, 0.5 and 0.75 it
    // gives 1, 0, 1, 0, so the wings beat twice per run cycle.
    double flap = p.leg >= 0 ? (std::fmod(p.leg * 2, 1.0) < 0.5 ? 1.0 : 0.0) : p.wing;
    cairo_save(cr);
    cairo_translate(cr, 0, hover);
    for (int side = 0; side < 2; ++side) {
        cairo_save(cr);
        double dir = side == 0 ? -1 : 1;
        // The wing is drawn once and mirrored for the other side. Since the rotation comes after
        // the mirroring, one and the same angle raises both wings.
        cairo_scale(cr, dir, 1);
        cairo_rotate(cr, -(flap - 0.5) * 0.9 + (side == 0 ? 0.15 : 0));
        double l = 34;
        cairo_move_to(cr, 4, -2);
        cairo_curve_to(cr, l * 0.3, -l * 0.6, l * 0.8, -l * 0.6, l, -l * 0.3);
        cairo_curve_to(cr, l * 0.85, -l * 0.05, l * 0.8, l * 0.1, l * 0.7, l * 0.2);
        cairo_curve_to(cr, l * 0.6, l * 0.02, l * 0.5, l * 0.05, l * 0.42, l * 0.22);
        cairo_curve_to(cr, l * 0.35, l * 0.05, l * 0.25, l * 0.05, 4, 6);
        cairo_close_path(cr);
        Shade(cr, side == 0 ? Darken(wing, 0.2) : wing);
        cairo_restore(cr);
    }
    Polygon(cr, {-8, -10, -12, -24, -2, -12});
    Polygon(cr, {4, -12, 8, -25, 10, -10});
    Ellipse(cr, 0, 0, 14, 13);
    Shade(cr, fur);
    Ellipse(cr, 2, 5, 8, 6);
    Flat(cr, WithAlpha(Lighten(fur, 0.4), 0.8));
    Eye(cr, 4, -3, 4.2, p.eyes == 0 ? 3 : p.eyes, Hex(0xFF4A4A));
    Eye(cr, 11, -3, 3.4, p.eyes == 0 ? 3 : p.eyes, Hex(0xFF4A4A));
    Polygon(cr, {5, 6, 6.5, 11, 8, 6});
    Polygon(cr, {10, 6, 11.5, 10, 13, 6});
    Flat(cr, kWhite);
    if (boss) Crown(cr, 2, -12, 16);
    if (p.fx > 0) Glow(cr, 26, 4, 12 * p.fx, Hex(0xFF4A4A, 0.7));
    cairo_restore(cr);
}

// The slime (4): a wobbling jelly dome.
void DrawSlime(cairo_t* cr, const UnitSpec& u, const Pose& p, bool boss) {
    Col jelly = boss ? Hex(0x4AB8FF) : Hex(0x5EDC8A);
    // Running alternates between 1.15 and 0.85 by the sign of bob, so the slime hops. Otherwise it
    // swells as bob goes negative: the -3.2 of the idle pose gives about 1.1. This works on top of
    // the squash applied in DrawUnit.
    double sq = p.leg >= 0 ? (p.bob < 0 ? 1.15 : 0.85) : 1 + p.bob * -0.03;
    // Width shrinks with the square root of the height factor, so that the volume seems to stay
    // the same: at 0.85 the half width is 28.2 and the height 28.9, at 1.15 they are 24.2 and
    // 39.1.
    double w = 26 / std::sqrt(sq), h = 34 * sq;
    // The whole figure is already moved by p.x; pushing the top a further 0.8 of it makes the
    // jelly bend into a lunge while its base lags. Face and crown use shares of the same value to
    // stay on the surface.
    double lean = p.x * 0.8;
    cairo_move_to(cr, -w, -1);
    cairo_curve_to(cr, -w * 1.1, -h * 0.7, -w * 0.4 + lean, -h, lean * 0.5, -h);
    cairo_curve_to(cr, w * 0.5 + lean, -h, w * 1.1, -h * 0.6, w, -1);
    cairo_close_path(cr);
    ShadeOutlined(cr, WithAlpha(jelly, 0.92), OutlineOf(jelly), 2.2, 0.45);
    Highlight(cr, -w * 0.45 + lean * 0.3, -h * 0.72, w * 0.22, h * 0.12, 0.7);
    Ellipse(cr, -w * 0.3, -h * 0.25, 3, 3);
    Ellipse(cr, w * 0.5, -h * 0.15, 2, 2);
    Flat(cr, WithAlpha(Lighten(jelly, 0.5), 0.7));
    double fx = 6 + lean * 0.6, fy = -h * 0.5;
    Eye(cr, fx, fy, 4.8, p.eyes, Col{0, 0, 0, 0});
    Eye(cr, fx + 11, fy, 4.0, p.eyes, Col{0, 0, 0, 0});
    Ellipse(cr, fx + 5.5, fy + 8, 3 + p.mouth * 2, 1.5 + p.mouth * 2.5);
    Shade(cr, Hex(0x2B5A3A), 0.8);
    if (boss) Crown(cr, lean * 0.5, -h + 3, 20);
}

// The giant spider (6): round body, eight legs.
void DrawSpider(cairo_t* cr, const UnitSpec& u, const Pose& p, bool boss) {
    Col body = boss ? Hex(0x2B1D3E) : Hex(0x4B3A5A);
    double ph = p.leg >= 0 ? p.leg * 2 * M_PI : 0;
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < 4; ++i) {
            // Knees and feet spread out from the middle of the row: the factor (i - 1.5) puts the
            // feet 27 and 9 units to either side of where the legs start. Start and knee follow
            // the bob, the feet stay down.
            double baseX = -4 + i * 5, baseY = -24 + p.bob;
            // Neighbouring legs are 1.6 radians apart in phase and the two rows half a turn, so
            // the legs ripple instead of moving together. The foot takes 1.5 times the knee's
            // sway.
            double wig = p.leg >= 0 ? 4 * std::sin(ph + i * 1.6 + pass * M_PI) : 0;
            double kneeX = baseX + (i - 1.5) * 12 + wig, kneeY = -38 + p.bob;
            double footX = baseX + (i - 1.5) * 18 + wig * 1.5, footY = -2;
            cairo_move_to(cr, baseX, baseY);
            cairo_line_to(cr, kneeX, kneeY);
            cairo_line_to(cr, footX, footY);
            // The leg is one bent line, and a round join keeps the knee from ending in a sharp
            // spike.
            cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
            StrokeEdged(cr, pass == 0 ? Darken(body, 0.2) : body, pass == 0 ? 3 : 3.6, OutlineOf(body),
                        pass == 0 ? 6.5 : 7.5);
            if (pass == 0 && i == 1) { // body between the leg rows
                Ellipse(cr, -14, -28 + p.bob, 18, 15);
                Shade(cr, body);
                Polygon(cr, {-14, -36 + p.bob, -9, -28 + p.bob, -14, -20 + p.bob, -19, -28 + p.bob});
                Flat(cr, Hex(0xE23D3D));
                Ellipse(cr, 8, -24 + p.bob + p.x * 0.2, 11, 10);
                Shade(cr, Lighten(body, 0.1));
                for (int e = 0; e < 4; ++e) {
                    Ellipse(cr, 9 + (e % 2) * 5, -28 + p.bob + (e / 2) * 4, 1.8, 1.8);
                    // These eyes do not go through Eye, so of the pose's eye modes the spider
                    // shows just the knocked-out one, by turning them dark.
                    Flat(cr, p.eyes == 2 ? kInk : Hex(0xFF3B3B));
                }
                Polygon(cr, {15, -19 + p.bob, 17, -12 + p.bob, 19, -19 + p.bob});
                Flat(cr, kWhite);
                if (boss) Crown(cr, 8, -33 + p.bob, 14);
            }
        }
    if (p.fx > 0) Glow(cr, 26, -20, 12 * p.fx, Hex(0x9BE23B, 0.8));
}

// The ghost (7): a floating sheet that waves at the hem.
void DrawGhost(cairo_t* cr, const UnitSpec& u, const Pose& p, bool boss) {
    Col sheet = boss ? Hex(0xCFC2FF) : Hex(0xEEF0FF);
    // Upward bob is doubled for a floating look, while the downward bob of the fall is halved: its
    // 14 units lower the sheet by 7, which leaves it 1 unit above the ground instead of sinking
    // through.
    double hover = -8 + p.bob * (p.bob > 0 ? 0.5 : 2);
    cairo_save(cr);
    cairo_translate(cr, p.leg >= 0 ? 0 : 0, hover);
    cairo_rotate(cr, p.lean * 1.5);
    // Running takes the hem through one full wave per cycle; in the other states the small changes
    // of bob are enough to make it stir.
    double wave = p.leg >= 0 ? p.leg * 2 * M_PI : p.bob;
    cairo_move_to(cr, -20, -4);
    cairo_curve_to(cr, -24, -40, -12, -62, 4, -62);
    cairo_curve_to(cr, 20, -62, 26, -40, 22, -4);
    for (int i = 0; i < 4; ++i) {
        // The four scallops are 10.5 wide and run from the right edge at 22 to 22 - 42 = -20, the
        // point where the outline began. Changing the count or the width would leave a slanted
        // closing edge.
        double x0 = 22 - i * 10.5;
        cairo_curve_to(cr, x0 - 3, 2 + 3 * std::sin(wave + i), x0 - 7, 2 + 3 * std::sin(wave + i), x0 - 10.5,
                       -4);
    }
    cairo_close_path(cr);
    ShadeOutlined(cr, WithAlpha(sheet, 0.93), Hex(0x6B6BA8), 2.2, 0.3);
    Eye(cr, 4, -40, 5, p.eyes == 0 ? 0 : p.eyes, boss ? Hex(0x8A4AFF) : Col{0, 0, 0, 0});
    Eye(cr, 15, -40, 4.2, p.eyes == 0 ? 0 : p.eyes, boss ? Hex(0x8A4AFF) : Col{0, 0, 0, 0});
    Ellipse(cr, 10, -28, 3 + p.mouth * 1.5, 2 + p.mouth * 3);
    Flat(cr, Hex(0x3A2A5A));
    // The small hand goes up with the swing, the ghost's counterpart of a weapon stroke.
    Ellipse(cr, 22, -26 - p.swing * 6, 5, 4);
    Shade(cr, WithAlpha(sheet, 0.93), 1.6);
    if (boss) Crown(cr, 4, -59, 18);
    if (p.fx > 0) Glow(cr, 32, -26, 14 * p.fx, Hex(0xB9A6FF, 0.8));
    cairo_restore(cr);
}

// The fire elemental (18): a living flame over glowing embers.
void DrawElemental(cairo_t* cr, const UnitSpec& u, const Pose& p, bool boss) {
    double flick = p.leg >= 0 ? p.leg * 2 * M_PI : p.bob;
    Glow(cr, 0, -10, 24, Hex(0xFF8A1F, 0.6));
    cairo_save(cr);
    // The descent is halved as for the ghost, so the flame settles at the ground as it dies; its
    // rise is not enlarged.
    cairo_translate(cr, 0, -6 + p.bob * (p.bob > 0 ? 0.5 : 1));
    // One outline scaled about its base serves for the nested layers, from the dark outer flame to
    // the bright core. The flicker moves the two tips by up to 2 units with sine and cosine, so
    // they do not sway in step.
    auto flame = [&](double s, Col c) {
        cairo_move_to(cr, -18 * s, 0);
        cairo_curve_to(cr, -26 * s, -24 * s, -10 * s, -36 * s, -12 * s + std::sin(flick) * 2, -58 * s);
        cairo_curve_to(cr, -2 * s, -44 * s, 4 * s, -50 * s, 6 * s + std::cos(flick) * 2, -66 * s);
        cairo_curve_to(cr, 12 * s, -48 * s, 22 * s, -40 * s, 22 * s, -30 * s);
        cairo_curve_to(cr, 26 * s, -14 * s, 18 * s, 0, 0, 2 * s);
        cairo_close_path(cr);
        Shade(cr, c, s > 0.9 ? 2.0 : 0, 0.5);
    };
    flame(1.0, boss ? Hex(0xFF3B1F) : Hex(0xFF7A1F));
    flame(0.7, Hex(0xFFB020));
    flame(0.42, Hex(0xFFF0A0));
    Eye(cr, 4, -26, 4.5, p.eyes == 0 ? 3 : p.eyes, Col{0, 0, 0, 0});
    Eye(cr, 13, -26, 3.8, p.eyes == 0 ? 3 : p.eyes, Col{0, 0, 0, 0});
    Ellipse(cr, 9, -17, 3 + p.mouth * 2, 1.5 + p.mouth * 2.5);
    Flat(cr, Hex(0x8E1F1F));
    if (boss) Crown(cr, 2, -58, 18);
    if (p.fx > 0) {
        for (int i = 0; i < 3; ++i) {
            Ellipse(cr, 30 + i * 6, -26 + i * 2, (6 - i) * p.fx, (5 - i) * p.fx);
            Shade(cr, Hex(0xFFB020), 1, 0.6);
        }
    }
    cairo_restore(cr);
}

using FoeDrawer = void (*)(cairo_t*, const UnitSpec&, const Pose&, bool boss);

// Keeps the drawer and the fall of a kind together: DrawUnit takes the fall to build the pose and
// DrawFoe takes the drawer, so a body and the way it falls cannot be chosen apart.
struct FoeBody {
    int kind;
    FoeDrawer draw;
    Fall fall;
};

// The enemy kinds with a body of their own; every other kind is a standing figure
// (DrawBrute) that topples backwards.
const FoeBody kFoeBodies[] = {
    {2, DrawBeast, Fall::Collapse},  {15, DrawBeast, Fall::Collapse}, {3, DrawBat, Fall::Sink},
    {4, DrawSlime, Fall::Collapse},  {6, DrawSpider, Fall::Collapse}, {7, DrawGhost, Fall::Sink},
    {18, DrawElemental, Fall::Sink},
};

// Kinds missing from the table, unknown ones included, come back as a standing figure, so the draw
// pointer is set in every case and can be called without a test.
FoeBody FoeBodyOf(int kind) {
    for (const FoeBody& body : kFoeBodies)
        if (body.kind == kind) return body;
    return {kind, DrawBrute, Fall::Back};
}

void DrawFoe(cairo_t* cr, const UnitSpec& u, const Pose& p) {
    bool boss = u.family == Family::Boss;
    // bosses stand a head taller than the kind they lead
    double sz = boss ? 1.02 : 0.84 + 0.004 * u.kind;
    // Ordinary foes grow slightly with their kind, from 0.84 for kind 0 to 0.932 for kind 23,
    // while bosses share 1.02. The scale is undone when DrawUnit closes its group.
    cairo_scale(cr, sz, sz);
    FoeBodyOf(u.kind).draw(cr, u, p, boss);
}

} // namespace

std::vector<UnitSpec> UnitSpecs(const std::string& path, std::string& error) {
    std::vector<UnitSpec> out;
    Table table;
    // A table that cannot be read gives an empty list, with `error` handed to ReadTable to report
    // the cause. The columns come back in the order of the names asked for here, which the indices
    // below rely on.
    if (!ReadTable(path, {"id", "poolType", "attackType", "iconName"}, table, error)) return out;
    const int cId = table.columns[0], cPool = table.columns[1], cAttack = table.columns[2],
              cIcon = table.columns[3];
    // Player pools come in tiers: Player1..Player12 dragons, Player13..Player24 archers.
    std::vector<int> tierStart(25, 0);
    // Counts the boss rows met so far. The order of the rows thus decides which kind a boss looks
    // like, and inserting one shifts the bosses after it.
    int bossIndex = 0;
    for (const auto& f : table.rows) {
        UnitSpec u;
        u.id = std::atoi(f[cId].c_str());
        u.icon = f[cIcon];
        u.ranged = f[cAttack] == "2";
        const std::string& pool = f[cPool];
        if (u.id <= 100) {
            // Ids up to 100 are expected to have a pool from Player1 to Player24: the first six
            // characters are skipped and the number is used as an index into tierStart. Player13
            // starts again at tier 0, since archers have their own twelve looks.
            int tierPool = std::atoi(pool.c_str() + 6); // "PlayerN"
            u.family = u.id <= 50 ? Family::Dragon : Family::Archer;
            u.tier = (tierPool - 1) % 12;
            // Both families count levels from 1 to 50, so id 51 is the level 1 archer and id 100
            // the level 50 one.
            u.level = (u.id - 1) % 50 + 1;
            // Zero stands for a pool not seen yet, and its first row sets the start. The step is
            // the distance from that id, so rows have to come in ascending order: ids 5, 6 and 7
            // in one pool give steps 0, 1 and 2.
            if (!tierStart[tierPool]) tierStart[tierPool] = u.id;
            u.step = u.id - tierStart[tierPool];
        } else if (pool.rfind("Enemy", 0) == 0) {
            // rfind with position 0 tests whether the name begins with "Enemy". Pools are numbered
            // from 1 and kinds from 0, so Enemy1 becomes kind 0, the first row of kBrutes.
            u.family = Family::Enemy;
            u.kind = std::atoi(pool.c_str() + 5) - 1;
        } else {
            u.family = Family::Boss;
            u.kind = bossIndex++; // bosses lead the enemy kinds in table order
        }
        out.push_back(u);
    }
    return out;
}

void DrawUnit(cairo_t* cr, const UnitSpec& u, State state, int frame, int size) {
    // The enemy of kind 1 carries a bow and needs the bow poses too. Its boss is left out on
    // purpose of the family test, in line with the sword DrawBrute gives it.
    bool archer = u.family == Family::Archer || (u.family == Family::Enemy && u.kind == 1);
    Fall fall = u.family == Family::Dragon   ? Fall::Forward
                : u.family == Family::Archer ? Fall::Back
                                             : FoeBodyOf(u.kind).fall;
    Pose p = PoseFor(state, frame, archer, fall);
    if (u.family == Family::Boss && state == State::Victory) p.y *= 0.6; // big bodies hop lower
    // Figures are designed in a space 110 units wide, so the same coordinates serve any picture
    // size; at 220 pixels one unit is two pixels. The origin moves to the middle of the ground
    // line.
    double unit = size / 110.0;
    double feetY = size * (1 - kFeetFraction);
    cairo_save(cr);
    cairo_translate(cr, size / 2.0, feetY);
    cairo_scale(cr, unit, unit);
    // ground shadow, smaller while airborne
    double air = std::clamp(-p.y / 20.0, 0.0, 1.0);
    // Drawn before the group, so the shadow neither jumps nor falls with the figure, but it fades
    // by the same alpha. At the victory peak y is -13, which gives air = 0.65 and a half width of
    // about 23 instead of 30.
    Ellipse(cr, 0, 0, 30 * (1 - 0.35 * air), 4.5 * (1 - 0.35 * air));
    Flat(cr, {0, 0, 0, 0.22 * p.alpha});

    // The figure is collected in a group and faded as a whole. Fading each shape by itself would
    // let the hidden parts, such as a far leg behind the body, show through.
    cairo_push_group(cr);
    // The last transform applies first: the figure is squashed towards its feet, then turned about
    // the point pivotY above them, then moved by the pose's offset.
    cairo_translate(cr, p.x, p.y - p.pivotY);
    cairo_rotate(cr, p.rot);
    cairo_translate(cr, 0, p.pivotY);
    cairo_scale(cr, 1, p.squash);
    switch (u.family) {
    case Family::Dragon:
        DrawDragon(cr, u, p);
        break;
    case Family::Archer:
        DrawArcher(cr, u, p);
        break;
    default:
        DrawFoe(cr, u, p);
        break;
    }
    // Closing the group also restores the state saved when it was opened, so the transforms and
    // level scales set while drawing end here. The outer restore then undoes the placing of the
    // feet.
    cairo_pop_group_to_source(cr);
    cairo_paint_with_alpha(cr, p.alpha);
    cairo_restore(cr);
}

// Foes carry no level of their own, since UnitSpecs sets one for player units alone. DrawBadge
// does not test this, so the caller has to ask first.
bool HasBadge(const UnitSpec& u) {
    return u.family == Family::Dragon || u.family == Family::Archer;
}

void DrawBadge(cairo_t* cr, const UnitSpec& u, int size) {
    static const uint32_t kBadge[12] = {0x3BB273, 0xE8553D, 0x3D9BE9, 0x8A63D2, 0x9B7A55, 0x2EC4B6,
                                        0x7FB800, 0x5B4B8A, 0xF2A900, 0xE0B84A, 0x3A3C8C, 0xC0143C};
    // A radius of 0.46 leaves 4 percent of the picture free on each side, which gives the outline
    // room. The colour follows the tier, clamped like the looks.
    double r = size * 0.46;
    Badge(cr, size / 2.0, size / 2.0, r, u.level, Hex(kBadge[std::clamp(u.tier, 0, 11)]));
}

} // namespace art
