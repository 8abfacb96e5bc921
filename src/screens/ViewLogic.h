#pragma once
// The logic of a panel whose behaviour all lives in its view: it names its button
// group, keeps the view as its own class and ignores routed buttons.

#include "ui/BaseLogic.h"

template <class View, PanelBtnType Group>
class ViewLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = Group; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override { view = PanelAs<View>(); }

    /// The typed view; null until the panel is built.
    View* view = nullptr;
};
