#include "ui/UIPanelCtrl.h"

#include "core/MessageCtrl.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "ui/EventCallBack.h"
#include "ui/PanelFactory.h"
#include "ui/UIPanelConfig.h"

UIPanelCtrl::~UIPanelCtrl() = default;

void UIPanelCtrl::Init() {
    panelLogicDic.Clear();
    panelDispose_ = MessageCtrl::AddListen<PanelType>(
        "OnHandlePanelDispose", Delegate<PanelType>::Bind(this, &UIPanelCtrl::OnHandlePanelDispose));
}

void UIPanelCtrl::OpenPanel(PanelType panelType) {
    if (auto* logic = panelLogicDic.Find(panelType)) {
        (*logic)->Open();
        return;
    }
    const PanelConfigAsset* asset = PanelConfigAsset::Instance();
    const UIPanelConfig* row = asset ? asset->GetPanelConfigByPanelType(panelType) : nullptr;
    if (!row) {
        engine::Debug::LogError("the panelType is not exist" + ToString(panelType));
        return;
    }
    PanelStruct panelStruct(*row);
    std::unique_ptr<Base::BaseLogic> logic = PanelFactory::CreateLogic(row->logicType);
    if (!logic) {
        engine::Debug::LogError("the logicType is not the subClass of the baseLogic" + ToString(panelType));
        return;
    }
    Base::BaseLogic* raw = logic.get();
    raw->InitBasePanel(panelStruct);
    if (!panelLogicDic.ContainsKey(panelType)) {
        panelLogicDic.Add(panelType, std::move(logic));
        return;
    }
    // The panel was built again while its own set-up ran, and that inner build is the
    // entry. This one goes: its view, and its button group, which points at it and
    // would outlive it. The inner logic, refused as a duplicate then, takes the group.
    raw->Dispose();
    Retire(std::move(logic));
    Base::BaseLogic* kept = GetLogic(panelType);
    if (kept && !EventCallBack::Instance()->btnCallBackDic.ContainsKey(kept->BtnType()))
        kept->RegisterLogicMoudle();
}

void UIPanelCtrl::ClosePanel(PanelType panelType) {
    if (auto* logic = panelLogicDic.Find(panelType)) {
        (*logic)->Close();
        return;
    }
    engine::Debug::LogError("the panelType is not in the panelLogicDic" + ToString(panelType));
}

void UIPanelCtrl::OnHandlePanelDispose(PanelType panelType) {
    auto* logic = panelLogicDic.Find(panelType);
    if (!logic) return;
    (*logic)->Dispose();
    // Look again: Dispose may have changed the map.
    if (auto* still = panelLogicDic.Find(panelType)) {
        Retire(std::move(*still));
        panelLogicDic.Remove(panelType);
    }
}

void UIPanelCtrl::Dispose() {
    ClearLogicDic();
}

void UIPanelCtrl::ClearLogicDic() {
    for (PanelType key : panelLogicDic.Keys())
        if (auto* logic = panelLogicDic.Find(key); logic && *logic) (*logic)->Dispose();
    for (PanelType key : panelLogicDic.Keys())
        if (auto* logic = panelLogicDic.Find(key)) Retire(std::move(*logic));
    panelLogicDic.Clear();
}

Base::BaseLogic* UIPanelCtrl::GetLogic(PanelType panelType) {
    auto* logic = panelLogicDic.Find(panelType);
    return logic ? logic->get() : nullptr;
}

void UIPanelCtrl::Retire(std::unique_ptr<Base::BaseLogic> logic) {
    if (!logic) return;
    retiredLogics_.push_back(std::move(logic));
    FreeRetired(); // only arms the hook; freeing waits for the end of the frame
}

void UIPanelCtrl::Retire(std::unique_ptr<Base::BasePanel> panel) {
    if (!panel) return;
    retiredPanels_.push_back(std::move(panel));
    FreeRetired();
}

void UIPanelCtrl::FreeRetired() {
    if (freeHook_.Connected() || !engine::World::HasCurrent()) return;
    freeHook_ = engine::World::Current().AddPhaseHook(engine::FramePhase::Render, [this] {
        // Free in a second list: a destructor may retire more.
        auto logics = std::move(retiredLogics_);
        auto panels = std::move(retiredPanels_);
        retiredLogics_.clear();
        retiredPanels_.clear();
    });
}
