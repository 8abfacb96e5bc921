#include "screens/PopupPanel.h"

#include "core/GameTools.h"
#include "tween/Tween.h"

void PopupPanel::PlayOpenAnimation(const CallBack& done) {
    closing_ = false;
    engine::RectTransform* anchor = anchorTrans.Get();
    if (!anchor) {
        if (done) done();
        return;
    }
    tween::DOKill(anchor);
    GameTools::PlayOpenTweener(anchor, done, tween::Ease::OutBounce);
}

void PopupPanel::PlayCloseAnimation() {
    if (closing_) return;
    engine::RectTransform* anchor = anchorTrans.Get();
    if (!anchor) {
        BasePanel::Close();
        return;
    }
    closing_ = true;
    tween::DOKill(anchor);
    GameTools::PlayCloseTweener(anchor, CallBack([this] {
                                    closing_ = false;
                                    BasePanel::Close();
                                }));
}
