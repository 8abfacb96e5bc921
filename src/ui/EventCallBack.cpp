/*
 * Routes a button value to the callback registered for its group by comparing both values after
 * integer division by STEP. Registration comes first; a button without a matching group only
 * writes an error line.
 */
#include "ui/EventCallBack.h"

#include "engine/Debug.h"

void EventCallBack::RegisterEventCallBack(PanelBtnType panelBtnType, const OnHandleClick& callBack) {
    if (panelBtnType == PanelBtnType::None) {
        engine::Debug::LogError("the panelBtnType is none");
        return;
    }
    if (btnCallBackDic.ContainsKey(panelBtnType)) {
        engine::Debug::LogError("the panel type is already exist" + ToString(panelBtnType));
        return;
    }
    btnCallBackDic.Add(panelBtnType, callBack);
}

void EventCallBack::RemoveEventCallBack(PanelBtnType panelBtnType) {
    btnCallBackDic.Remove(panelBtnType);
}

// For example, button 301 gives 301 / 100 = 3, which matches a registered 300, so 300 is returned.
// If 300 and 301 are both registered, the earlier in map order wins.
PanelBtnType EventCallBack::GetPanelBtnType(PanelBtnType panelBtnType) {
    int hundred = static_cast<int>(panelBtnType) / STEP;
    for (PanelBtnType key : btnCallBackDic.Keys())
        if (static_cast<int>(key) / STEP == hundred) return key;
    return PanelBtnType::None;
}

void EventCallBack::OnHandleBtnClick(PanelBtnType panelBtnType) {
    PanelBtnType group = GetPanelBtnType(panelBtnType);
    if (group == PanelBtnType::None) {
        engine::Debug::LogError("the panelBtnType is none" + ToString(panelBtnType));
        return;
    }
    // Copy: the callback may remove its own registration (a panel that closes).
    OnHandleClick callBack = *btnCallBackDic.Find(group);
    if (callBack) callBack(panelBtnType);
}
