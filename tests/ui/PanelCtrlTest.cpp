// The panel manager and panel lifecycle: build order, reopen, hide and destroy,
// configuration rows and every error line.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "core/ConstValue.h"
#include "ui/EventCallBack.h"
#include "ui/PanelFactory.h"
#include "ui/UIPanelCtrl.h"

namespace {

// Runs UIPanelCtrl through building, reopening, hiding, destroying and disposing panels. Stub
// views and logics append to this shared list, so a test can compare a whole order of callbacks;
// it clears the list just before the part it wants to see. The fixture registers the stubs by name
// with PanelFactory and writes a table whose rows tie a panel type to a template, a logic, a way
// of closing and a layer. Tests that need other classes or rows add them before they first open
// the panel concerned.
std::vector<std::string> calls;

// The overrides record the call and leave out the base's work, except Open, which records itself
// first and then runs the base, so whatever the base's Open calls is listed after it.
class TestPanel : public Base::BasePanel {
public:
    void Awaken() override { calls.push_back("view Awaken"); }
    void Init() override { calls.push_back("view Init"); }
    void Open() override {
        calls.push_back("view Open");
        BasePanel::Open();
    }
    void Refresh() override { calls.push_back("view Refresh"); }
};
class GamePanel : public TestPanel {};
class TipPanel : public TestPanel {};
class CardPanel : public TestPanel {};
class PVPPanel : public TestPanel {};

// One stub serves all logics; the template argument gives each its own button group.
template <PanelBtnType Group>
class TestLogic : public Base::BaseLogic {
public:
    void SetLogicId() override {
        calls.push_back("SetLogicId");
        // btnType is the key under which the logic is entered in btnCallBackDic. SetLogicId is the
        // first call of a build, so the group is known before the other hooks run.
        btnType = Group;
    }
    void Awaken() override { calls.push_back("logic Awaken"); }
    void BtnCallBack(PanelBtnType t) override { calls.push_back("btn " + ToString(t)); }
    void InitPanel() override { calls.push_back("InitPanel"); }
    void Open() override {
        calls.push_back("logic Open");
        BaseLogic::Open();
    }
};
using GameLogic = TestLogic<PanelBtnType::GamePanelBtn>;
using TipLogic = TestLogic<PanelBtnType::TipPanelBtn>;
using CardLogic = TestLogic<PanelBtnType::CardPanelBtn>;
using PVPLogic = TestLogic<PanelBtnType::PVPPanelBtn>;
using SceneLogic = TestLogic<PanelBtnType::ScenePanelBtn>;

class PanelCtrlTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        // The list lives at namespace level and outlasts a test, so entries of the previous one
        // have to go.
        calls.clear();
        PanelFactory::RegisterLogic<GameLogic>("GameLogic");
        PanelFactory::RegisterLogic<TipLogic>("TipLogic");
        PanelFactory::RegisterLogic<CardLogic>("CardLogic");
        PanelFactory::RegisterLogic<PVPLogic>("PVPLogic");
        PanelFactory::RegisterLogic<SceneLogic>("SceneLogic");
        // The table has no column for the view. A view is found under the name of its panel type,
        // which is why ScenePanel, with a row and a logic but nothing registered here, ends up
        // without one.
        PanelFactory::RegisterPanel<PVPPanel>("PVPPanel");
        PanelFactory::RegisterPanel<GamePanel>("GamePanel");
        PanelFactory::RegisterPanel<TipPanel>("TipPanel");
        PanelFactory::RegisterPanel<CardPanel>("CardPanel");
        // The root is called "P", so the name "GamePanel" that a test reads on the built object
        // does not come from this text. The "Anchor" child is what AnchorTrans has to find.
        const char* tmpl = R"({"name": "P", "rect": true, "children": [{"name": "Anchor", "rect": true}]})";
        Resource("Panel/GamePanel.prefab.json", tmpl);
        Resource("Panel/TipPanel.prefab.json", tmpl);
        Resource("Panel/CardPanel.prefab.json", tmpl);
        Resource("Panel/Other.prefab.json", tmpl);
        // panelHideType 0 hides a closed panel and 1 destroys it; panelLayerType is an index into
        // layers. Type 4 has two rows to show which one counts. The row of type 5 names a template
        // that is not written above, and the row of type 7 a logic that is not registered; the
        // error tests rely on both.
        Config(R"([
            {"panelType": 1, "panelTemplatePath": "Panel/GamePanel", "logicType": "GameLogic", "panelHideType": 0, "panelLayerType": 0},
            {"panelType": 4, "panelTemplatePath": "Panel/Other", "logicType": "TipLogic", "panelHideType": 0, "panelLayerType": 0},
            {"panelType": 4, "panelTemplatePath": "Panel/TipPanel", "logicType": "TipLogic", "panelHideType": 0, "panelLayerType": 2},
            {"panelType": 6, "panelTemplatePath": "Panel/CardPanel", "logicType": "CardLogic", "panelHideType": 1, "panelLayerType": 1},
            {"panelType": 5, "panelTemplatePath": "Panel/Missing", "logicType": "CardLogic", "panelHideType": 0, "panelLayerType": 1},
            {"panelType": 7, "panelTemplatePath": "Panel/GamePanel", "logicType": "NoSuchLogic", "panelHideType": 0, "panelLayerType": 0},
            {"panelType": 9, "panelTemplatePath": "Panel/GamePanel", "logicType": "SceneLogic", "panelHideType": 0, "panelLayerType": 0},
            {"panelType": 11, "panelTemplatePath": "Panel/GamePanel", "logicType": "PVPLogic", "panelHideType": 0, "panelLayerType": 0}
        ])");
    }
    // Writes the whole table, so a test that calls this again works with its own rows only and
    // loses those of SetUp.
    void Config(const std::string& rows) {
        Resource("Config/PanelConfig.asset.json", "{\"panelArr\": " + rows + "}");
    }
    UIPanelCtrl& Ctrl() { return *UIPanelCtrl::Instance(); }
    // Gives null both when the type has no logic and when its logic has no view.
    engine::GameObject* Obj(PanelType t) {
        auto* logic = Ctrl().GetLogic(t);
        return logic && logic->UiPanel() ? logic->UiPanel()->PanelObj() : nullptr;
    }
};

} // namespace

