#pragma once
// The off-line notice: a plain panel with no behaviour beyond the base panel.
// Nothing in the game opens it.

#include "ui/BaseLogic.h"
#include "ui/BasePanel.h"

class OffLineLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::OffLinePanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override {}
};

class OffLinePanel : public Base::BasePanel {};
