/*
 * Shows a message on a line that rises and fades, then closes the panel. The message handler sets
 * the text and starts the tween, whose completion calls Close.
 */
#include "screens/TipPanel.h"

#include "core/MessageCtrl.h"
#include "screens/PanelParts.h"

TipPanel::~TipPanel() {
    // The completion callback captures this, so the sequence must not outlive the panel.
    tipSequence.Kill();
}

void TipPanel::Awaken() {
    tipTrans = PanelParts::Find<engine::RectTransform>(Container(), "Tip");
    tipText = PanelParts::Find<engine::Text>(Container(), "TipText");
    if (engine::RectTransform* t = tipTrans.Get())
        tipGroup = engine::Handle<engine::CanvasGroup>(t->gameObject()->GetComponent<engine::CanvasGroup>());
    tipMessage_ = MessageCtrl::AddListen("OnHandleTipMessage",
                                         Delegate<std::string>::Bind(this, &TipPanel::OnHandleTipMessage));
}

void TipPanel::Refresh() {
    if (engine::CanvasGroup* g = tipGroup.Get()) g->SetAlpha(1);
    if (engine::RectTransform* t = tipTrans.Get()) t->SetAnchoredPosition({0, startPos});
}

void TipPanel::Dispose() {
    tipMessage_.Reset();
    tipSequence.Kill();
    BasePanel::Dispose();
}

void TipPanel::OnHandleTipMessage(std::string msg) {
    if (engine::Text* t = tipText.Get()) t->SetText(std::move(msg));
    PlayTipAnimation();
}

void TipPanel::PlayTipAnimation() {
    // A new tip ends the running animation first, or the old one would close the panel under the
    // new text.
    tipSequence.Kill();
    tipSequence = {};
    engine::RectTransform* t = tipTrans.Get();
    if (!t) return;
    tipSequence = tween::DOTween::Sequence();
    tipSequence.AppendInterval(0.1f).Append(tween::DOAnchorPosY(t, 500, 2).SetEase(tween::Ease::Linear));
    // The fade runs alongside the rise, from 0.5 s to 1.5 s; the rise ends at 2.1 s.
    if (engine::CanvasGroup* g = tipGroup.Get()) tipSequence.Insert(0.5f, tween::DOFade(g, 0, 1));
    tipSequence.OnComplete([this] { Close(); });
}
