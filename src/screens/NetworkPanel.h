#pragma once
// The missing-connection notice: a retry button that checks the device's network
// reachability two seconds (game time) later. Nothing in the game opens it.

#include <memory>
#include <string>

#include "engine/Button.h"
#include "engine/Text.h"
#include "screens/PopupPanel.h"
#include "ui/BaseLogic.h"

class NetworkPanel;
class Timer;

class NetworkLogic : public Base::BaseLogic {
public:
    void SetLogicId() override { btnType = PanelBtnType::NetworkPanelBtn; }
    void BtnCallBack(PanelBtnType) override {}
    void InitPanel() override { networkPanel = PanelAs<NetworkPanel>(); }

    NetworkPanel* networkPanel = nullptr;
};

class NetworkPanel : public Base::BasePanel {
public:
    static constexpr float kCheckSeconds = 2.0f;

    ~NetworkPanel() override;
    void Awaken() override;
    void Open() override;
    void Close() override;
    void Dispose() override;

    /// "Tip" shows connectStr, "AgainBtn" hides and the check is due in two seconds.
    void OnHandleAgainBtn();
    /// Reachable: close and broadcast "OnHandleNetworkPanelState" false; otherwise
    /// the notice and the retry button come back. The timer is forgotten either way.
    void CheckConnection();

    engine::Handle<engine::Button> againBtn;
    engine::Handle<engine::Text> tipText;
    std::string netStr = "No Internet Connection";
    std::string connectStr = " Checking Connection";
    std::shared_ptr<Timer> checkTimer;

private:
    void CancelCheck();
};
