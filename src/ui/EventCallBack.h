#pragma once
// The button router: each logic registers one callback for its button group (a
// multiple of STEP); a view reports a button by its full value and the router calls
// the group of the same hundred with that value.

#include "core/CallBack.h"
#include "core/Singleton.h"
#include "ui/Dictionary.h"
#include "ui/PanelType.h"

class EventCallBack : public Singleton<EventCallBack> {
public:
    using OnHandleClick = Delegate<PanelBtnType>;

    EventCallBack() = default;

    /// Enters the group's callback; None and a second registration are refused with
    /// an error line (the first callback stays).
    void RegisterEventCallBack(PanelBtnType panelBtnType, const OnHandleClick& callBack);
    void RemoveEventCallBack(PanelBtnType panelBtnType);
    /// Calls the group of the button's hundred with the button's own value.
    void OnHandleBtnClick(PanelBtnType panelBtnType);
    /// The first registered group (in the map's order) of the button's hundred, or None.
    PanelBtnType GetPanelBtnType(PanelBtnType panelBtnType);
    void Dispose() override {}

    Dictionary<PanelBtnType, OnHandleClick> btnCallBackDic;
    const int STEP = 100;
};
