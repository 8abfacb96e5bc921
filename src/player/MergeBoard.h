#pragma once
// The player's board as a value: one unit id per cell (-1 for a free cell), with the
// rules every reader of the board shares: where bought units land, what a drag from
// one cell onto another does, and when the board is a dead end. The save stores it as
// UserData::monsterArr; the battle controller keeps the cells' units in step with it.

#include <functional>
#include <vector>

/// What a drag from one cell onto another does.
enum class DropOutcome {
    None,    ///< nothing: the same cell, a cell out of range, or no unit to drag
    Move,    ///< onto a free cell
    Swap,    ///< onto a different unit: the two trade places
    TopSwap, ///< onto a unit at its top level: the tip says so, and the two trade places
    Merge,   ///< onto an equal unit: the target becomes the next level, the source frees
};

class MergeBoard {
public:
    /// A unit's next level id, -1 at the top (or without a record).
    using NextLevel = std::function<int(int id)>;

    static constexpr int EmptyCell = -1;

    MergeBoard() = default;
    explicit MergeBoard(std::vector<int> ids) : ids_(std::move(ids)) {}
    /// The saved board for `cells` cells: a short save leaves the missing cells free;
    /// entries beyond the cells are kept, so writing it back loses nothing.
    static MergeBoard FromSaved(const std::vector<int>& saved, int cells);

    /// Whether the id is one of the player's units (a dragon or a warrior).
    static bool IsPlayerUnit(int id);

    // -- queries ---------------------------------------------------------------------------
    int size() const { return static_cast<int>(ids_.size()); }
    /// The unit id of the cell; EmptyCell for a free cell or one out of range.
    int At(int cell) const;
    bool IsFree(int cell) const { return At(cell) == EmptyCell && cell >= 0 && cell < size(); }
    /// The free cells, lowest first.
    std::vector<int> FreeCells() const;
    const std::vector<int>& ids() const { return ids_; }
    /// What dragging the unit of `from` onto `to` does.
    DropOutcome Outcome(int from, int to, const NextLevel& next) const;
    /// Whether the board is a dead end: every cell holds a unit and no two equal units
    /// can merge, so nothing bought can land and no drag frees a cell. An empty board
    /// (no cells) is not.
    bool IsStuck(const NextLevel& next) const;

    // -- changes ---------------------------------------------------------------------------
    void Set(int cell, int id);
    /// Puts up to `count` units of the id on the lowest free cells; the cells taken.
    std::vector<int> Place(int count, int id);
    /// Applies the outcome of a drag to the ids and returns it.
    DropOutcome Drop(int from, int to, const NextLevel& next);

    friend bool operator==(const MergeBoard&, const MergeBoard&) = default;

private:
    std::vector<int> ids_;
};
