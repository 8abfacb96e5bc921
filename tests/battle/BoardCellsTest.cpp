// The controller's hold on the board's cells: a destroyed cell reads as missing
// everywhere the board is read, and no drop, purchase or dead-end check reaches it.

#include "battle/BoardWorld.h"

using namespace engine;

using BoardCellsTest = BoardWorld;

TEST_F(BoardCellsTest, ADestroyedCellReadsAsMissingAndTakesNothing) {
    std::vector<int> saved(15, 1);
    saved[11] = 51;
    saved[12] = -1;
    Prepare(saved);
    ASSERT_EQ(rc->board().At(11), 51);
    Object::DestroyImmediate(cells[11]->gameObject());
    Object::DestroyImmediate(cells[12]->gameObject());
    EXPECT_EQ(rc->platfromArr[11], nullptr);
    EXPECT_EQ(rc->board().At(11), -1) << "the unit of a destroyed cell is not on the board";
    EXPECT_FALSE(rc->IsBoardStuck());
    EXPECT_FALSE(rc->CanRecycle(11));

    rc->dragIndex = 0;
    rc->dropIndex = 11;
    rc->DropItem();
    rc->AppendMonster(1, 51);
    EXPECT_EQ(rc->board().At(0), 1) << "nothing moved onto or off the destroyed cells";
    EXPECT_EQ(rc->board().At(12), -1) << "the free cell that is gone takes no purchase";
    EXPECT_EQ(user->MonsterArr()[12], -1);
}
