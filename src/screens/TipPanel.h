#pragma once
// The tip toast: one line that rises and fades, then closes its panel. Shown by
// opening the panel and then broadcasting "OnHandleTipMessage" with the text.

#include <string>

#include "engine/CanvasGroup.h"
#include "engine/ListenerList.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "screens/ViewLogic.h"
#include "tween/Tween.h"
#include "ui/BasePanel.h"

class TipPanel : public Base::BasePanel {
public:
    ~TipPanel() override;
    /// Looks up "Tip" and "TipText" and subscribes to "OnHandleTipMessage".
    void Awaken() override;
    /// Full opacity at the start position.
    void Refresh() override;
    void Dispose() override;

    void OnHandleTipMessage(std::string msg);
    /// Rise and fade from the start; the panel closes when it ends (2.1 s).
    void PlayTipAnimation();

    engine::Handle<engine::RectTransform> tipTrans;
    engine::Handle<engine::Text> tipText;
    engine::Handle<engine::CanvasGroup> tipGroup;
    float startPos = 200;
    tween::Sequence tipSequence;

private:
    engine::Subscription tipMessage_;
};

class TipLogic : public ViewLogic<TipPanel, PanelBtnType::TipPanelBtn> {};
