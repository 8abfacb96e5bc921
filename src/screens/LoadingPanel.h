#pragma once
// The loading screen, the first panel: signs the player in through the login SDK,
// waits for the age-compliance answer, runs a five-second bar in scaled game time and
// then enters Ready (which opens the main game screen). Also shows the age-rating
// notice on demand.
//
// Hide type Destroy: the screen is never opened again. Its SDK continuations outlive
// it and check that it still stands.

#include <memory>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/ListenerList.h"
#include "engine/Text.h"
#include "screens/ViewLogic.h"
#include "tween/Tween.h"
#include "ui/BasePanel.h"

class LoadingPanel : public Base::BasePanel {
public:
    ~LoadingPanel() override;

    // -- lifecycle ---------------------------------------------------------------------
    /// Looks up the seven parts and binds the three buttons.
    void Awaken() override;
    /// The login button's endless pulse.
    void Init() override;
    /// Login button shown, notice hidden, then the SDK.
    void Open() override;
    void Dispose() override;

    // -- sign-in -------------------------------------------------------------------------
    void InitSDK();
    void OnHandleAgeBtn();
    void OnHandleCloseBtn();
    /// Starts a login; a failed or cancelled one starts again (in the next frame).
    void OnHandleLoginBtn();
    /// Asks for the current account: found, the compliance check starts; none, the
    /// login button shows.
    void CheckAccount();
    void ComplianceCallBack(int code, const std::string& str);
    /// True shows the login button, false the progress group.
    void SetLoginState(bool state);
    /// The five-second bar; at its end the panel closes and the game enters Ready.
    void PlayLoadingBar();

    // -- the flag the advertising facade asks ---------------------------------------------
    /// False until the bar completes, then true for the rest of the run (of the world).
    static bool GameStart();
    static void SetGameStart(bool value);

    engine::Handle<engine::Text> progressText;
    engine::Handle<engine::Image> bar;
    engine::Handle<engine::Button> ageBtn, closeBtn, loginBtn;
    engine::Handle<engine::GameObject> anchorObj, progressObj;
    std::string userIdentifier;

private:
    /// Runs the step in the next frame if the panel still stands (SDK retries).
    void Retry(void (LoadingPanel::*step)());
    tween::Tweener barTweener;
    bool loading_ = false;
    engine::Lifetime lifetime_; // ends the sign-in and retry callbacks with the screen
};

class LoadingLogic : public ViewLogic<LoadingPanel, PanelBtnType::LoadingPanelBtn> {};
