/*
 * Drops a banner into view, holds it, closes the panel and re-enters Ready with the match flag
 * set. Open places the banner and starts one tween sequence, whose last step does the closing and
 * the state change; that step uses the panel, so Dispose and the destructor kill the sequence.
 */
#include "screens/PVPPanel.h"

#include "battle/GameCtrl.h"
#include "battle/RegionCtrl.h"
#include "engine/Application.h"
#include "screens/PanelParts.h"
#include "services/ADManager.h"

PVPPanel::PVPPanel() : topValue(static_cast<float>(engine::Screen::height())) {}

PVPPanel::~PVPPanel() {
    pvpSequence.Kill();
}

void PVPPanel::Awaken() {
    pvpTrans = PanelParts::Find<engine::RectTransform>(Container(), "PVPTrans");
}

void PVPPanel::Open() {
    ADManager::Instance()->ShowBanner(true);
    BasePanel::Open();
    if (engine::RectTransform* t = pvpTrans.Get()) t->SetAnchoredPosition({0, topValue});
    PlayPVPTweener();
}

void PVPPanel::Close() {
    ADManager::Instance()->ShowBanner(false);
    BasePanel::Close();
}

void PVPPanel::Dispose() {
    pvpSequence.Kill();
    BasePanel::Dispose();
}

void PVPPanel::PlayPVPTweener() {
    pvpSequence.Kill();
    pvpSequence = {};
    engine::RectTransform* t = pvpTrans.Get();
    if (!t) return;
    pvpSequence = tween::DOTween::Sequence();
    // The closing step comes 0.5 + 0.5 + 2.0 = 3 seconds after the start.
    pvpSequence.AppendInterval(0.5f)
        .Append(tween::DOAnchorPosY(t, 0, 0.5f).SetEase(tween::Ease::OutBounce))
        .AppendInterval(2.0f)
        .AppendCallback([this] {
            Close();
            // A battle begun meanwhile is not torn down: the match waits for the next visit.
            if (GameCtrl::Instance()->GameStating() != GameState::Ready) return;
            // Set first, so the Ready entry below can already see the match flag.
            RegionCtrl::Instance()->PVPState = true;
            GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
        });
}
