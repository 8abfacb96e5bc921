/*
 * Runs the result screen from the battle's gold to the payout. Refresh starts each opening with a
 * new Claim, and CelebrateLogic calls OnUpdaten every frame to turn the wheel and derive the
 * multiplier. A claim press freezes wheel and bonus and asks for a video; its reward goes through
 * OnReward, the coin flight and Pay, and then Finish readies the next battle and sends the close
 * message. The flags in the shared Claim, not the panel's state, decide what may still happen, so
 * callbacks that arrive after closing or disposal remain valid.
 */
#include "screens/CelebratePanel.h"

#include <cmath>

#include "battle/GameState.h"
#include "battle/RegionCtrl.h"
#include "core/GameTools.h"
#include "core/MessageCtrl.h"
#include "core/MonoUpdateManager.h"
#include "engine/Time.h"
#include "player/UserdataCtrl.h"
#include "pool/EffectCtrl.h"
#include "screens/PanelParts.h"
#include "screens/TextFormat.h"
#include "services/ADManager.h"
#include "services/AudioCtrl.h"
#include "tween/Tween.h"
#include "ui/UIPanelCtrl.h"

using PanelParts::Find;

namespace {
/// The particle systems on active objects of the subtree, depth first in child order.
std::vector<engine::Handle<engine::ParticleSystem>> ParticlesUnder(engine::GameObject* root) {
    std::vector<engine::Handle<engine::ParticleSystem>> out;
    // A missing effect object gives an empty list, which PlayParticle accepts. The lists are taken
    // once in Awaken, so systems on objects inactive at that moment are not played later.
    if (!root) return out;
    for (engine::ParticleSystem* p : root->GetComponentsInChildren<engine::ParticleSystem>(false))
        out.emplace_back(p);
    return out;
}
} // namespace

CelebratePanel::~CelebratePanel() {
    // Covers a panel destroyed without Dispose, where the timer could still be running.
    if (timer) timer->Cancel();
}

// -- lifecycle ---------------------------------------------------------------------------

void CelebratePanel::Awaken() {
    PanelContainer* c = Container();
    noBtn = Find<engine::Button>(c, "NoBtn");
    claimBtn = Find<engine::Button>(c, "ClaimBtn");
    goldNumText = Find<engine::Text>(c, "GoldNum");
    circleGoldText = Find<engine::Text>(c, "GoldText");
    circleTrans = Find<engine::RectTransform>(c, "CircleImage");
    winObj = Find<engine::GameObject>(c, "WinBG");
    failObj = Find<engine::GameObject>(c, "FailBG");
    particleArr = ParticlesUnder(Find<engine::GameObject>(c, "M_EF_Coin_001").Get());
    winParticleArr = ParticlesUnder(Find<engine::GameObject>(c, "M_EF_Firework_001").Get());
    // The subscription lives in gameOver_, so resetting that in Dispose ends the delivery to this
    // panel.
    gameOver_ = MessageCtrl::AddListen("OnHandleGameOver",
                                       Delegate<MonsterType>::Bind(this, &CelebratePanel::OnHandleGameOver));
    PanelParts::Bind(noBtn.Get(), [this] { OnHandleNoBtn(); });
    PanelParts::Bind(claimBtn.Get(), [this] { OnHandleClaimBtn(); });
}

void CelebratePanel::Init() {
    if (engine::Button* b = claimBtn.Get())
        tween::DOScale(b->gameObject()->transform(), 1.2f, 0.5f).SetLoops(-1, tween::LoopType::Yoyo);
}

void CelebratePanel::Open() {
    GameTools::PlayOpenTweener(anchorTrans.Get(), CallBack(), tween::Ease::InFlash);
    BasePanel::Open();
    ADManager::Instance()->ShowBanner(true);
}

