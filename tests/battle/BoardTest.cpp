// The merge board: building it from the save, purchases, drops (move, swap, merge),
// highlights, the tutorial steps and the input guards.

#include <optional>

#include "engine/AndroidBridge.h"
#include "engine/Application.h"
#include "engine/SpriteRenderer.h"
#include "pool/EffectCtrl.h"
#include "services/AtlasCtrl.h"

#include "battle/BoardWorld.h"

using namespace engine;

namespace {

// Expands cell and id pairs into the fifteen entries a save holds, with -1 for each cell not
// named: {{0, 1}} gives a 1 followed by fourteen -1s. The cell is used as an index without a range
// check, so it must lie between 0 and 14. A cell named twice keeps the later id.
std::vector<int> Board(std::initializer_list<std::pair<int, int>> units) {
    std::vector<int> b(15, -1);
    for (auto [cell, id] : units)
        b[cell] = id;
    return b;
}

using BoardTest = BoardWorld;

} // namespace

// The cases run in one world, so each Prepare also has to replace the board the case before it
// left. The second case has no warrior on the board and still expects WarriorLv to be 51.
TEST_F(BoardTest, BuildsTheBoardFromTheSave) {
    struct Case {
        const char* what;
        std::vector<int> save;
        std::vector<int> cells;
        std::vector<std::string> errors;
        int dragonLv, warriorLv;
    } cases[] = {
        {"a new player's save", UserData().monsterArr, Board({{11, 51}, {12, 1}}), {}, 1, 51},
        {"an id without a record is left out",
         Board({{0, 999}, {1, 3}}),
         Board({{1, 3}}),
         {"the monster config is null999"},
         3,
         51},
        {"a short save is padded with empty cells", {5, -1, 60}, Board({{0, 5}, {2, 60}}), {}, 5, 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The capture opens before Prepare so that lines logged while the board is built are
        // caught, and a new one per case keeps errors from carrying over.
        LogCapture capture;
        Prepare(c.save);
        EXPECT_EQ(CellIds(), c.cells);
        EXPECT_EQ(BoardErrors(capture), c.errors);
        EXPECT_EQ(rc->DragonLv(), c.dragonLv);
        EXPECT_EQ(rc->WarriorLv(), c.warriorLv);
        ASSERT_EQ(rc->platfromArr.size(), 15u);
        for (int i = 0; i < 15; ++i) {
            EXPECT_EQ(rc->platfromArr[i], cells[i]);
            EXPECT_EQ(cells[i]->index, i);
            // Empty cells are skipped. A unit takes its name from its cell's index, rests at the
            // cell's start position, and must be the same object the controller's registry returns
            // for its instance id.
            if (auto& m = cells[i]->ItemMonster()) {
                EXPECT_EQ(m->MonsterName(), "enemy" + std::to_string(i));
                EXPECT_EQ(m->Pos(), cells[i]->startVec);
                EXPECT_EQ(rc->GetMonsterByInstanceId(m->InstanceID()), m.get());
            }
        }
    }
}

TEST_F(BoardTest, UnitsShowTheirRecordsPicture) {
    Prepare(Board({{0, 1}, {1, 1}, {2, 51}}));
    auto picture = [](const Monster& m) { return m.monsterObj()->GetComponent<SpriteRenderer>()->sprite; };
    EXPECT_EQ(picture(*cells[2]->ItemMonster()),
              AtlasCtrl::Instance()->LoadSprite("Monsters", "monster_051"));
    // The two units of id 1 merge into id 2 on cell 1, so the picture has to change along with the
    // record.
    Drag(0, 1);
    ASSERT_EQ(cells[1]->ItemID(), 2);
    auto sprite = picture(*cells[1]->ItemMonster());
    // Two missing sprites would compare equal, so the sprite must be shown to exist before it is
    // compared with the atlas.
    ASSERT_NE(sprite, nullptr);
    EXPECT_EQ(sprite, AtlasCtrl::Instance()->LoadSprite("Monsters", "monster_002"));
}

// AppendMonster takes the count first and the id second. One unit of id 1 goes to cell 0, then two
// of id 51 go to cells 1 and 2, which makes five with the two already on cells 11 and 12.
TEST_F(BoardTest, PurchasesFillTheLowestFreeCellsAndSave) {
    Prepare(UserData().monsterArr);
    rc->AppendMonster(1, 1);
    EXPECT_EQ(user->MonsterArr(), Board({{0, 1}, {11, 51}, {12, 1}}));
    rc->AppendMonster(2, 51);
    EXPECT_EQ(CellIds(), Board({{0, 1}, {1, 51}, {2, 51}, {11, 51}, {12, 1}}));
    EXPECT_EQ(cells[2]->ItemMonster()->MonsterName(), "enemy2");
    EXPECT_EQ(rc->enemyMonsterList.size(), 5u);

    // With no free cell left the purchase changes neither the save nor the unit list, which stays
    // at fifteen.
    std::vector<int> full(15, 1);
    Prepare(full);
    rc->AppendMonster(2, 51);
    EXPECT_EQ(user->MonsterArr(), full);
    EXPECT_EQ(rc->enemyMonsterList.size(), 15u);
}

TEST_F(BoardTest, DropsMoveSwapOrMerge) {
    // The result of the merge is read from the table, so the case holds if the designers change
    // which record follows id 1.
    const int next = ConfigData::Instance()->GetMonsterConfigByID(1)->nextLevelId;
    struct Case {
        const char* what;
        std::vector<int> board;
        int from, to;
        std::vector<int> after;
        const char* sound;
    } cases[] = {
        {"onto an empty cell: move", Board({{0, 1}}), 0, 3, Board({{3, 1}}), "ground"},
        {"a dragon onto a warrior: swap", Board({{0, 1}, {1, 51}}), 0, 1, Board({{0, 51}, {1, 1}}), "ground"},
        {"two equal units: merge", Board({{0, 1}, {4, 1}}), 0, 4, Board({{4, next}}), "compose_02"},
        {"released where it started: nothing", Board({{0, 1}}), 0, 0, Board({{0, 1}}), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Prepare(c.board);
        // The flag is shared by all cells and a merge to a new record sets it, so each case starts
        // with it cleared.
        RegionItem::SetIsOverUI(false);
        // A drop advances the tutorial from steps 0 and 2. Step 7 is neither, so it must still be
        // 7 after the drag.
        user->UpdateTutorialStep(7);
        // Cleared after Prepare, so that a sound from the preparation is not taken for the drop's.
        // This is what lets the last case expect an empty name.
        ClearSounds();
        Drag(c.from, c.to);
        EXPECT_EQ(CellIds(), c.after);
        EXPECT_EQ(user->MonsterArr(), c.after);
        EXPECT_EQ(Sound(), c.sound);
        EXPECT_EQ(user->TutorialStep(), 7);
        for (auto* cell : cells)
            if (auto& m = cell->ItemMonster()) EXPECT_EQ(m->Pos(), cell->startVec);
        // The pointers are compared in order, so the list must hold the units by rising cell
        // index. After the swap case the warrior now on cell 0 has to come first.
        std::vector<Monster*> listed;
        for (auto& m : rc->enemyMonsterList)
            listed.push_back(m.get());
        std::vector<Monster*> onCells;
        for (auto* cell : cells)
            if (cell->ItemMonster()) onCells.push_back(cell->ItemMonster().get());
        EXPECT_EQ(listed, onCells) << "the unit list follows the cells";
    }
}

TEST_F(BoardTest, EqualUnitsAtTheTopLevelTradePlacesWithATip) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    std::vector<std::string> tips;
    kept += MessageCtrl::AddListen("OnHandleTipMessage",
                                   Delegate<std::string>([&](std::string t) { tips.push_back(t); }));
    Prepare(Board({{0, 50}, {1, 50}}));
    // Both cells hold id 50, so the ids read the same before and after the drag. The pointer to
    // the first unit is what shows that the two traded places.
    Monster* a = cells[0]->ItemMonster().get();
    Drag(0, 1);
    EXPECT_EQ(cells[1]->ItemMonster().get(), a);
    EXPECT_EQ(CellIds(), Board({{0, 50}, {1, 50}}));
    EXPECT_EQ(tips, std::vector<std::string>{"The level has reached the maximum limit"});
}

TEST_F(BoardTest, AMergeToANewRecordPlaysItsEffectAndShowsTheUnitLater) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    std::vector<int> shown;
    kept += MessageCtrl::AddListen("OnHandleMonster", Delegate<int>([&](int id) { shown.push_back(id); }));
    auto vib = std::make_shared<RecordingVibrator>();
    Prepare(Board({{0, 1}, {1, 1}, {2, 1}, {3, 1}}));
    Monster* target = cells[1]->ItemMonster().get();
    // Both instance ids are read before the drag, because the merge removes the source and gives
    // the target a new id while its Monster object stays the same.
    int oldTarget = target->InstanceID(), oldSource = cells[0]->ItemMonster()->InstanceID();
    Drag(0, 1);
    ASSERT_EQ(cells[1]->ItemID(), 2);
    EXPECT_TRUE(RegionItem::IsOverUI()) << "the board waits for the unit panel";
    ASSERT_EQ(EffectCtrl::Instance()->WrapperCount(EffectPoolType::UpGradeEffect), 1u);
    Effect* burst = EffectCtrl::Instance()->Wrapper(EffectPoolType::UpGradeEffect, 0);
    EXPECT_TRUE(burst->IsPlaying());
    EXPECT_EQ(burst->EffectTrans()->position(), target->Pos());
    // The registry hands out neither the merged-away unit nor the target's old object.
    EXPECT_EQ(rc->GetMonsterByInstanceId(oldSource), nullptr);
    EXPECT_EQ(rc->GetMonsterByInstanceId(oldTarget), nullptr);
    EXPECT_EQ(rc->GetMonsterByInstanceId(target->InstanceID()), target);

    EXPECT_TRUE(vib->vibrations.empty()) << "the phone vibrates on Android only";
    // The unit is announced between 0.4 and 0.6 seconds after the merge: nothing at the first
    // check, id 2 at the second. The next wait brings the total to 1.1 seconds, just past the
    // burst's end.
    world->StepSeconds(0.4f);
    EXPECT_TRUE(shown.empty());
    world->StepSeconds(0.2f);
    EXPECT_EQ(shown, std::vector<int>{2});
    world->StepSeconds(0.5f);
    EXPECT_FALSE(burst->IsPlaying()) << "the burst lasts one second";

    // The same level again is no record: the board stays open.
    RegionItem::SetIsOverUI(false);
    // The recorder becomes the phone's vibrator here, after the first merge. The platform is
    // switched to Android for this one drag and then set back, since it is a global setting.
    auto activity = std::make_shared<FakeAndroidActivity>();
    activity->services["vibrator"] = vib;
    AndroidBridge::SetCurrentActivity(activity);
    Application::SetPlatform(RuntimePlatform::Android);
    Drag(2, 3);
    Application::SetPlatform(RuntimePlatform::LinuxPlayer);
    EXPECT_EQ(vib->vibrations, std::vector<int64_t>{50});
    EXPECT_EQ(cells[3]->ItemID(), 2);
    EXPECT_FALSE(RegionItem::IsOverUI());
    // One second is longer than the first announcement took, so a second one would have arrived by
    // now. The list must still hold the single 2.
    world->StepSeconds(1.0f);
    EXPECT_EQ(shown, std::vector<int>{2});
}

