#pragma once
// The match banner: slides in from above the screen, waits, closes, and switches the
// next battle into a match against a random line-up.

#include "engine/RectTransform.h"
#include "screens/ViewLogic.h"
#include "tween/Tween.h"
#include "ui/BasePanel.h"

class PVPPanel : public Base::BasePanel {
public:
    PVPPanel();
    ~PVPPanel() override;
    /// Looks up "PVPTrans".
    void Awaken() override;
    /// Banner advertisement, base open, banner above the screen, then the slide.
    void Open() override;
    /// Hides the banner advertisement, then the base close.
    void Close() override;
    void Dispose() override;

    /// Pause 0.5 s, slide in 0.5 s, pause 2 s, then close and prepare the match.
    void PlayPVPTweener();

    engine::Handle<engine::RectTransform> pvpTrans;
    /// The screen height when the view was made: the banner's start, above the screen.
    float topValue = 0;
    tween::Sequence pvpSequence;
};

class PVPLogic : public ViewLogic<PVPPanel, PanelBtnType::PVPPanelBtn> {};