void CelebratePanel::Refresh() {
    UserdataCtrl::Instance()->UpdateGameCount();
    dropValue = RegionCtrl::Instance()->DropGold();
    if (engine::Text* t = goldNumText.Get()) t->SetText(TextFormat::Gold(dropValue));
    stop = false;
    // A new object rather than cleared flags: callbacks of the previous opening still hold the old
    // Claim and cannot touch this one.
    claim_ = std::make_shared<Claim>();
    // The coin burst plays at every result, not only the first.
    effectState = false;
    PanelParts::SetShown(noBtn.Get(), false);
    if (timer) timer->Cancel();
    // One timer serves two moments: its update plays the coin burst at the first tick from 0.8
    // seconds on, with effectState keeping it to one burst, and its end shows the "no" button at 2
    // seconds.
    timer =
        Timer::Register(2.0f, CallBack(lifetime_.Guard([this] { PanelParts::SetShown(noBtn.Get(), true); })),
                        Timer::UpdateCallBack(lifetime_.Guard([this](float elapsed) {
                            if (elapsed >= 0.8f && !effectState) {
                                effectState = true;
                                PlayParticle(particleArr);
                            }
                        })));
}

void CelebratePanel::Close() {
    // However the screen closes, this opening asks for no further battle: a reward
    // still on its way is only paid.
    claim_->finished = true;
    ADManager::Instance()->ShowBanner(false);
    // The timer runs on during the close animation and may still show the "no" button, but a press
    // then does nothing because the claim is already finished.
    GameTools::PlayCloseTweener(anchorTrans.Get(), CallBack(lifetime_.Guard([this] {
                                    AudioCtrl::Instance()->PlayBGM(false);
                                    if (timer) timer->Cancel();
                                    timer.reset();
                                    stop = true;
                                    BasePanel::Close();
                                })));
}

void CelebratePanel::Dispose() {
    gameOver_.Reset();
    // From here the guarded callbacks do nothing and view.Alive() is false, so a late reward only
    // pays and no longer touches the panel.
    lifetime_.End();
    if (timer) timer->Cancel();
    timer.reset();
    BasePanel::Dispose();
}

// -- wheel, buttons, outcome --------------------------------------------------------------

int CelebratePanel::StopNumOfAngle(float a, int current) {
    // The first sector spans zero, hence the "or". Between sectors the current value holds: at 23
    // degrees, after a 4, the result stays 4.
    if (a >= 340 || a <= 20) return 5;
    if (a >= 26 && a <= 65) return 4;
    if (a >= 70 && a <= 109) return 2;
    if (a >= 115 && a <= 154) return 3;
    if (a >= 160 && a <= 199) return 2;
    if (a >= 205 && a <= 243) return 4;
    if (a >= 250 && a <= 290) return 2;
    if (a >= 295 && a <= 332) return 3;
    return current;
}

void CelebratePanel::OnUpdaten() {
    if (stop) return;
    // At 120 degrees per second a turn takes about three seconds. The test precedes the step, so
    // an angle slightly above 360 can be shown for one frame before the count restarts.
    if (rotateValue >= 360) rotateValue = 0;
    rotateValue += engine::Time::deltaTime() * rotateSpeed;
    engine::RectTransform* wheel = circleTrans.Get();
    if (!wheel) return;
    wheel->SetLocalEulerAngles({0, 0, -rotateValue});
    // Brings the angle into 0..360 whichever sign the engine reports. A rotateValue of 90 sets
    // -90, which reads as 270 here and gives multiplier 2.
    float a = std::fmod(wheel->localEulerAngles().z, 360.0f);
    if (a < 0) a += 360.0f;
    stopNum = StopNumOfAngle(a, stopNum);
    if (engine::Text* t = circleGoldText.Get())
        t->SetText(TextFormat::Format("+{0}", TextFormat::Gold(stopNum * dropValue)));
}

void CelebratePanel::OnHandleClaimBtn() {
    std::shared_ptr<Claim> claim = claim_;
    // One reward per opening, none once the screen is on its way out, and no second
    // video over the one playing; a video that was not ready or was closed early may be
    // asked for again.
    if (claim->rewarded || claim->finished || RewardVideoPlaying()) return;
    AudioCtrl::Instance()->PlayAudio("btn");
    stop = true;
    // The wheel froze at the first press: every try pays that bonus.
    if (!claim->requested) claim->bonus = std::max(0, stopNum * dropValue);
    claim->requested = true;
    // The callback owns its claim and checks the view before using the panel. Setting rewarded
    // first makes a repeated reward call return at once.
    ADManager::Instance()->ShowRewardVideo(CallBack([this, view = lifetime_.Observe(), claim] {
        if (claim->rewarded) return;
        claim->rewarded = true;
        if (!view.Alive() || claim->finished) {
            // Declined or gone meanwhile: the earned bonus is still paid, once.
            Pay(*claim);
            return;
        }
        OnReward(claim);
    }));
}

