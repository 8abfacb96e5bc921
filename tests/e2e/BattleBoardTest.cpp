// The battle board on the real start scene: pointer drags through the event system, the
// scene camera's framing, and a battle run by the frame loop.

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "battle/GameCtrl.h"
#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "battle/RegionItem.h"
#include "config/ConfigData.h"
#include "core/CommonCtrl.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/MeshRenderer.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "player/UserdataCtrl.h"
#include "pool/EffectCtrl.h"
#include "services/ADManager.h"
#include "ui/UIPanelCtrl.h"

using namespace engine;

namespace {

// Each test gets a fresh world with the start scene loaded, its config available and the scene
// camera found. A fatal assertion in SetUp makes GoogleTest skip the test body, so the tests use
// the camera without checking it again; TearDown runs either way.
class BattleBoardTest : public ::testing::Test {
protected:
    void SetUp() override {
        world = std::make_unique<World>();
        // A fixed frame time turns frame counts into game time: 60 steps are one second.
        world->SetFrameTime(1.0f / 60.0f);
        // The tests' pixel limits, such as the 429 of the buy bar, hold for this screen size only.
        Screen::SetSize(1080, 2340);
        Debug::SetEcho(false);
        ADManager::SetGameStartQuery([] { return true; }); // no splash over the board
        InstallGame();
        ASSERT_TRUE(LoadStartScene());
        // Waits at most 30 frames, half a second of game time, for the config to become readable,
        // and stops at the first frame where it is.
        for (int i = 0; i < 30 && !ConfigData::Instance()->GetMonsterConfigByID(1); ++i)
            world->Step();
        ASSERT_NE(ConfigData::Instance()->GetMonsterConfigByID(1), nullptr);
        camera = CommonCtrl::SceneCamera();
        ASSERT_NE(camera, nullptr);
        // The loading screen closes itself before the first preparation in the game.
        UIPanelCtrl::Instance()->ClosePanel(PanelType::LoadingPanel);
        world->Step();
    }
    void TearDown() override {
        PlayerPrefs::Close();
        world.reset();
        // The query is set through a static call, so it would outlast this world and carry over
        // into later tests if it were not cleared.
        ADManager::SetGameStartQuery(nullptr);
    }

    // Projects a world point to screen pixels, dropping the depth. Y grows upward from the bottom
    // edge, so a larger y means higher on the screen.
    Vector2 ScreenOf(Vector3 p) const {
        Vector3 s = camera->WorldToScreenPoint(p);
        return {s.x, s.y};
    }
    RegionItem* Cell(int i) const { return RegionCtrl::Instance()->platfromArr[i]; }

    std::unique_ptr<World> world;
    // Borrowed from the scene and not owned here; not to be used once the world is reset.
    Camera* camera = nullptr;
};

} // namespace

