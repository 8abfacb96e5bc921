#pragma once
// Base of the popups over the board and their one open and close policy: opening
// shows the banner, locks the board's input and scales "Anchor" in; closing hides the
// banner, unlocks the board and scales the anchor out before the base close. A close
// asked for while one is already playing is ignored, and an open cancels a close still
// playing, so a quick reopen is not hidden by the end of the earlier close.

#include "core/CallBack.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "ui/BasePanel.h"

class PopupPanel : public Base::BasePanel {
public:
    void Open() override;
    void Close() override;

    /// The close button: the click sound, then Close.
    virtual void OnHandleCloseBtn();
    /// A click on the dimmed background ("Mask") closes like the close button.
    virtual void OnHandleClick() { OnHandleCloseBtn(); }

protected:
    /// Binds the close button and the mask to the two handlers above; missing parts
    /// bind nothing.
    void BindClose(engine::Button* closeBtn, engine::GameObject* maskObj);
    /// Run when the scale-in ends (at once without an anchor); nothing by default.
    virtual CallBack OpenDone() const { return {}; }

    /// Out-bounce scale-in of the anchor, then the callback (may be empty).
    void PlayOpenAnimation(const CallBack& done = {});
    /// Scale-out of the anchor, then the base Close; at once without an anchor.
    void PlayCloseAnimation();
    bool closing() const { return closing_; }

private:
    bool closing_ = false;
};
