/*
 * Loads a panel's object under its layer and then shows, hides or destroys it. InitBasePanel has
 * to come first, as it stores the settings and fills the handles that Open, Close and Dispose work
 * on. Those methods test the handles at each use, so a missing object does not break them.
 */
#include "ui/BasePanel.h"

#include "core/CommonCtrl.h"
#include "core/ConstValue.h"
#include "core/GameTools.h"
#include "core/MessageCtrl.h"
#include "engine/Debug.h"
#include "engine/LayerMask.h"
#include "ui/EventCallBack.h"
#include "ui/PanelContainer.h"

namespace Base {

void BasePanel::InitBasePanel(const PanelStruct& panelStruct) {
    hideType_ = panelStruct.hideType;
    layerType_ = panelStruct.layerType;
    panelType_ = panelStruct.panelType;
    // Reads layerType_, so the fields above must be set first.
    SetPanelLayer(panelStruct.panelPath);
    engine::GameObject* obj = panelObj.Get();
    if (!obj) {
        engine::Debug::LogError("the panelObj is null" + panelStruct.panelPath);
        return;
    }
    obj->SetLayer(engine::LayerMask::NameToLayer(ConstValue::UILayer));
    panelTrans =
        engine::Handle<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(obj->transform()));
    panelContainer = engine::Handle<PanelContainer>(obj->GetComponent<PanelContainer>());
    if (PanelContainer* c = panelContainer.Get()) c->PackDic();
    // Only direct children are searched and the first match wins; without one the cast of null
    // leaves anchorTrans empty.
    engine::Transform* anchor = nullptr;
    for (engine::Transform* child : obj->transform()->children())
        if (child->gameObject()->name() == "Anchor") {
            anchor = child;
            break;
        }
    anchorTrans = engine::Handle<engine::RectTransform>(dynamic_cast<engine::RectTransform*>(anchor));
    // These run last so that they find the handles already filled; they are not reached when
    // loading fails.
    Awaken();
    Init();
}

void BasePanel::SetPanelLayer(const std::string& templatePath) {
    engine::Transform* layer = nullptr;
    switch (layerType_) {
    case PanelLayerType::FirstLayer:
        layer = CommonCtrl::FirstLayerTrans();
        break;
    case PanelLayerType::SecondLayer:
        layer = CommonCtrl::SecondLayerTrans();
        break;
    case PanelLayerType::ThirdLayer:
        layer = CommonCtrl::ThirdLayerTrans();
        break;
    // Any other layer loads nothing, and InitBasePanel then reports the missing object.
    default:
        return;
    }
    panelObj = engine::Handle<engine::GameObject>(GameTools::ResourceLoadPanel(templatePath, layer));
}

void BasePanel::Open() {
    // Runs before the object check, so it must cope with a panel that has no object.
    Refresh();
    engine::GameObject* obj = panelObj.Get();
    if (!obj) return;
    obj->SetActive(true);
    if (engine::RectTransform* t = panelTrans.Get()) {
        // Undoes the move to HideVec made by Close.
        t->SetLocalPosition(engine::Vector3::zero());
        t->SetAsLastSibling();
    }
}

void BasePanel::Close() {
    engine::GameObject* obj = panelObj.Get();
    if (!obj) {
        engine::Debug::LogError("the panelTrans is null");
        return;
    }
    if (engine::RectTransform* t = panelTrans.Get()) t->SetAsFirstSibling();
    obj->SetActive(false);
    if (hideType_ == PanelHideType::Destroy) {
        Dispose();
        // The manager disposes of the logic, which frees this view at the end of the frame.
        MessageCtrl::BroadMessage("OnHandlePanelDispose", panelType_);
        // The object is gone by now, so there is nothing left to move out of view.
        return;
    }
    if (engine::RectTransform* t = panelTrans.Get()) t->SetLocalPosition(ConstValue::HideVec);
}

// Can be called twice: after a destroying Close, BaseLogic::Dispose calls it again and finds the
// handles empty.
void BasePanel::Dispose() {
    if (engine::GameObject* obj = panelObj.Get()) engine::Object::DestroyImmediate(obj);
    panelObj.Reset();
    panelTrans.Reset();
}

// Goes through the router, where BaseLogic registers its BtnCallBack, so the view does not call
// its logic directly.
void BasePanel::BtnMessage(PanelBtnType panelBtnType) {
    EventCallBack::Instance()->OnHandleBtnClick(panelBtnType);
}

} // namespace Base