TEST_F(BoardTest, ResolvedDropsAdvanceTheTutorial) {
    engine::Subscriptions kept; // the listeners stay until the test ends
    std::vector<std::string> seen;
    kept += MessageCtrl::AddListen("RefreshTutorialStep",
                                   CallBack([&] { seen.push_back("RefreshTutorialStep"); }));
    kept += MessageCtrl::AddListen("OnHandleHandDone", CallBack([&] { seen.push_back("OnHandleHandDone"); }));
    // Step 0 moves to 1 and step 2 moves to 3, each with its own message. Steps 1 and 3 stay as
    // they are and broadcast neither.
    struct Case {
        int step, after;
        std::vector<std::string> seen;
    } cases[] = {{0, 1, {"RefreshTutorialStep"}}, {2, 3, {"OnHandleHandDone"}}, {1, 1, {}}, {3, 3, {}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        Prepare(Board({{0, 1}}));
        user->UpdateTutorialStep(c.step);
        // Emptied after the step is set, so that what remains in the list was broadcast by the
        // drop.
        seen.clear();
        Drag(0, 5);
        EXPECT_EQ(user->TutorialStep(), c.after);
        EXPECT_EQ(seen, c.seen);
    }
}

TEST_F(BoardTest, HighlightsFollowTheDragOnly) {
    Prepare(Board({{0, 1}}));
    // A copy of the resting place, needed because the highlight moves the cell itself: it is
    // lifted by 0.1 and must come back exactly.
    const Vector3 rest = cells[3]->startVec;
    rc->OnHandleItemIndex(3); // no drag: an empty cell keeps its look
    EXPECT_FALSE(cells[3]->meshRenderer->HasPropertyBlock());
    EXPECT_EQ(cells[3]->transform()->position(), rest);
    EXPECT_EQ(cells[0]->meshRenderer->DrawColor(), RegionItem::kNormalColor) << "a unit's cell shows normal";

    // The same kind of cell now responds because the drag flag is set. Entering cell 3 also
    // records it as the drop target, while its empty neighbour 4 shows the normal colour.
    RegionItem::SetDragState(true);
    rc->OnHandleEnterState(3, ItemEventType::Enter);
    EXPECT_EQ(rc->dropIndex, 3);
    EXPECT_EQ(cells[3]->meshRenderer->DrawColor(), RegionItem::kSelectColor);
    EXPECT_EQ(cells[3]->transform()->position(), rest + Vector3(0, 0.1f, 0));
    EXPECT_EQ(cells[4]->meshRenderer->DrawColor(), RegionItem::kNormalColor);
    // Index -1 matches no cell, so the call clears the highlight and lowers cell 3 again.
    rc->OnHandleItemIndex(-1);
    EXPECT_EQ(cells[3]->meshRenderer->DrawColor(), RegionItem::kNormalColor);
    EXPECT_EQ(cells[3]->transform()->position(), rest);
}

// Drag calls the cells' callbacks directly, so this test goes through the pointer handlers, where
// a press, an enter and a release must each be refused.
TEST_F(BoardTest, PressesAreIgnoredOverPopupsAndOutsidePreparation) {
    Prepare(Board({{0, 1}}));
    PointerEventData data;
    struct Case {
        const char* what;
        GameState state;
        bool overUI;
    } cases[] = {{"popup open", GameState::Ready, true},
                 {"battle running", GameState::Runing, false},
                 {"battle over", GameState::Over, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        GameCtrl::Instance()->SetGameStating(c.state);
        RegionItem::SetIsOverUI(c.overUI);
        // The flag is set beforehand so that a release which wrongly got through would show by
        // clearing it. The indexes start at -1 for the same reason: a change to either means an
        // event was accepted.
        RegionItem::SetDragState(true);
        rc->dragIndex = rc->dropIndex = -1;
        cells[0]->OnPointerDown(data);
        cells[3]->OnPointerEnter(data);
        cells[0]->OnPointerUp(data);
        EXPECT_EQ(rc->dragIndex, -1);
        EXPECT_EQ(rc->dropIndex, -1);
        EXPECT_TRUE(RegionItem::DragState()) << "a refused release leaves the flag alone";
        EXPECT_EQ(CellIds(), Board({{0, 1}}));
    }
    // An empty cell starts no drag even in preparation.
    GameCtrl::Instance()->SetGameStating(GameState::Ready);
    // State and popup flag both allow a press now, so the empty cell is the one reason left for
    // refusing it.
    RegionItem::SetIsOverUI(false);
    cells[5]->OnPointerDown(data);
    EXPECT_EQ(rc->dragIndex, -1);
}
