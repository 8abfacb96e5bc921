#pragma once
// Reads what a player would see and what the game holds, without changing anything:
// the game state, the open panels, the player record, the board, the units, and the
// screen rectangles of scene and UI objects. No manager is created by a read: one
// that does not exist yet reads as absent.
//
// Screen positions here are pixels with the origin at the top left (the driver's
// convention); the event system's own origin is the bottom left.

#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Math.h"

namespace driver {

/// An open panel: its type's name, its layer and its template instance.
struct OpenPanel {
    std::string type;
    int layer = 0;
    engine::GameObject* root = nullptr;
};

class GameReader {
public:
    // -- game state -------------------------------------------------------------------
    /// The current game state's name ("None" before the first game).
    static std::string GameStateName();
    /// Whether the name is a member of the game state enumeration.
    static bool IsGameStateName(const std::string& name);
    /// Open panels, bottom to top (layer, then sibling order).
    static std::vector<OpenPanel> OpenPanels();
    static bool IsPanelOpen(const std::string& type);
    /// Whether the name is a panel type.
    static bool IsPanelName(const std::string& name);
    /// The player record's members as saved; null before the record is loaded.
    static nlohmann::ordered_json Record();
    /// The unit id per board cell, -1 for an empty cell.
    static std::vector<int> Board();
    /// Every live unit of both sides: "side" as the game names it ("Enemy" is the
    /// player's), "team" in plain words ("player" or "opponent").
    static nlohmann::ordered_json Units();
    /// The whole "state" reply body.
    static nlohmann::ordered_json State();

    // -- objects ------------------------------------------------------------------------
    /// An active object by name, searched in the open panels top-most first, then in
    /// the rest of the scene.
    static engine::GameObject* FindByName(const std::string& name);
    /// An object by path from a root ("Game/UIRoot/FirstLayer"), active or not.
    static engine::GameObject* FindByPath(const std::string& path);
    /// The object's path from its root.
    static std::string PathOf(const engine::GameObject* go);
    /// The object's rectangle on screen; none when it cannot be seen through a camera.
    static std::optional<engine::Rect> ScreenRect(const engine::GameObject* go);
    /// The part of the object's screen rectangle a person sees: clipped by the scroll
    /// views (masks) around it and by the screen; none when nothing of it shows.
    static std::optional<engine::Rect> VisibleRect(const engine::GameObject* go);
    /// The "find" reply body for an object: path, active, rect and what it shows.
    static nlohmann::ordered_json Describe(const engine::GameObject* go);
    /// Every visible text on screen with its path, top to bottom; a text scrolled out of
    /// its scroll view's mask is not visible.
    static nlohmann::ordered_json Texts();

    // -- board cells --------------------------------------------------------------------
    static int CellCount();
    /// Where a finger presses to reach the cell; none for a cell out of range or out of
    /// sight.
    static std::optional<engine::Vector2> CellScreenPoint(int cell);

    // -- conversions ----------------------------------------------------------------------
    /// Top-left screen pixels to the event system's bottom-left ones, and back.
    static engine::Vector2 ToEventPoint(engine::Vector2 topLeft);
    static engine::Vector2 FromEventPoint(engine::Vector2 bottomLeft);
    /// A float as a short decimal: to a millionth (times, fractions), to a tenth (pixels).
    static double Seconds(float value);
    static double Pixels(float value);
};

} // namespace driver
