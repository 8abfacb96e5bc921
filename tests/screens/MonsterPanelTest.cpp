// The new-unit panel, opened by a record-setting merge made with the pointer: what it
// shows, that the board stays still under it, and closing it.

#include "screens/MonsterPanel.h"
#include "SideWorld.h"
#include "battle/GameCtrl.h"
#include "battle/RegionCtrl.h"
#include "config/ConfigData.h"

namespace {

// Units are merged here by queued pointer events on the board, so the announcement comes from the
// game's own merge path. The helpers find units by id in the saved board, turn their cells into
// screen pixels and drag one onto another. Every test starts from the ready state, and the waits
// are placed on both sides of the half-second delay before the panel opens.
class MonsterScreenTest : public SideWorld {
protected:
    void SetUp() override {
        SideWorld::SetUp();
        BootToReady();
    }
    /// Presses the unit on one cell, drags it over another and lets go there.
    void DragCell(int from, int to) {
        auto& cells = RegionCtrl::Instance()->platfromArr;
        // Both ends are fixed before the press, so the path does not depend on anything the drag
        // moves.
        engine::Vector2 a = ScreenPointOfWorld(cells[from]->transform()->position());
        engine::Vector2 b = ScreenPointOfWorld(cells[to]->transform()->position());
        auto& events = engine::EventSystem::Current();
        events.QueuePointerDown(a);
        // Press, moves and release each get a frame of their own, eight in all.
        world->Step();
        for (int i = 1; i <= 6; ++i) {
            // Steps of a sixth of the way: the third move is at the midpoint and the sixth exactly
            // on the target, before the release there.
            events.QueuePointerMove(a + (b - a) * (static_cast<float>(i) / 6));
            world->Step();
        }
        events.QueuePointerUp(b);
        world->Step();
    }
    /// The cells holding units of the id, lowest first.
    static std::vector<int> CellsOf(int id) {
        std::vector<int> out;
        // Positions in this array are the same cell numbers DragCell takes.
        const auto& board = UserdataCtrl::Instance()->MonsterArr();
        for (int i = 0; i < static_cast<int>(board.size()); ++i)
            if (board[i] == id) out.push_back(i);
        return out;
    }
    /// Two new dragons of the id merged by hand; returns the cell of the result.
    int MergeTwo(int id) {
        // The count comes first, then the id.
        RegionCtrl::Instance()->AppendMonster(2, id);
        world->Step();
        std::vector<int> cells = CellsOf(id);
        EXPECT_GE(cells.size(), 2u);
        // EXPECT_GE does not stop the function, so this return keeps the indexing below in range;
        // callers check for the -1.
        if (cells.size() < 2) return -1;
        // With units of the id in cells 0, 3 and 4, cell 3 is dragged onto 4 and 4 is returned,
        // where the merged unit should stand.
        int from = cells[cells.size() - 2], to = cells.back();
        DragCell(from, to);
        return to;
    }
};

} // namespace

