#pragma once
// The new-unit panel: announces a unit the player has just reached for the first
// time by merging. The merge grid opens it and then sends "OnHandleMonster" with the
// unit's id; the board stays still (BoardInputLock) until the panel closes.

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/ListenerList.h"
#include "engine/Text.h"
#include "screens/PopupPanel.h"
#include "ui/BaseLogic.h"

class MonsterPanel : public PopupPanel {
public:
    ~MonsterPanel() override;
    void Awaken() override;
    /// Subscribes OnHandleMonster to "OnHandleMonster".
    void Init() override;
    /// Leaves the message bus before the template goes.
    void Dispose() override;

    /// Fills the panel from the unit record of the id; an unknown id writes one error
    /// line and leaves the panel as it was.
    void OnHandleMonster(int monsterId);
    /// The continue button is the popup's close button.
    void OnHandleContinueBtn() { OnHandleCloseBtn(); }

    engine::Handle<engine::Button> continueBtn;
    engine::Handle<engine::GameObject> maskObj;
    engine::Handle<engine::Image> monsterIconImage;
    engine::Handle<engine::Text> monsterNameText;
    engine::Handle<engine::Text> monsterBloodText;
    engine::Handle<engine::Text> monsterAttackText;

protected:
    /// The unit's sound once the panel has scaled in.
    CallBack OpenDone() const override;

private:
    engine::Subscription monsterMessage_;
};

class MonsterLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::MonsterPanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override { monsterPanel = PanelAs<MonsterPanel>(); }

    MonsterPanel* monsterPanel = nullptr;
};
