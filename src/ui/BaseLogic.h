#pragma once
// The logic half of a panel: owns the view, registers the logic's button group with
// the router when it is created and removes it when it is disposed.
//
// Concrete logics are made by name through PanelFactory; their constructor calls
// RegisterLogicMoudle (SetLogicId, then the group registration) and Awaken, in that
// order, so a derived class must be fully formed by then: keep derived state in
// default member initializers.

#include <memory>

#include "ui/BasePanel.h"
#include "ui/PanelType.h"
#include "ui/UIPanelConfig.h"

namespace Base {

class BaseLogic {
public:
    virtual ~BaseLogic();
    BaseLogic(const BaseLogic&) = delete;
    BaseLogic& operator=(const BaseLogic&) = delete;

    /// SetLogicId, then registers BtnCallBack for btnType with the router.
    void RegisterLogicMoudle();
    /// Builds the view whose class bears the panel type's name and prepares it.
    void InitBasePanel(const PanelStruct& panelStruct);

    // -- lifecycle (in slot order) ---------------------------------------------------------
    virtual void Awaken() {}
    virtual void Open();
    virtual void Close();
    virtual void SetLogicId() = 0;
    virtual void BtnCallBack(PanelBtnType panelBtnType) = 0;
    virtual void InitPanel() = 0;
    /// Removes the button group and disposes of the view.
    virtual void Dispose();

    BasePanel* UiPanel() const { return uiPanel.get(); }
    PanelBtnType BtnType() const { return btnType; }

    /// Runs RegisterLogicMoudle and Awaken on a new logic (the by-name factory's step).
    template <class T>
    static std::unique_ptr<BaseLogic> Create() {
        std::unique_ptr<BaseLogic> logic(new T());
        logic->RegisterLogicMoudle();
        logic->Awaken();
        return logic;
    }

protected:
    BaseLogic() = default;
    /// The view; empty until built and after disposal.
    std::unique_ptr<BasePanel> uiPanel;
    PanelBtnType btnType = PanelBtnType::None;

    /// The view as its own class, or null when it is of another class.
    template <class T>
    T* PanelAs() const {
        return dynamic_cast<T*>(uiPanel.get());
    }
};

} // namespace Base