TEST_F(PanelCtrlTest, BuildRunsTheSetUpInItsFixedOrder) {
    Ctrl().OpenPanel(PanelType::GamePanel);
    // The first five calls belong to the build and happen once; the last three come back on every
    // opening. The logic wakes before the view does, and its InitPanel waits until the view has
    // been through Awaken and Init.
    EXPECT_EQ(calls, (std::vector<std::string>{"SetLogicId", "logic Awaken", "view Awaken", "view Init",
                                               "InitPanel", "logic Open", "view Open", "view Refresh"}));
    engine::GameObject* obj = Obj(PanelType::GamePanel);
    ASSERT_NE(obj, nullptr);
    EXPECT_EQ(obj->name(), "GamePanel");
    EXPECT_EQ(obj->layer(), 5);
    EXPECT_EQ(obj->transform()->parent(), layers[0]->transform());
    auto* panel = Ctrl().GetLogic(PanelType::GamePanel)->UiPanel();
    ASSERT_NE(panel->AnchorTrans(), nullptr);
    EXPECT_EQ(panel->AnchorTrans()->gameObject()->name(), "Anchor");
    // Stretched over the layer.
    EXPECT_EQ(panel->PanelTrans()->rect().size(),
              static_cast<engine::RectTransform*>(layers[0]->transform())->rect().size());
}

TEST_F(PanelCtrlTest, ReopeningRefreshesAndBringsToTheFront) {
    Ctrl().OpenPanel(PanelType::GamePanel);
    Ctrl().OpenPanel(PanelType::PVPPanel); // another panel on the same layer
    engine::GameObject* game = Obj(PanelType::GamePanel);
    // GamePanel was opened first and sits at 0 with PVPPanel at 1. Opening it again swaps them, so
    // the index below becomes 1.
    EXPECT_EQ(game->transform()->GetSiblingIndex(), 0);
    calls.clear();
    Ctrl().OpenPanel(PanelType::GamePanel);
    EXPECT_EQ(calls, (std::vector<std::string>{"logic Open", "view Open", "view Refresh"}));
    EXPECT_EQ(game->transform()->GetSiblingIndex(), 1);
}

TEST_F(PanelCtrlTest, HideKeepsThePanelForReuse) {
    Ctrl().OpenPanel(PanelType::GamePanel);
    Ctrl().OpenPanel(PanelType::PVPPanel);
    engine::GameObject* game = Obj(PanelType::GamePanel);
    // The row has hide type 0, so the object survives and the plain pointer stays good. Closing
    // switches the panel off and parks it at HideVec; opening has to undo both, and the call list
    // shows that none of the five build steps runs again.
    Ctrl().ClosePanel(PanelType::GamePanel);
    EXPECT_FALSE(game->activeSelf());
    EXPECT_EQ(game->transform()->GetSiblingIndex(), 0);
    EXPECT_EQ(game->transform()->localPosition(), ConstValue::HideVec);
    calls.clear();
    Ctrl().OpenPanel(PanelType::GamePanel);
    EXPECT_EQ(calls, (std::vector<std::string>{"logic Open", "view Open", "view Refresh"}));
    EXPECT_TRUE(game->activeSelf());
    EXPECT_EQ(game->transform()->localPosition(), engine::Vector3::zero());
}

