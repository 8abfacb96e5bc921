#pragma once
// Base of the popups over the board: the scale-in of "Anchor" when opening and the
// scale-out before the base close. A close asked for while one is already playing is
// ignored, and an open cancels a close still playing, so a quick reopen is not hidden
// by the end of the earlier close.

#include "core/CallBack.h"
#include "ui/BasePanel.h"

class PopupPanel : public Base::BasePanel {
protected:
    /// Out-bounce scale-in of the anchor, then the callback (may be empty).
    void PlayOpenAnimation(const CallBack& done = {});
    /// Scale-out of the anchor, then the base Close; at once without an anchor.
    void PlayCloseAnimation();
    bool closing() const { return closing_; }

private:
    bool closing_ = false;
};
