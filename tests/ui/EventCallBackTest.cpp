// The button router: routing by hundred, registration errors and map order.

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/World.h"
#include "ui/BaseLogic.h"
#include "ui/EventCallBack.h"

namespace {
// Registers recording callbacks with the router and compares the list of calls they leave behind.
class EventCallBackTest : public ::testing::Test {
protected:
    engine::World world;
    std::vector<std::pair<int, int>> got; // (group, pressed)
    // The callback notes the group it was registered for beside the button it was handed, so a
    // press that lands in the wrong group shows up in the first number. It writes to this fixture
    // and must not be called after the fixture is gone.
    EventCallBack::OnHandleClick Recorder(PanelBtnType group) {
        return EventCallBack::OnHandleClick([this, group](PanelBtnType t) {
            got.emplace_back(static_cast<int>(group), static_cast<int>(t));
        });
    }
    EventCallBack& Router() { return *EventCallBack::Instance(); }
};
} // namespace

TEST_F(EventCallBackTest, PressesRouteToTheGroupOfTheirHundred) {
    Router().RegisterEventCallBack(PanelBtnType::CelebratePanelBtn,
                                   Recorder(PanelBtnType::CelebratePanelBtn));
    Router().RegisterEventCallBack(PanelBtnType::RatePanelBtn, Recorder(PanelBtnType::RatePanelBtn));
    Router().OnHandleBtnClick(PanelBtnType::CelebratePanelBtn_CloseBtn);
    // 1250 needs no enumerator of its own: its hundred is 1200, which is the rating group.
    Router().OnHandleBtnClick(static_cast<PanelBtnType>(1250));
    Router().OnHandleBtnClick(PanelBtnType::RatePanelBtn);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{300, 301}, {1200, 1250}, {1200, 1200}}));
    // The last value of a hundred still belongs to it: 399 goes to 300, not to 400.
    EXPECT_EQ(Router().GetPanelBtnType(static_cast<PanelBtnType>(399)), PanelBtnType::CelebratePanelBtn);
    // No group of the hundred is registered, so the answer is None.
    EXPECT_EQ(Router().GetPanelBtnType(PanelBtnType::GamePanelBtn), PanelBtnType::None);
}

TEST_F(EventCallBackTest, ErrorsAndRemoval) {
    engine::LogCapture log;
    Router().RegisterEventCallBack(PanelBtnType::None, Recorder(PanelBtnType::None));
    Router().RegisterEventCallBack(PanelBtnType::TipPanelBtn, Recorder(PanelBtnType::TipPanelBtn));
    // The recorder carries a different group on purpose. Had it replaced the first callback, the
    // press below would be recorded with the card group and not as 400.
    Router().RegisterEventCallBack(PanelBtnType::TipPanelBtn, Recorder(PanelBtnType::CardPanelBtn));
    Router().OnHandleBtnClick(PanelBtnType::OffLinePanelBtn);
    // No group is registered for this hundred, and a value without a name appears in the error as
    // its number.
    Router().OnHandleBtnClick(static_cast<PanelBtnType>(302));
    Router().OnHandleBtnClick(PanelBtnType::TipPanelBtn); // the first callback stayed
    Router().RemoveEventCallBack(PanelBtnType::TipPanelBtn);
    Router().RemoveEventCallBack(PanelBtnType::TipPanelBtn); // not there: nothing
    Router().OnHandleBtnClick(PanelBtnType::TipPanelBtn);
    // Texts and order are compared exactly, including the missing space between message and name.
    // The second removal adds no line.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{
                                "the panelBtnType is none", "the panel type is already existTipPanelBtn",
                                "the panelBtnType is noneOffLinePanelBtn", "the panelBtnType is none302",
                                "the panelBtnType is noneTipPanelBtn"}));
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{400, 400}}));
}

TEST_F(EventCallBackTest, AGroupAddedAfterARemovalTakesTheFreedPlaceInTheOrder) {
    // Two groups of one hundred: the first in the map's order answers.
    Router().RegisterEventCallBack(PanelBtnType::GamePanelBtn, Recorder(PanelBtnType::GamePanelBtn));
    // This group lies in another hundred and cannot answer 150; it sits between the two that can.
    Router().RegisterEventCallBack(PanelBtnType::TipPanelBtn, Recorder(PanelBtnType::TipPanelBtn));
    Router().RegisterEventCallBack(PanelBtnType::StartPanelTestBtn,
                                   Recorder(PanelBtnType::StartPanelTestBtn));
    Router().OnHandleBtnClick(static_cast<PanelBtnType>(150));
    Router().RemoveEventCallBack(PanelBtnType::GamePanelBtn);
    // Game takes back the place it left, ahead of StartPanelTestBtn. If it were appended at the
    // end, the other group would answer the second press.
    Router().RegisterEventCallBack(PanelBtnType::GamePanelBtn, Recorder(PanelBtnType::GamePanelBtn));
    Router().OnHandleBtnClick(static_cast<PanelBtnType>(150));
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{100, 150}, {100, 150}}));
}

namespace {
class ClickLogic : public Base::BaseLogic {
public:
    // Static, because the count is read after the logic objects are destroyed. That is also why
    // the test sets it to zero first.
    static inline int clicks = 0;
    void SetLogicId() override { btnType = PanelBtnType::TipPanelBtn; }
    void BtnCallBack(PanelBtnType) override { ++clicks; }
    void InitPanel() override {}
};
} // namespace

TEST_F(EventCallBackTest, ALogicDroppedWithoutDisposeTakesOnlyItsOwnEntry) {
    ClickLogic::clicks = 0;
    auto logic = Base::BaseLogic::Create<ClickLogic>();
    Router().OnHandleBtnClick(PanelBtnType::TipPanelBtn);
    // Dropping the last reference must take the logic's entry out of the router, or a later press
    // would call a dead object.
    logic.reset();
    EXPECT_FALSE(Router().btnCallBackDic.ContainsKey(PanelBtnType::TipPanelBtn));
    // A group another party registered after a Dispose stays when the logic goes.
    auto second = Base::BaseLogic::Create<ClickLogic>();
    // The qualified name calls the base version directly, without virtual dispatch. It frees the
    // group, so the registration below is accepted.
    second->BaseLogic::Dispose();
    Router().RegisterEventCallBack(PanelBtnType::TipPanelBtn, Recorder(PanelBtnType::TipPanelBtn));
    second.reset();
    Router().OnHandleBtnClick(PanelBtnType::TipPanelBtn);
    // Just the press before the first reset reached a logic; the last one went to the recorder.
    EXPECT_EQ(ClickLogic::clicks, 1);
    EXPECT_EQ(got, (std::vector<std::pair<int, int>>{{400, 400}}));
}