TEST_F(PanelCtrlTest, DestroyedPanelIsBuiltAfreshWithoutDuplicateRegistration) {
    // Captures everything from the first build to the second, so the last expectation fails if
    // either of them, or the close between them, logs an error.
    engine::LogCapture log;
    Ctrl().OpenPanel(PanelType::CardPanel);
    // A handle turns false once its object is destroyed, where a plain pointer would be left
    // dangling and could not be tested.
    engine::Handle<engine::GameObject> first(Obj(PanelType::CardPanel));
    EXPECT_EQ(first->transform()->parent(), layers[1]->transform());
    Ctrl().ClosePanel(PanelType::CardPanel);
    EXPECT_FALSE(first); // destroyed at once
    EXPECT_EQ(Ctrl().GetLogic(PanelType::CardPanel), nullptr);
    // The group's entry has to go together with the panel; if it stayed, the dictionary would
    // still lead to a logic that is about to be freed.
    EXPECT_FALSE(EventCallBack::Instance()->btnCallBackDic.ContainsKey(PanelBtnType::CardPanelBtn));
    world->Step(); // the retired logic and view are freed
    calls.clear();
    Ctrl().OpenPanel(PanelType::CardPanel);
    EXPECT_EQ(calls.front(), "SetLogicId");
    EXPECT_NE(Obj(PanelType::CardPanel), nullptr);
    EXPECT_TRUE(log.Errors().empty());
}

TEST_F(PanelCtrlTest, LaterRowOfOneTypeWins) {
    Ctrl().OpenPanel(PanelType::TipPanel);
    // Type 4 appears first with Panel/Other on layer 0 and then with Panel/TipPanel on layer 2, so
    // the parent tells which row was used.
    EXPECT_EQ(Obj(PanelType::TipPanel)->transform()->parent(), layers[2]->transform());
    EXPECT_EQ(Obj(PanelType::TipPanel)->name(), "TipPanel");
}

TEST_F(PanelCtrlTest, ErrorLinesNameThePanel) {
    engine::LogCapture log;
    Ctrl().OpenPanel(PanelType::None);
    Ctrl().OpenPanel(PanelType::OffLinePanel);    // no such logic class
    Ctrl().ClosePanel(PanelType::RatePanel);      // never built
    Ctrl().OpenPanel(static_cast<PanelType>(42)); // a value with no name
    // The panel's name is joined to the fixed text without a space, which gives "existNone". The
    // value 42 has no name and is printed as its number.
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"the panelType is not existNone",
                                        "the logicType is not the subClass of the baseLogicOffLinePanel",
                                        "the panelType is not in the panelLogicDicRatePanel",
                                        "the panelType is not exist42"}));
    // A build that fails for want of a logic class leaves no entry behind.
    EXPECT_EQ(Ctrl().GetLogic(PanelType::OffLinePanel), nullptr);
}

TEST_F(PanelCtrlTest, MissingViewOrTemplateStillEntersTheLogic) {
    engine::LogCapture log;
    // ScenePanel has a row and a logic but no view class.
    Ctrl().OpenPanel(PanelType::ScenePanel);
    EXPECT_EQ(log.Errors(),
              (std::vector<std::string>{"the panelType is not the subClass of basepanelScenePanel"}));
    ASSERT_NE(Ctrl().GetLogic(PanelType::ScenePanel), nullptr);
    // The logic is kept although no view could be made, so code that uses UiPanel has to expect
    // null.
    EXPECT_EQ(Ctrl().GetLogic(PanelType::ScenePanel)->UiPanel(), nullptr);
    log.Clear();
    Ctrl().OpenPanel(PanelType::ScenePanel); // reopening a panel without a view does nothing
    // A second attempt to build would log the missing view class again; silence shows that the
    // existing logic was found instead.
    EXPECT_TRUE(log.Errors().empty());

    // The type's name is registered with an existing class, so this time a view object is made and
    // only its template is missing.
    PanelFactory::RegisterPanel<CardPanel>("SettingPanel");
    calls.clear();
    Ctrl().OpenPanel(PanelType::SettingPanel); // template missing
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"the path obj is null, check the pathPanel/Missing",
                                                      "the panelObj is nullPanel/Missing"}));
    // "view Awaken" and "view Init" are absent, because there is no object to set up, while the
    // logic's InitPanel and all the opening calls still run. Those hooks must therefore cope with
    // a view that has no object.
    EXPECT_EQ(calls, (std::vector<std::string>{"SetLogicId", "logic Awaken", "InitPanel", "logic Open",
                                               "view Open", "view Refresh"}));
    log.Clear();
    Ctrl().ClosePanel(PanelType::SettingPanel);
    // Hiding needs the panel's transform, which was never created, so the close reports it and
    // carries on.
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"the panelTrans is null"}));
    // Takes back the name registered above, so that later tests in the same process find no view
    // for SettingPanel.
    PanelFactory::Unregister("SettingPanel");
}

