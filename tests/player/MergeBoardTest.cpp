// The board's rules on small boards: drops, purchases, dead ends and the saved form.
#include <gtest/gtest.h>

#include <vector>

#include "player/MergeBoard.h"

namespace {

// Units 1 -> 2 -> 3 (top); 51 -> 52 (top). Anything else has no next level.
int Next(int id) {
    // The -1 decides more than the lookup: dropping 3 on 3 cannot merge and gives TopSwap in the
    // cases below, while 1 on 1 becomes 2.
    switch (id) {
    case 1:
        return 2;
    case 2:
        return 3;
    case 51:
        return 52;
    default:
        return -1;
    }
}

} // namespace

TEST(MergeBoardTest, DropsMoveSwapOrMergeByTheRules) {
    struct Case {
        const char* what;
        std::vector<int> before;
        int from, to;
        DropOutcome outcome;
        std::vector<int> after;
    };
    // The target unit's level picks between Swap and TopSwap: 1 dropped on 52 is a TopSwap, but 52
    // dropped on 51 is a plain Swap. A merge leaves the result in the target cell and frees the
    // source, so {1, -1, 1} with 2 onto 0 ends as {2, -1, -1}.
    const Case cases[] = {
        {"onto a free cell", {1, -1, -1}, 0, 2, DropOutcome::Move, {-1, -1, 1}},
        {"onto a different unit", {1, 51, -1}, 0, 1, DropOutcome::Swap, {51, 1, -1}},
        {"onto an equal unit", {1, -1, 1}, 2, 0, DropOutcome::Merge, {2, -1, -1}},
        {"onto an equal unit at the top", {3, 3, -1}, 0, 1, DropOutcome::TopSwap, {3, 3, -1}},
        {"onto a different unit at the top", {1, 52, -1}, 0, 1, DropOutcome::TopSwap, {52, 1, -1}},
        {"from a top unit onto one that levels", {52, 51, -1}, 0, 1, DropOutcome::Swap, {51, 52, -1}},
        {"onto its own cell", {1, 1, -1}, 1, 1, DropOutcome::None, {1, 1, -1}},
        {"from a free cell", {-1, 1, -1}, 0, 1, DropOutcome::None, {-1, 1, -1}},
        {"from a cell out of range", {1, 1, -1}, 3, 0, DropOutcome::None, {1, 1, -1}},
        {"onto a cell out of range", {1, 1, -1}, 0, -1, DropOutcome::None, {1, 1, -1}},
    };
    for (const Case& c : cases) {
        MergeBoard board(c.before);
        // Outcome has to come first, because Drop changes the cells it judges. Had Outcome moved
        // anything itself, the Drop after it would miss the expected result or cells.
        EXPECT_EQ(board.Outcome(c.from, c.to, Next), c.outcome) << c.what;
        EXPECT_EQ(board.Drop(c.from, c.to, Next), c.outcome) << c.what;
        EXPECT_EQ(board.ids(), c.after) << c.what;
    }
}

TEST(MergeBoardTest, PurchasesTakeTheLowestFreeCellsWhileThereAreAny) {
    MergeBoard board({51, -1, 1, -1, -1});
    EXPECT_EQ(board.FreeCells(), (std::vector<int>{1, 3, 4}));
    // Place takes a count and an id and returns the cells it filled. Of the free cells 1, 3 and 4,
    // two units take 1 and 3, which leaves only 4 for the next purchase.
    EXPECT_EQ(board.Place(2, 1), (std::vector<int>{1, 3}));
    EXPECT_EQ(board.ids(), (std::vector<int>{51, 1, 1, 1, -1}));
    // A purchase that does not fit is filled in part, not refused, so the length of the returned
    // list tells how many units were placed.
    EXPECT_EQ(board.Place(2, 51), (std::vector<int>{4})) << "one cell left for two units";
    EXPECT_TRUE(board.Place(1, 1).empty()) << "a full board takes nothing";
    EXPECT_EQ(board.ids(), (std::vector<int>{51, 1, 1, 1, 51}));
}

TEST(MergeBoardTest, OnlyAFullBoardWithoutAMergeIsStuck) {
    struct Case {
        const char* what;
        std::vector<int> ids;
        bool stuck;
    };
    // Equal units count as a way out only if Next gives them a level, so {3, 3, 52, 52} is stuck.
    // A board of no cells has no free cell either, yet is not stuck.
    const Case cases[] = {
        {"full, all different", {1, 2, 51}, true},
        {"full, equal units at the top only", {3, 3, 52, 52}, true},
        {"full, with a pair that merges", {1, 2, 1}, false},
        {"a free cell", {1, 2, -1}, false},
        {"no cells", {}, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MergeBoard(c.ids).IsStuck(Next), c.stuck) << c.what;
}

TEST(MergeBoardTest, TheSavedFormFillsMissingCellsAndKeepsExtraEntries) {
    EXPECT_EQ(MergeBoard::FromSaved({1, 51}, 4).ids(), (std::vector<int>{1, 51, -1, -1}));
    EXPECT_EQ(MergeBoard::FromSaved({1, 51, 2}, 2).ids(), (std::vector<int>{1, 51, 2}));
    const MergeBoard board({1, -1});
    EXPECT_EQ(board.At(1), MergeBoard::EmptyCell);
    // At answers EmptyCell both for a free cell and for one outside the board, so only IsFree
    // tells the two apart.
    EXPECT_EQ(board.At(7), MergeBoard::EmptyCell);
    EXPECT_TRUE(board.IsFree(1));
    EXPECT_FALSE(board.IsFree(7)) << "a cell that is not there is not free";
    // These ids and the next list meet at the limits of the range: 1 and 100 are inside, 0 and 101
    // outside.
    for (int id : {1, 50, 51, 100})
        EXPECT_TRUE(MergeBoard::IsPlayerUnit(id)) << id;
    for (int id : {-1, 0, 101, 105})
        EXPECT_FALSE(MergeBoard::IsPlayerUnit(id)) << id;
}
