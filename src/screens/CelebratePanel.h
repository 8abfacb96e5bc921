#pragma once
// The result screen: victory or defeat, the battle's gold, and a spinning bonus wheel
// whose multiplier (2 to 5) is paid after a rewarded advertisement. "NoBtn" (shown
// after two seconds) declines. Either way the next battle is prepared and the screen
// closes.
//
// The bonus of one opening is paid at most once: the claim freezes the bonus, and the
// payout waits for the reward and the coin flight, whether or not the screen has
// closed meanwhile (a late reward is still paid, without preparing a second battle).
//
// Built at the end of the first battle and reopened afterwards (hide type Hide).

#include <memory>
#include <vector>

#include "battle/MonsterType.h"
#include "core/Timer.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/ListenerList.h"
#include "engine/ParticleSystem.h"
#include "engine/RectTransform.h"
#include "engine/Text.h"
#include "ui/BaseLogic.h"
#include "ui/BasePanel.h"

class CelebratePanel : public Base::BasePanel {
public:
    ~CelebratePanel() override;

    // -- lifecycle ---------------------------------------------------------------------
    /// Looks up the parts and the particle systems, subscribes "OnHandleGameOver" and
    /// binds the two buttons.
    void Awaken() override;
    /// The claim button's endless pulse.
    void Init() override;
    /// Popup animation, base open, banner advertisement.
    void Open() override;
    /// Counts the game, takes the battle's gold, restarts the wheel and the "no" timer.
    void Refresh() override;
    /// Banner off, then the popup close animation; when it ends the music pauses, the
    /// timer goes, the wheel stops and the base close runs.
    void Close() override;
    void Dispose() override;

    // -- wheel, buttons, outcome ---------------------------------------------------------
    /// One frame of the wheel (the logic calls it every frame while open).
    void OnUpdaten();
    void OnHandleClaimBtn();
    void OnHandleNoBtn();
    void OnHandleGameOver(MonsterType winMonster);
    static void PlayParticle(const std::vector<engine::Handle<engine::ParticleSystem>>& particles);
    /// The multiplier of a wheel angle in degrees (0..360); `current` between sectors.
    static int StopNumOfAngle(float angle, int current);

    // -- fields ----------------------------------------------------------------------------
    engine::Handle<engine::Button> noBtn, claimBtn;
    engine::Handle<engine::Text> goldNumText, circleGoldText;
    engine::Handle<engine::RectTransform> circleTrans;
    engine::Handle<engine::GameObject> winObj, failObj;
    float rotateValue = 0;
    float rotateSpeed = 120;
    int stopNum = 2;
    bool stop = false;
    std::shared_ptr<Timer> timer;
    int dropValue = 0;
    std::vector<engine::Handle<engine::ParticleSystem>> particleArr;
    std::vector<engine::Handle<engine::ParticleSystem>> winParticleArr;
    bool effectState = false;

private:
    /// The claim of one opening, shared with the advertisement and coin callbacks.
    struct Claim {
        bool requested = false; ///< the advertisement was asked for
        bool rewarded = false;  ///< the reward arrived
        bool paid = false;      ///< the bonus reached the purse
        bool finished = false;  ///< the next battle was asked for and the screen closed
        int bonus = 0;          ///< frozen at the claim
    };
    void OnReward(const std::shared_ptr<Claim>& claim);
    /// Whether a rewarded video is on screen now (a press then reaches the video, not a new one).
    static bool RewardVideoPlaying();
    /// Pays the claim's bonus once.
    static void Pay(Claim& claim);
    /// Prepares the next battle and closes the screen, once per opening.
    void Finish(Claim& claim);

    std::shared_ptr<Claim> claim_ = std::make_shared<Claim>();
    engine::Lifetime lifetime_; // ends the timer and close-animation callbacks with the view
    engine::Subscription gameOver_;
};

/// The result screen's logic: drives the wheel every frame while open and, on closing,
/// offers the rating prompt when it is due.
class CelebrateLogic : public Base::BaseLogic {
public:
    ~CelebrateLogic() override;
    void SetLogicId() override { btnType = PanelBtnType::CelebratePanelBtn; }
    void InitPanel() override { celebratePanel = PanelAs<CelebratePanel>(); }
    void Open() override;
    void Close() override;
    void Dispose() override;
    /// CelebratePanelBtn_CloseBtn closes the screen; other values do nothing.
    void BtnCallBack(PanelBtnType panelBtnType) override;
    void OnUpdate();

    CelebratePanel* celebratePanel = nullptr;

private:
    engine::Subscription updating_; // the wheel's frame call while the screen is open
};