TEST_F(MonsterScreenTest, ARecordMergeAnnouncesTheNewUnitAndHoldsTheBoardUntilClosed) {
    // Two units of id 1 make one of id 2, whose record the panel is checked against below.
    const int at = MergeTwo(1);
    ASSERT_GE(at, 0);
    ASSERT_EQ(UserdataCtrl::Instance()->MonsterArr()[at], 2) << "the merge itself";
    EXPECT_TRUE(RegionItem::IsOverUI()) << "the board stops at once";
    // Taken here so that the merge's own sounds stay out of the clips compared after the panel
    // opens.
    TakeSounds();
    // 27 frames, just short of the half second; the 42 that follow pass it and leave time for the
    // opening.
    Seconds(0.45f);
    EXPECT_EQ(ViewOf<MonsterPanel>(PanelType::MonsterPanel), nullptr) << "half a second later";
    Seconds(0.7f);
    auto* panel = ViewOf<MonsterPanel>(PanelType::MonsterPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsOpen(panel));
    auto record = ConfigData::Instance()->GetMonsterConfigByID(2);
    EXPECT_EQ(panel->monsterNameText->text(), record->monsterIconName);
    EXPECT_EQ(panel->monsterBloodText->text(), std::to_string(record->bloodValue));
    EXPECT_EQ(panel->monsterAttackText->text(), std::to_string(record->reduceValue));
    EXPECT_EQ(SpriteOf(panel->monsterIconImage), record->iconName);
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"compose_03"}) << "when the opening ends";

    // Under the panel a drag changes nothing.
    RegionCtrl::Instance()->AppendMonster(2, 51);
    world->Step();
    // A copy on purpose: a reference would follow the live board, and the comparison after the
    // drag could never fail.
    const auto board = UserdataCtrl::Instance()->MonsterArr();
    std::vector<int> warriors = CellsOf(51);
    ASSERT_GE(warriors.size(), 2u);
    const int from = warriors[warriors.size() - 2], to = warriors.back();
    DragCell(from, to);
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr(), board);

    TakeSounds();
    Tap(panel->continueBtn);
    // The board is released in the frame of the tap, while the panel gets another half second to
    // finish closing.
    EXPECT_FALSE(RegionItem::IsOverUI());
    Seconds(0.5f);
    EXPECT_FALSE(IsOpen(panel));
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"btn"});
    // The same drag between the same cells as before. Nothing moved then, so now it merges two 51s
    // into a 52.
    DragCell(from, to);
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr()[to], 52) << "the board answers again";
}

TEST_F(MonsterScreenTest, ABattleStartedBeforeTheAnnouncementPutsThePanelOffUntilTheBoardIsBack) {
    const int at = MergeTwo(1);
    ASSERT_GE(at, 0);
    // Comes right after the merge, well inside the half second, so the announcement is still
    // pending.
    GameCtrl::Instance()->OnHandleGameState(GameState::Start);
    Seconds(1.0f);
    auto* panel = ViewOf<MonsterPanel>(PanelType::MonsterPanel);
    // Either never built or built but not open will do.
    EXPECT_TRUE(panel == nullptr || !IsOpen(panel)) << "no panel over the battle";
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    // The delay counts anew from the return to Ready: the full second already spent in battle does
    // not shorten it.
    Seconds(0.45f);
    panel = ViewOf<MonsterPanel>(PanelType::MonsterPanel);
    EXPECT_TRUE(panel == nullptr || !IsOpen(panel)) << "half a second after the board is back";
    Seconds(0.7f);
    panel = ViewOf<MonsterPanel>(PanelType::MonsterPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(IsOpen(panel));
    EXPECT_EQ(panel->monsterNameText->text(),
              ConfigData::Instance()->GetMonsterConfigByID(2)->monsterIconName);
    Tap(panel->continueBtn);
    EXPECT_FALSE(RegionItem::IsOverUI());
}

TEST_F(MonsterScreenTest, ThePanelShowsTheLastUnitAnnouncedAndTheBackgroundClosesIt) {
    UIPanelCtrl::Instance()->OpenPanel(PanelType::MonsterPanel);
    // Sent after the panel is opened, since it is the panel that listens for this message.
    MessageCtrl::BroadMessage("OnHandleMonster", 53);
    Seconds(0.6f);
    auto* panel = ViewOf<MonsterPanel>(PanelType::MonsterPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->monsterNameText->text(),
              ConfigData::Instance()->GetMonsterConfigByID(53)->monsterIconName);
    engine::LogCapture log;
    // No record has this id: one error is logged and the text of unit 53 stays.
    MessageCtrl::BroadMessage("OnHandleMonster", 999);
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"the monster config is not exist999"});
    EXPECT_EQ(panel->monsterNameText->text(),
              ConfigData::Instance()->GetMonsterConfigByID(53)->monsterIconName);
    TakeSounds();
    TapBackground();
    Seconds(0.5f);
    EXPECT_FALSE(IsOpen(panel));
    EXPECT_FALSE(RegionItem::IsOverUI());
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"btn"});
}
