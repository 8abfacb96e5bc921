/*
 * Holds the merge rules over a vector of unit ids, indexed by cell. Drop gets its verdict from
 * Outcome and changes the ids only by that verdict, so asking about a drag and making it follow
 * the same rules. Levels are unknown here: the caller's next function supplies them, and its -1
 * marks a unit that cannot rise.
 */
#include "player/MergeBoard.h"

#include <algorithm>
#include <map>

#include "core/ConstValue.h"

MergeBoard MergeBoard::FromSaved(const std::vector<int>& saved, int cells) {
    std::vector<int> ids = saved;
    // A save of 3 ids for 5 cells gains two free ones; a save of 7 stays at 7, so size() can
    // exceed cells.
    if (static_cast<int>(ids.size()) < cells) ids.resize(cells, EmptyCell);
    return MergeBoard(std::move(ids));
}

bool MergeBoard::IsPlayerUnit(int id) {
    return id >= ConstValue::FirstDragon && id <= ConstValue::LastWarrior;
}

int MergeBoard::At(int cell) const {
    return cell >= 0 && cell < size() ? ids_[cell] : EmptyCell;
}

std::vector<int> MergeBoard::FreeCells() const {
    std::vector<int> out;
    for (int i = 0; i < size(); ++i)
        if (ids_[i] == EmptyCell) out.push_back(i);
    return out;
}

DropOutcome MergeBoard::Outcome(int from, int to, const NextLevel& next) const {
    if (from == to || from < 0 || to < 0 || from >= size() || to >= size()) return DropOutcome::None;
    const int d = ids_[from], t = ids_[to];
    if (d == EmptyCell) return DropOutcome::None;
    if (t == EmptyCell) return DropOutcome::Move;
    // Tested before equality: two equal top units must trade places, since merging them would
    // store next's -1, a free cell, and lose both.
    if (next(t) == -1) return DropOutcome::TopSwap;
    if (t != d) return DropOutcome::Swap;
    return DropOutcome::Merge;
}

bool MergeBoard::IsStuck(const NextLevel& next) const {
    std::map<int, int> counts;
    for (int id : ids_) {
        if (id == EmptyCell) return false;
        // Top units are not counted, so a full board of two equal top units is stuck, while two
        // equal lower ones are not.
        if (next(id) != -1 && ++counts[id] > 1) return false;
    }
    return !ids_.empty();
}

void MergeBoard::Set(int cell, int id) {
    if (cell >= 0 && cell < size()) ids_[cell] = id;
}

std::vector<int> MergeBoard::Place(int count, int id) {
    std::vector<int> taken;
    for (int i = 0; i < size() && static_cast<int>(taken.size()) < count; ++i)
        if (ids_[i] == EmptyCell) {
            ids_[i] = id;
            taken.push_back(i);
        }
    return taken;
}

DropOutcome MergeBoard::Drop(int from, int to, const NextLevel& next) {
    const DropOutcome outcome = Outcome(from, to, next);
    switch (outcome) {
    case DropOutcome::None:
        break;
    case DropOutcome::Move:
    case DropOutcome::Swap:
    case DropOutcome::TopSwap:
        std::swap(ids_[from], ids_[to]);
        break;
    case DropOutcome::Merge:
        ids_[to] = next(ids_[to]);
        ids_[from] = EmptyCell;
        break;
    }
    return outcome;
}