TEST_F(PanelCtrlTest, DisposeDisposesEveryLogic) {
    Ctrl().OpenPanel(PanelType::GamePanel);
    Ctrl().OpenPanel(PanelType::TipPanel);
    engine::Handle<engine::GameObject> a(Obj(PanelType::GamePanel)), b(Obj(PanelType::TipPanel));
    // Both panels have hide type 0 and ClosePanel would only hide them. Dispose destroys their
    // objects at once, without a world step, and empties both dictionaries.
    Ctrl().Dispose();
    EXPECT_FALSE(a);
    EXPECT_FALSE(b);
    EXPECT_EQ(Ctrl().panelLogicDic.Count(), 0u);
    EXPECT_EQ(EventCallBack::Instance()->btnCallBackDic.Count(), 0u);
}

namespace {
/// A destroy-type panel that closes itself from its own button and then still reads
/// its members, as screens that animate their closing do.
class NetworkPanel : public Base::BasePanel {
public:
    void Close() override {
        BasePanel::Close();
        // Writes to a member after the base has closed, which needs the view to stay alive until
        // Close has returned.
        closed = true;
    }
    bool closed = false;
};
class NetworkLogic : public TestLogic<PanelBtnType::NetworkPanelBtn> {
public:
    void Close() override {
        BaseLogic::Close();
        // The same for the logic: it still calls its own method and stores the answer once the
        // base's Close is over.
        after = UiPanel() == nullptr;
    }
    bool after = false;
};
} // namespace

TEST_F(PanelCtrlTest, APanelDestroyedFromItsOwnCloseStaysValidUntilTheFrameEnds) {
    PanelFactory::RegisterLogic<NetworkLogic>("NetworkLogic");
    PanelFactory::RegisterPanel<NetworkPanel>("NetworkPanel");
    Config(
        R"([{"panelType": 13, "panelTemplatePath": "Panel/GamePanel", "logicType": "NetworkLogic", "panelHideType": 1, "panelLayerType": 0}])");
    Ctrl().OpenPanel(PanelType::NetworkPanel);
    // Hide type 1 makes this close a destroying one. The logic leaves the manager at once, as the
    // next line checks, but the object lives on, so the overrides above can finish.
    Ctrl().ClosePanel(PanelType::NetworkPanel);
    EXPECT_EQ(Ctrl().GetLogic(PanelType::NetworkPanel), nullptr);
    // The retired logic and view are freed in this step, outside their own methods.
    world->Step();
}

namespace {
/// A view whose first Open opens its own panel type again, while the panel is built.
class OffLinePanel : public Base::BasePanel {
public:
    void Open() override {
        BasePanel::Open();
        if (reentered) return;
        // Set before the nested call, so that an Open reached from inside it returns early and
        // does not open the panel without end.
        reentered = true;
        UIPanelCtrl::Instance()->OpenPanel(PanelType::OffLinePanel);
    }
    // Static because the nested opening may run on a second view object, where an ordinary member
    // would start as false again. It also outlasts the test, which therefore resets it before
    // opening.
    static inline bool reentered = false;
};
class OffLineLogic : public TestLogic<PanelBtnType::OffLinePanelBtn> {};
} // namespace

TEST_F(PanelCtrlTest, APanelOpenedAgainDuringItsBuildKeepsOneViewAndItsButtonGroup) {
    PanelFactory::RegisterLogic<OffLineLogic>("OffLineLogic");
    PanelFactory::RegisterPanel<OffLinePanel>("OffLinePanel");
    Config(
        R"([{"panelType": 7, "panelTemplatePath": "Panel/GamePanel", "logicType": "OffLineLogic", "panelHideType": 0, "panelLayerType": 0}])");
    OffLinePanel::reentered = false;
    // The view's first Open asks for the same type while this call is still building it, so two
    // builds can overlap; one object must remain under the layer.
    Ctrl().OpenPanel(PanelType::OffLinePanel);
    world->Step(); // the logic that lost is freed
    EXPECT_EQ(layers[0]->transform()->childCount(), 1);
    calls.clear();
    // The value 701 has no name, so it is recorded as a number. Exactly one entry means that the
    // surviving logic still holds the button group; had the losing logic taken the entry away with
    // it, the list would be empty.
    EventCallBack::Instance()->OnHandleBtnClick(static_cast<PanelBtnType>(701));
    EXPECT_EQ(calls, (std::vector<std::string>{"btn 701"}));
    PanelFactory::Unregister("OffLineLogic");
    PanelFactory::Unregister("OffLinePanel");
}
