#pragma once
// The new-unit panel: announces a unit the player has just reached for the first
// time by merging. The merge grid opens it and then sends "OnHandleMonster" with the
// unit's id; the board stays still (IsOverUI) until the panel closes.

#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/Text.h"
#include "screens/PopupPanel.h"
#include "ui/BaseLogic.h"

class MonsterPanel : public PopupPanel {
public:
    ~MonsterPanel() override;
    void Awaken() override;
    /// Subscribes OnHandleMonster to "OnHandleMonster".
    void Init() override;
    void Open() override;
    void Close() override;
    /// Leaves the message bus before the template goes.
    void Dispose() override;

    /// Fills the panel from the unit record of the id; an unknown id writes one error
    /// line and leaves the panel as it was.
    void OnHandleMonster(int monsterId);
    void OnHandleContinueBtn();
    void OnHandleClick();

    engine::Button* continueBtn = nullptr;
    engine::GameObject* maskObj = nullptr;
    engine::Image* monsterIconImage = nullptr;
    engine::Text* monsterNameText = nullptr;
    engine::Text* monsterBloodText = nullptr;
    engine::Text* monsterAttackText = nullptr;

private:
    void StopListening();
    bool listening_ = false;
};

class MonsterLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::MonsterPanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override { monsterPanel = PanelAs<MonsterPanel>(); }

    MonsterPanel* monsterPanel = nullptr;
};
