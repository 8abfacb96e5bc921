#pragma once
// The view half of a panel: one instance of the panel's template hung under one of
// the three UI layers, its parts registry and its "Anchor" child.
//
// Set-up order of a new panel (driven by the logic): InitBasePanel loads the
// template, then Awaken (look up parts), then Init (one-time set-up). Every Open runs
// Refresh first, then shows the panel in front of its layer.

#include <string>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "ui/PanelContainer.h"
#include "ui/PanelType.h"
#include "ui/UIPanelConfig.h"

namespace Base {

class BasePanel {
public:
    BasePanel() = default;
    virtual ~BasePanel() = default;
    BasePanel(const BasePanel&) = delete;
    BasePanel& operator=(const BasePanel&) = delete;

    /// Loads the template under its layer and prepares it (parts, Awaken, Init).
    void InitBasePanel(const PanelStruct& panelStruct);
    /// Loads the template under the layer root of layerType; nothing for other values.
    void SetPanelLayer(const std::string& templatePath);

    // -- lifecycle (in slot order) ---------------------------------------------------------
    virtual void Awaken() {}
    virtual void Init() {}
    /// Refresh, then active, at the layer's origin and in front of its siblings.
    virtual void Open();
    virtual void Refresh() {}
    /// Hides (to the far-away hide position) or destroys the panel by its hide type.
    virtual void Close();
    /// Destroys the template instance at once.
    virtual void Dispose();

    /// Reports a button to the router.
    void BtnMessage(PanelBtnType panelBtnType);

    // -- queries -------------------------------------------------------------------------
    PanelType panelType() const { return panelType_; }
    PanelHideType hideType() const { return hideType_; }
    PanelLayerType layerType() const { return layerType_; }

protected:
    engine::Handle<engine::GameObject> panelObj;
    engine::Handle<engine::RectTransform> panelTrans;
    engine::Handle<engine::RectTransform> anchorTrans;
    engine::Handle<PanelContainer> panelContainer;

public:
    /// The template instance, its rectangle, its "Anchor" and its parts registry (read by
    /// tests and by screens that look at each other).
    engine::GameObject* PanelObj() const { return panelObj.Get(); }
    engine::RectTransform* PanelTrans() const { return panelTrans.Get(); }
    engine::RectTransform* AnchorTrans() const { return anchorTrans.Get(); }
    PanelContainer* Container() const { return panelContainer.Get(); }

private:
    PanelType panelType_ = PanelType::None;
    PanelHideType hideType_ = PanelHideType::Hide;
    PanelLayerType layerType_ = PanelLayerType::FirstLayer;
};

} // namespace Base