bool CelebratePanel::RewardVideoPlaying() {
    // Asking for the instance could create the manager, so its existence is tested first.
    if (!ADManager::HasInstance()) return false;
    const auto& ad = ADManager::Instance()->rewardAd;
    return ad && ad->IsShowing();
}

void CelebratePanel::OnReward(const std::shared_ptr<Claim>& claim) {
    engine::RectTransform* wheel = circleTrans.Get();
    engine::Text* goldNum = goldNumText.Get();
    // Pay is static and needs no panel, so the gold arrives even if the view ended during the coin
    // flight; Finish needs a live one.
    CallBack arrived([this, view = lifetime_.Observe(), claim] {
        Pay(*claim);
        if (view.Alive()) Finish(*claim);
    });
    // With no start or target for the flight, the bonus is paid immediately.
    if (!wheel || !goldNum) {
        arrived();
        return;
    }
    EffectCtrl::Instance()->PlayDiamondEffect(wheel, goldNum->gameObject()->transform()->position(), arrived);
}

void CelebratePanel::Pay(Claim& claim) {
    if (claim.paid) return;
    claim.paid = true;
    if (claim.bonus > 0) UserdataCtrl::Instance()->UpdateGold(static_cast<float>(claim.bonus));
}

void CelebratePanel::Finish(Claim& claim) {
    if (claim.finished) return;
    // Set before the messages go out, so a nested call cannot prepare a second battle.
    claim.finished = true;
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Ready);
    BtnMessage(PanelBtnType::CelebratePanelBtn_CloseBtn);
}

void CelebratePanel::OnHandleNoBtn() {
    if (claim_->finished) return;
    AudioCtrl::Instance()->PlayAudio("btn");
    Finish(*claim_);
}

void CelebratePanel::OnHandleGameOver(MonsterType winMonster) {
    bool won = winMonster == MonsterType::Enemy;
    // Both objects are set each time, which clears the previous battle's outcome.
    if (engine::GameObject* w = winObj.Get()) w->SetActive(won);
    if (engine::GameObject* f = failObj.Get()) f->SetActive(winMonster == MonsterType::Boss);
    if (won) PlayParticle(winParticleArr);
}

void CelebratePanel::PlayParticle(const std::vector<engine::Handle<engine::ParticleSystem>>& particles) {
    for (const auto& h : particles) {
        engine::ParticleSystem* p = h.Get();
        if (!p) continue;
        p->Stop();
        // Removes particles left from an earlier burst, so the effect restarts from nothing.
        p->Clear();
        p->Play();
    }
}

// -- logic ---------------------------------------------------------------------------------

CelebrateLogic::~CelebrateLogic() = default;

void CelebrateLogic::Open() {
    BaseLogic::Open();
    // A second registration would turn the wheel twice per frame.
    if (updating_.Connected()) return;
    updating_ = MonoUpdateManager::RegisterUpdate(CallBack::Bind(this, &CelebrateLogic::OnUpdate));
}

void CelebrateLogic::Close() {
    // A second close (the screen already on its way out) changes nothing.
    if (!updating_.Connected()) return;
    // The connection doubles as the open flag, so it is dropped before the base close: a nested
    // Close then returns early.
    updating_.Reset();
    BaseLogic::Close();
    auto* user = UserdataCtrl::Instance();
    if (user->IsRate()) {
        user->UpdateRateTimestamp();
        UIPanelCtrl::Instance()->OpenPanel(PanelType::RatePanel);
    }
}

void CelebrateLogic::Dispose() {
    updating_.Reset();
    // OnUpdate tests this pointer, so a late frame call does nothing.
    celebratePanel = nullptr;
    BaseLogic::Dispose();
}

void CelebrateLogic::BtnCallBack(PanelBtnType panelBtnType) {
    if (panelBtnType == PanelBtnType::CelebratePanelBtn_CloseBtn) Close();
}

void CelebrateLogic::OnUpdate() {
    if (celebratePanel) celebratePanel->OnUpdaten();
}
