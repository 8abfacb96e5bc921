#include "ui/BaseLogic.h"

#include "engine/Debug.h"
#include "ui/EventCallBack.h"
#include "ui/PanelFactory.h"
#include "ui/UIPanelCtrl.h"

namespace Base {

BaseLogic::~BaseLogic() {
    // A logic dropped without Dispose takes its router entry with it, so no click
    // reaches a freed logic. Only its own entry: another logic may hold the group.
    if (!EventCallBack::HasInstance()) return;
    EventCallBack* router = EventCallBack::Instance();
    const auto* entry = router->btnCallBackDic.Find(btnType);
    if (entry && *entry == EventCallBack::OnHandleClick::Bind(this, &BaseLogic::BtnCallBack))
        router->RemoveEventCallBack(btnType);
}

void BaseLogic::RegisterLogicMoudle() {
    SetLogicId();
    EventCallBack::Instance()->RegisterEventCallBack(
        btnType, EventCallBack::OnHandleClick::Bind(this, &BaseLogic::BtnCallBack));
}

void BaseLogic::InitBasePanel(const PanelStruct& panelStruct) {
    std::string name = ToString(panelStruct.panelType);
    std::unique_ptr<BasePanel> view = PanelFactory::CreatePanel(name);
    if (!view) {
        engine::Debug::LogError("the panelType is not the subClass of basepanel" + name);
        return;
    }
    uiPanel = std::move(view);
    uiPanel->InitBasePanel(panelStruct);
    InitPanel();
    Open();
}

void BaseLogic::Open() {
    if (uiPanel) uiPanel->Open();
}

void BaseLogic::Close() {
    if (uiPanel) uiPanel->Close();
}

void BaseLogic::Dispose() {
    EventCallBack::Instance()->RemoveEventCallBack(btnType);
    if (!uiPanel) return;
    uiPanel->Dispose();
    // The view may be the caller (its Close broadcast the disposal): free it later.
    UIPanelCtrl::Instance()->Retire(std::move(uiPanel));
}

} // namespace Base
