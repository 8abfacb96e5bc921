// The network notice: the retry button, its two-second check and both answers; the
// off-line notice over the board.

#include <algorithm>

#include "SideWorld.h"
#include "battle/RegionCtrl.h"
#include "core/Timer.h"
#include "engine/Reachability.h"
#include "screens/NetworkPanel.h"
#include "screens/OffLinePanel.h"

namespace {

// The notice is opened directly, before a test chooses the network state, which the check consults
// after the retry is tapped. The tests then step to either side of the two-second check and
// compare the panel, its timer and the flag in GameCtrl. A failed assertion in SetUp keeps the
// test body from running, so the bodies use the panel without a null check.
class NetworkScreenTest : public SideWorld {
protected:
    void SetUp() override {
        SideWorld::SetUp();
        BootToReady();
        panel = Open<NetworkPanel>(PanelType::NetworkPanel);
        ASSERT_NE(panel, nullptr);
        ASSERT_NE(panel->againBtn, nullptr);
    }
    bool RetryShown() const { return panel->againBtn->gameObject()->activeSelf(); }
    NetworkPanel* panel = nullptr;
};

} // namespace

TEST_F(NetworkScreenTest, WithoutANetworkTheRetryComesBackAfterTwoSeconds) {
    engine::Reachability::SetOverride(engine::NetworkReachability::NotReachable);
    EXPECT_TRUE(IsOpen(panel));
    EXPECT_EQ(panel->tipText->text(), "No Internet Connection");
    EXPECT_TRUE(RetryShown());
    Tap(panel->againBtn);
    // The leading space belongs to the expected text.
    EXPECT_EQ(panel->tipText->text(), " Checking Connection");
    EXPECT_FALSE(RetryShown());
    EXPECT_TRUE(panel->checkTimer);
    // 1.8 seconds and then 0.4 more: the two-second check falls between the two looks.
    Seconds(1.8f);
    EXPECT_FALSE(RetryShown()) << "still checking";
    Seconds(0.4f);
    EXPECT_TRUE(RetryShown());
    EXPECT_EQ(panel->tipText->text(), "No Internet Connection");
    // The timer is dropped once the check is done, so a set pointer means a check is running.
    EXPECT_FALSE(panel->checkTimer);
    EXPECT_TRUE(IsOpen(panel));
}

TEST_F(NetworkScreenTest, WithANetworkThePanelClosesAndTheGameForgetsIt) {
    // Raises the flag first; otherwise finding it false at the end would prove nothing.
    MessageCtrl::BroadMessage("OnHandleNetworkPanelState", true);
    ASSERT_TRUE(GameCtrl::Instance()->NetworkPanelState());
    engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    Tap(panel->againBtn);
    Seconds(2.2f);
    EXPECT_FALSE(IsOpen(panel));
    EXPECT_FALSE(GameCtrl::Instance()->NetworkPanelState());
    EXPECT_FALSE(RegionItem::IsOverUI());
    EXPECT_FALSE(panel->checkTimer);
}

TEST_F(NetworkScreenTest, ClosingDuringACheckCancelsIt) {
    engine::Reachability::SetOverride(engine::NetworkReachability::ReachableViaLocalAreaNetwork);
    Tap(panel->againBtn);
    // Shared ownership keeps the timer alive when the panel lets go of it, so its cancelled state
    // can still be read.
    std::shared_ptr<Timer> timer = panel->checkTimer;
    ASSERT_TRUE(timer);
    UIPanelCtrl::Instance()->ClosePanel(PanelType::NetworkPanel);
    EXPECT_TRUE(timer->isCanceled());
    // Raised after the close as a trap: with a network present, a check that still ran would lower
    // it, as in the test above. The 2.5 seconds outlast the check.
    MessageCtrl::BroadMessage("OnHandleNetworkPanelState", true);
    Seconds(2.5f);
    EXPECT_TRUE(GameCtrl::Instance()->NetworkPanelState()) << "no late check after the close";
}

TEST_F(NetworkScreenTest, TheOffLineNoticeCoversTheBoardUntilClosed) {
    // Leaves the off-line notice as the one panel that could stop the press.
    UIPanelCtrl::Instance()->ClosePanel(PanelType::NetworkPanel);
    auto* notice = Open<OffLinePanel>(PanelType::OffLinePanel);
    ASSERT_NE(notice, nullptr);
    EXPECT_TRUE(IsOpen(notice));
    // A press on a unit's cell lands on the notice, not on the board.
    RegionCtrl* region = RegionCtrl::Instance();
    const auto& board = UserdataCtrl::Instance()->MonsterArr();
    // The first occupied cell; -1 marks an empty one. With no unit at all, the result is the
    // board's size.
    const int cell = static_cast<int>(
        std::find_if(board.begin(), board.end(), [](int v) { return v != -1; }) - board.begin());
    ASSERT_LT(cell, static_cast<int>(region->platfromArr.size()));
    engine::Vector3 s =
        CommonCtrl::SceneCamera()->WorldToScreenPoint(region->platfromArr[cell]->transform()->position());
    // A known start value, so a press that reaches the board shows up as a change.
    region->dragIndex = -1;
    engine::EventSystem::Current().QueuePointerDown({s.x, s.y});
    world->Step();
    engine::EventSystem::Current().QueuePointerUp({s.x, s.y});
    world->Step();
    EXPECT_EQ(region->dragIndex, -1);
    UIPanelCtrl::Instance()->ClosePanel(PanelType::OffLinePanel);
    EXPECT_FALSE(IsOpen(notice));
    engine::EventSystem::Current().QueuePointerDown({s.x, s.y});
    world->Step();
    engine::EventSystem::Current().QueuePointerUp({s.x, s.y});
    world->Step();
    // The index is still set after the release, so it can be read once the whole press is over.
    EXPECT_EQ(region->dragIndex, cell) << "the board answers again";
}
