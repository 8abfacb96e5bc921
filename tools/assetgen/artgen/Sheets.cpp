/*
 * Renders units into PNG contact sheets. The first pass gives each unit a row of small frames and
 * splits the list over numbered files; the second draws a selection of units large and idle into
 * one close-up image. A failed write is remembered in the result but does not stop the remaining
 * images.
 */
#include "Sheets.h"

#include <filesystem>

#include "Atlas.h"
#include "Paint.h"

namespace art {

bool WriteSheets(const std::string& dir, const std::vector<UnitSpec>& units) {
    std::filesystem::create_directories(dir);
    // The 20 columns are five states of four frames, so f / 4 is the state and f % 4 the frame;
    // column 13 is state 3, frame 1.
    const int cell = 96, perRow = 20, perSheet = 25;
    bool ok = true;
    for (size_t first = 0; first < units.size(); first += perSheet) {
        // The last sheet is only as tall as it needs to be: 30 units give sheets of 25 and 5 rows.
        size_t count = std::min<size_t>(perSheet, units.size() - first);
        cairo_surface_t* s =
            cairo_image_surface_create(CAIRO_FORMAT_ARGB32, perRow * cell, static_cast<int>(count) * cell);
        cairo_t* cr = cairo_create(s);
        for (size_t i = 0; i < count; ++i)
            for (int f = 0; f < perRow; ++f) {
                cairo_save(cr);
                cairo_rectangle(cr, f * cell, i * cell, cell, cell);
                Set(cr, ((f / 4) % 2) ? Hex(0xE8F0E0) : Hex(0xF6F2E6));
                cairo_fill(cr);
                cairo_translate(cr, f * cell, i * cell);
                // The unit is drawn in a 128 box and shrunk by 0.75 to fit the cell.
                cairo_scale(cr, cell / 128.0, cell / 128.0);
                DrawUnit(cr, units[first + i], static_cast<State>(f / 4), f % 4, 128);
                cairo_restore(cr);
            }
        cairo_destroy(cr);
        // The write comes before "&& ok" so that it still runs after an earlier failure.
        ok = WritePng(s, dir + "/units_" + std::to_string(first / perSheet + 1) + ".png") && ok;
        cairo_surface_destroy(s);
    }
    // a close look at one unit of every kind of body, at twice the game's size
    const int big = 256;
    std::vector<const UnitSpec*> pick;
    for (const auto& u : units)
        if ((u.family == Family::Dragon || u.family == Family::Archer)
                ? u.level % 10 == 5
                : u.kind % 4 == (u.family == Family::Boss ? 0 : 2))
            pick.push_back(&u);
    // Rounds up, so 9 picks take 2 rows.
    int cols = 8, rows = (static_cast<int>(pick.size()) + cols - 1) / cols;
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, cols * big, rows * big);
    cairo_t* cr = cairo_create(s);
    Set(cr, Hex(0xF6F2E6));
    cairo_paint(cr);
    for (size_t i = 0; i < pick.size(); ++i) {
        cairo_save(cr);
        cairo_translate(cr, (i % cols) * big, (i / cols) * big);
        DrawUnit(cr, *pick[i], State::Idle, 0, big);
        cairo_restore(cr);
    }
    cairo_destroy(cr);
    ok = WritePng(s, dir + "/close.png") && ok;
    cairo_surface_destroy(s);
    return ok;
}

} // namespace art
