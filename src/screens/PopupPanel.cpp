/*
 * Runs the shared open and close of popups, with one flag, closing_, that is true only while the
 * scale-out plays. Close tests it before touching banner and lock, so a repeated close changes
 * neither.
 */
#include "screens/PopupPanel.h"

#include "battle/BoardInputLock.h"
#include "core/GameTools.h"
#include "screens/PopupTools.h"
#include "tween/Tween.h"

void PopupPanel::Open() {
    PopupTools::ShowBanner(true);
    BoardInputLock::SetLocked(true);
    PlayOpenAnimation(OpenDone());
    BasePanel::Open();
}

void PopupPanel::Close() {
    if (closing()) return;
    PopupTools::ShowBanner(false);
    BoardInputLock::SetLocked(false);
    PlayCloseAnimation();
}

void PopupPanel::OnHandleCloseBtn() {
    PopupTools::PlayBtn();
    Close();
}

void PopupPanel::BindClose(engine::Button* closeBtn, engine::GameObject* maskObj) {
    if (closeBtn) closeBtn->onClick().AddListener([this] { OnHandleCloseBtn(); });
    PopupTools::OnMaskClick(maskObj, [this] { OnHandleClick(); });
}

void PopupPanel::PlayOpenAnimation(const CallBack& done) {
    // Opening during a scale-out clears the flag, and the kill below stops that tween, so its end
    // callback cannot close the reopened panel.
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
                                    // Cleared before the base close, so the next Close is not
                                    // ignored.
                                    closing_ = false;
                                    BasePanel::Close();
                                }));
}
