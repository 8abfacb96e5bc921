#pragma once
// The units: dragons and archers of the player, the enemy kinds and their crowned
// bosses, each drawn facing right with the feet at the bottom centre, in any of the
// animator's states and frames.

#include <cairo.h>

#include <string>
#include <vector>

namespace art {

enum class Family { Dragon, Archer, Enemy, Boss };
enum class State { Idle, Run, Attack, Die, Victory };

inline constexpr const char* kStateNames[] = {"Idle", "Run", "Attack", "Die", "Victory"};
inline constexpr int kFramesPerState = 4;

struct UnitSpec {
    int id = 0;
    std::string icon;
    Family family = Family::Dragon;
    int tier = 0;  // colour family: 0..11 for the player's units
    int step = 0;  // level inside the tier, 0-based
    int level = 1; // 1..50 for the player's units
    int kind = 0;  // enemy kind 0..23 (bosses: the kind they lead)
    bool ranged = false;
};

/// Reads the unit table rows (id, poolType, attackType, iconName) into specs.
std::vector<UnitSpec> UnitSpecs(const std::string& monsterInfoCsv, std::string& error);

/// Draws one frame on a size x size canvas (cairo origin top-left).
void DrawUnit(cairo_t* cr, const UnitSpec& unit, State state, int frame, int size);

/// Whether the unit shows a level badge: the player's dragons and archers do.
bool HasBadge(const UnitSpec& unit);
/// Draws the unit's level badge filling a size x size canvas. The game shows it beside
/// the unit's health bar, apart from the unit's frames, so that it never turns with
/// the unit.
void DrawBadge(cairo_t* cr, const UnitSpec& unit, int size);

/// The pivot's height above the bottom edge, as a fraction of the canvas: the feet line.
inline constexpr double kFeetFraction = 5.0 / 128.0;

} // namespace art
