/*
 * Shows a connection notice whose retry button starts a delayed reachability check. A press hides
 * the button and starts a two-second timer; the check then either closes the panel and broadcasts
 * the result or puts the notice and button back. The timer callback holds a bare pointer to the
 * panel, so Close, Dispose and the destructor each cancel it.
 */
#include "screens/NetworkPanel.h"

#include "battle/BoardInputLock.h"
#include "core/MessageCtrl.h"
#include "core/Timer.h"
#include "engine/Reachability.h"
#include "screens/PopupTools.h"

NetworkPanel::~NetworkPanel() {
    CancelCheck();
}

void NetworkPanel::Awaken() {
    PanelContainer* c = panelContainer.Get();
    if (!c) return;
    againBtn = c->Get<engine::Button>("AgainBtn");
    tipText = c->Get<engine::Text>("Tip");
    if (againBtn) againBtn->onClick().AddListener([this] { OnHandleAgainBtn(); });
}

void NetworkPanel::Open() {
    PopupTools::ShowBanner(true);
    BasePanel::Open();
    // The notice covers the whole screen; the board stays still under it too.
    BoardInputLock::SetLocked(true);
    if (tipText) tipText->SetText(netStr);
    if (againBtn) againBtn->gameObject()->SetActive(true);
}

void NetworkPanel::Close() {
    CancelCheck();
    PopupTools::ShowBanner(false);
    BoardInputLock::SetLocked(false);
    BasePanel::Close();
}

void NetworkPanel::Dispose() {
    CancelCheck();
    BasePanel::Dispose();
}

void NetworkPanel::OnHandleAgainBtn() {
    if (tipText) tipText->SetText(connectStr);
    if (againBtn) againBtn->gameObject()->SetActive(false);
    // A new press replaces a pending check, so at most one timer is held.
    CancelCheck();
    checkTimer = Timer::Register(kCheckSeconds, CallBack([this] { CheckConnection(); }));
}

void NetworkPanel::CheckConnection() {
    // Drops the timer that has just fired, so the CancelCheck inside Close finds nothing left to
    // do.
    CancelCheck();
    if (engine::Reachability::internetReachability() != engine::NetworkReachability::NotReachable) {
        if (tipText) tipText->SetText(connectStr);
        Close();
        MessageCtrl::BroadMessage("OnHandleNetworkPanelState", false);
        return;
    }
    if (tipText) tipText->SetText(netStr);
    if (againBtn) againBtn->gameObject()->SetActive(true);
}

void NetworkPanel::CancelCheck() {
    if (!checkTimer) return;
    checkTimer->Cancel();
    checkTimer.reset();
}
