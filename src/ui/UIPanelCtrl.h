#pragma once
// The panel manager: the only way screens are opened. OpenPanel reopens a built panel
// or builds it from its configuration row; destroyed panels leave the map through the
// message "OnHandlePanelDispose".
//
// A logic removed from the map (and the view a logic drops) is freed at the end of
// the frame, not at once: the removal happens inside the panel's own Close, whose
// callers are still running.

#include <memory>
#include <vector>

#include "core/Singleton.h"
#include "engine/ListenerList.h"
#include "ui/BaseLogic.h"
#include "ui/Dictionary.h"
#include "ui/PanelType.h"

class UIPanelCtrl : public Singleton<UIPanelCtrl> {
public:
    UIPanelCtrl() = default;
    ~UIPanelCtrl() override;

    /// Creates the map and subscribes OnHandlePanelDispose to "OnHandlePanelDispose".
    void Init() override;
    /// Opens the panel, building it first when it has no logic yet; on return a new
    /// panel has run its whole set-up and its first Open.
    void OpenPanel(PanelType panelType);
    /// Closes a built panel.
    void ClosePanel(PanelType panelType);
    /// Disposes of the panel's logic and forgets it.
    void OnHandlePanelDispose(PanelType panelType);
    /// Disposes of every logic (shutdown).
    void Dispose() override;
    void ClearLogicDic();

    /// The logic of a built panel, or null.
    Base::BaseLogic* GetLogic(PanelType panelType);
    /// Keeps an object alive until the end of the frame.
    void Retire(std::unique_ptr<Base::BaseLogic> logic);
    void Retire(std::unique_ptr<Base::BasePanel> panel);

    Dictionary<PanelType, std::unique_ptr<Base::BaseLogic>> panelLogicDic;

private:
    void FreeRetired();
    std::vector<std::unique_ptr<Base::BaseLogic>> retiredLogics_;
    std::vector<std::unique_ptr<Base::BasePanel>> retiredPanels_;
    engine::Subscription panelDispose_; // the bus's OnHandlePanelDispose, ended with the manager
    engine::Subscription freeHook_;     // frees the retired at the end of each frame
};