TEST_F(BattleBoardTest, TheCameraFramesTheBoardBelowTheOpponents) {
    Transform* board = CommonCtrl::MonsterTrans();
    Transform* spawns = CommonCtrl::BossTrans();
    ASSERT_EQ(board->childCount(), 15);
    // Starting values that the first projected point replaces: one collects a maximum, the other a
    // minimum.
    float boardTop = 0, spawnBottom = 1e9f;
    for (int i = 0; i < board->childCount(); ++i) {
        Vector2 s = ScreenOf(board->GetChild(i)->position());
        EXPECT_GT(s.x, 0.05f * 1080) << i;
        EXPECT_LT(s.x, 0.95f * 1080) << i;
        boardTop = std::max(boardTop, s.y);
    }
    // Every cell whole, corners included, above the buy bar, whose top edge stands 429
    // screen pixels up while the bar is shown.
    for (int i = 0; i < board->childCount(); ++i) {
        auto* mesh = board->GetChild(i)->gameObject()->GetComponentInChildren<MeshRenderer>();
        ASSERT_NE(mesh, nullptr) << i;
        // Half extents in the mesh's own space. TransformPoint then applies the cell's placement,
        // so the corners are checked where they are really drawn.
        Vector3 h = mesh->size * 0.5f;
        for (Vector3 corner :
             {Vector3{-h.x, 0, -h.z}, Vector3{h.x, 0, -h.z}, Vector3{-h.x, 0, h.z}, Vector3{h.x, 0, h.z}}) {
            Vector2 s = ScreenOf(mesh->transform()->TransformPoint(corner));
            EXPECT_GT(s.y, 429 + 20) << "above the buy bar: cell " << i;
            EXPECT_GT(s.x, 0) << i;
            EXPECT_LT(s.x, 1080) << i;
        }
    }
    for (int i = 0; i < spawns->childCount(); ++i) {
        Vector2 s = ScreenOf(spawns->GetChild(i)->position());
        EXPECT_GT(s.x, 0.05f * 1080) << i;
        EXPECT_LT(s.x, 0.95f * 1080) << i;
        EXPECT_LT(s.y, 0.85f * 2340) << "below the top bar: spawn point " << i;
        spawnBottom = std::min(spawnBottom, s.y);
    }
    EXPECT_LT(boardTop, spawnBottom) << "the player's board sits below the opponents";
    EXPECT_LT(boardTop, 0.5f * 2340);
}

TEST_F(BattleBoardTest, DraggingADragonOntoAnEqualOneMergesThem) {
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    auto* rc = RegionCtrl::Instance();
    ASSERT_EQ(rc->platfromArr.size(), 15u);
    ASSERT_NE(CommonCtrl::SceneContainerTrans()->childCount(), 0) << "the backdrop is shown";
    rc->AppendMonster(1, 1); // a bought dragon on cell 0; the new player's one is on 12
    ASSERT_EQ(Cell(0)->ItemID(), 1);
    ASSERT_EQ(Cell(12)->ItemID(), 1);
    // Kept to show later that the merge upgrades this very object instead of putting a new one in
    // the cell.
    Monster* target = Cell(12)->ItemMonster().get();

    auto& events = EventSystem::Current();
    Vector2 from = ScreenOf(Cell(0)->startVec), to = ScreenOf(Cell(12)->startVec);
    // Pointer events are queued and take effect during a step, so each one is followed by a frame
    // before its result is checked.
    events.QueuePointerDown(from);
    world->Step();
    EXPECT_EQ(rc->dragIndex, 0);
    const int steps = 12;
    // Twelve even moves: k = 6 gives t = 0.5, halfway between the cells, and k = 12 gives t = 1,
    // on the target cell.
    for (int k = 1; k <= steps; ++k) {
        float t = static_cast<float>(k) / steps;
        Vector2 p{from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
        events.QueuePointerMove(p);
        world->Step();
        if (k == steps / 2) {
            // The unit follows the finger on the ground plane.
            Vector3 pos = Cell(0)->ItemMonster()->Pos();
            EXPECT_EQ(pos.y, 0);
            Vector2 s = ScreenOf(pos);
            EXPECT_NEAR(s.x, p.x, 2.0f);
            EXPECT_NEAR(s.y, p.y, 2.0f);
            EXPECT_TRUE(RegionItem::DragState());
        }
    }
    EXPECT_EQ(rc->dropIndex, 12);
    EXPECT_EQ(Cell(12)->meshRenderer->DrawColor(), RegionItem::kSelectColor) << "the hovered cell lights up";
    events.QueuePointerUp(to);
    world->Step();

    EXPECT_FALSE(RegionItem::DragState());
    EXPECT_EQ(Cell(0)->ItemID(), -1);
    ASSERT_EQ(Cell(12)->ItemMonster().get(), target);
    const int next = ConfigData::Instance()->GetMonsterConfigByID(1)->nextLevelId;
    EXPECT_EQ(target->MonsterID, next);
    EXPECT_EQ(target->Pos(), Cell(12)->startVec);
    ASSERT_EQ(EffectCtrl::Instance()->WrapperCount(EffectPoolType::UpGradeEffect), 1u);
    EXPECT_TRUE(EffectCtrl::Instance()->Wrapper(EffectPoolType::UpGradeEffect, 0)->IsPlaying());
    // The expected save has one entry per cell, with -1 for empty: cell 0 is vacated, 11 keeps the
    // new player's other unit, and 12 holds the upgraded one.
    std::vector<int> saved(15, -1);
    saved[11] = 51;
    saved[12] = next;
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr(), saved);
    EXPECT_EQ(UserdataCtrl::Instance()->TutorialStep(), 1) << "a new player's first drop";
    // A press while the new unit's panel is pending changes nothing.
    EXPECT_TRUE(RegionItem::IsOverUI());
    events.QueuePointerDown(ScreenOf(Cell(11)->startVec));
    world->Step();
    // Still 0 from the finished drag; a press that was accepted would have made it 11.
    EXPECT_EQ(rc->dragIndex, 0);
    events.QueuePointerUp(ScreenOf(Cell(11)->startVec));
    world->Step();
}

