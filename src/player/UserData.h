#pragma once
// The player's persisted record: gold, levels, the board, settings, tutorial progress
// and a few counters. Saved whole as JSON (members in field order) by JsonTools.

#include <ctime>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

class UserData {
public:
    UserData();

    // ---- fields, in save order; the defaults are a new player's ----

    float goldNum = 2;
    int leftLevel = 1;           ///< purchase level of the dragon button (row of the price table)
    int rightLevel = 1;          ///< purchase level of the warrior button
    int level = 1;               ///< campaign level, selects the opponents' line-up
    std::vector<int> monsterArr; ///< unit id per board cell, -1 for an empty cell
    int gameCount = 0;           ///< battles whose result screen was shown
    int vibState = 1;            ///< 0 off, anything else on
    int soundState = 1;
    int musicState = 1;
    int sceneId = 2;     ///< the equipped backdrop
    int combatValue = 0; ///< sum of the attack values of the units on the board
    int tutorialStep = 0;
    int attackMaxLv = 1;        ///< highest dragon id ever produced by a merge
    int longMaxLv = 1;          ///< highest warrior id ever produced by a merge
    int rateTimestamp = 0;      ///< time of the last rating prompt, 0 for never
    int rateState = -1;         ///< 1 once the player chose to rate
    std::vector<int> sceneList; ///< unlocked backdrops in unlocking order

    // ---- operations ----

    /// Sets combatValue to the summed attack values of the units on the board; a unit
    /// id without a table record is left out with one error line.
    void UpdateCombat();

    /// Seconds from 1970-01-01 00:00:00 UTC, taken as a local date and time, to the
    /// current local date and time (the device's time zone, through TZ).
    static int ToTimestamp();

    /// Whether the local date of recordTime (a ToTimestamp value) lies before today:
    /// earlier year, else earlier month, else earlier day (the month and day tests do
    /// not require equal years).
    static bool IsNewDay(int recordTime);

    /// The wall clock the two date operations read; tests replace it for the current
    /// world (each new World starts with the system clock; without a world: ignored).
    static void SetClock(std::function<std::time_t()> clock);
    static std::time_t Now();

    /// Appends the scene unless the list already has it.
    void AddScene(int id);
    bool IsExistScene(int id) const;

    /// The default board: empty but for the first warrior in cell 11 and the first
    /// dragon in cell 12.
    void InitMonsterArr();
    void InitSceneList();

    // ---- JSON ----

    /// The record as one compact JSON object, members in field order; goldNum is
    /// written in the shortest form that reads back to the same float.
    std::string ToJson() const;

    /// Parses a JSON object into out. Members that are missing (an older save) or
    /// null keep their defaults, unknown members are ignored, and a board shorter than
    /// the board's cell count is filled with empty cells. Returns false with a
    /// description in error if the text is not such an object, nests far deeper than a
    /// record does, or a member has the wrong type; out is then left as it was.
    static bool FromJson(std::string_view text, UserData& out, std::string& error);

    /// Brings every field back to a value the game itself writes, so a tampered or
    /// damaged save cannot overflow a counter or leave the game without a way on:
    /// levels to their ranges, counters non-negative, the board to its cells holding
    /// player units or nothing, the tutorial to one of its steps. Returns one text per
    /// corrected field ("level 2147483647 -> 230"), empty when nothing changed.
    std::vector<std::string> ClampToGame();

    friend bool operator==(const UserData&, const UserData&) = default;
};