TEST_F(BattleBoardTest, ABattleRunsToItsResultOnTheFrameLoop) {
    auto* user = UserdataCtrl::Instance();
    // Fifteen entries, one per cell: units on cells 0 to 3 and 12, the rest empty. The line-up is
    // stored before the Ready state is entered.
    user->UserData.monsterArr = {6, 6, 56, 56, -1, -1, -1, -1, -1, -1, -1, -1, 6, -1, -1};
    user->WriteData();
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    auto* rc = RegionCtrl::Instance();
    ASSERT_FALSE(rc->bossMonsterList.empty());
    GameCtrl::Instance()->OnHandleGameState(GameState::Start);
    ASSERT_EQ(GameCtrl::Instance()->GameStating(), GameState::Runing);
    // At most 7200 frames, 120 seconds of game time. A battle that never ends leaves the loop and
    // fails the next check instead of hanging.
    for (int f = 0; f < 60 * 120 && GameCtrl::Instance()->GameStating() == GameState::Runing; ++f)
        world->Step();
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Over);
    // The opponents are in bossMonsterList, so Enemy names the player's side here, and this is a
    // win.
    EXPECT_EQ(rc->winMonster, MonsterType::Enemy);
    EXPECT_GT(rc->DropGold(), 0);
    world->StepSeconds(2.5f + 30); // the delay, and the advert before a first result
    EXPECT_TRUE(rc->enemyMonsterList.empty()) << "the result screen took over";
    EXPECT_EQ(user->Level(), 2);
}

TEST_F(BattleBoardTest, AReleaseOverNoCellResolvesOntoTheLastCellEntered) {
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    auto* rc = RegionCtrl::Instance();
    ASSERT_EQ(Cell(11)->ItemID(), 51);
    auto& events = EventSystem::Current();
    Vector2 from = ScreenOf(Cell(11)->startVec), over = ScreenOf(Cell(6)->startVec);
    // Same x as cell 6 and y at 2106 pixels, so the pointer leaves the board straight upward.
    Vector2 away{over.x, 0.9f * 2340}; // far above the board, over no cell
    events.QueuePointerDown(from);
    world->Step();
    // Each point gets its own frame, so cell 6 is entered before the pointer moves off it.
    for (Vector2 p : {over, away}) {
        events.QueuePointerMove(p);
        world->Step();
    }
    // Leaving the cell does not clear the drop target.
    EXPECT_EQ(rc->dropIndex, 6);
    events.QueuePointerUp(away);
    world->Step();
    // Cell 6 was empty, so the unit moves there with its id unchanged, where an equal unit would
    // have meant a merge.
    EXPECT_EQ(Cell(6)->ItemID(), 51);
    EXPECT_EQ(Cell(11)->ItemID(), -1);
    EXPECT_EQ(Cell(6)->ItemMonster()->Pos(), Cell(6)->startVec);
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr()[6], 51);
}
