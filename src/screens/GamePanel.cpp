/*
 * Runs the screen around the battle board: buying units, starting a battle, showing health,
 * floating numbers and tips, guiding the tutorial hand and recycling a unit. Awaken wires buttons
 * and bus messages to the handlers; each opening then passes through Refresh, which resets the
 * per-opening counters, and PlayBtnAnimation, which brings the bars back. Prices and button
 * visibility are worked out in RefreshBtnState, and purchases, recycling and the tutorial hand
 * rely on its results. A start press slides the bars away and brings in the health strip, which
 * the blood messages then keep current. Gold from hits reaches the player's data through the
 * floating numbers' callback.
 */
#include "screens/GamePanel.h"

#include <algorithm>
#include <cmath>

#include "battle/BloodImage.h"
#include "battle/BoardInputLock.h"
#include "battle/GameCtrl.h"
#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "config/ConfigData.h"
#include "core/ConstValue.h"
#include "core/MessageCtrl.h"
#include "engine/Random.h"
#include "player/UserdataCtrl.h"
#include "screens/CostPrice.h"
#include "screens/PanelParts.h"
#include "screens/RecycleTarget.h"
#include "screens/TextFormat.h"
#include "services/ADManager.h"
#include "services/AudioCtrl.h"
#include "ui/UIPanelCtrl.h"

using PanelParts::Find;

namespace {
/// The unit ids the buy buttons place: the first dragon and the first warrior.
constexpr int kFirstDragon = 1;
// The two ids must lie on either side of ConstValue::MonsterLV, because RecycleRefund tells the
// families apart by that border.
constexpr int kFirstWarrior = 51;
/// Toast of a purchase refused because every cell holds a unit.
constexpr const char* kBoardFullTip = "没有空位了!";
/// Toast of a tap on the recycle target, and the confirmation it leads to.
constexpr const char* kRecycleHowTip = "把一个单位拖到这里回收";
constexpr const char* kRecycleAsk = "回收这个单位?\n退还{0}金币";

void ShowToast(const char* text) {
    // The text travels as a message and not as an argument, so the panel is opened before the
    // broadcast.
    UIPanelCtrl::Instance()->OpenPanel(PanelType::TipPanel);
    MessageCtrl::BroadMessage("OnHandleTipMessage", std::string(text));
}
} // namespace

GamePanel::~GamePanel() {
    // Both tweens loop without end, so they have to be stopped here even if Dispose did not run.
    scaleTweener.Kill();
    tutorialTweener.Kill();
}

// -- lifecycle ---------------------------------------------------------------------------

void GamePanel::Awaken() {
    // Parts are kept as handles and tested at each use, so a template that lacks one loses that
    // feature and the rest goes on working.
    PanelContainer* c = Container();
    startBtn = Find<engine::RectTransform>(c, "StartBtn");
    bottom = Find<engine::RectTransform>(c, "Bottom");
    top = Find<engine::RectTransform>(c, "Top");
    bloodTrans = Find<engine::RectTransform>(c, "BloodTrans");
    tipMask = Find<engine::RectTransform>(c, "TipMask");
    tipText = Find<engine::Text>(c, "TipText");
    hand = Find<engine::RectTransform>(c, "Hand");
    dropGoldText = Find<engine::GameObject>(c, "DropGoldText");
    dropBloodText = Find<engine::GameObject>(c, "DropBloodText");
    attackBtn = Find<engine::RectTransform>(c, "AttackBtn");
    longBtn = Find<engine::RectTransform>(c, "LongBtn");
    attackADBtn = Find<engine::Button>(c, "AttackADBtn");
    longADBtn = Find<engine::Button>(c, "LongADBtn");
    cardBtn = Find<engine::Button>(c, "CardBtn");
    cardADBtn = Find<engine::Button>(c, "CardADBtn");
    sceneBtn = Find<engine::Button>(c, "SceneBtn");
    pvpBtn = Find<engine::Button>(c, "PVPBtn");
    settingBtn = Find<engine::Button>(c, "SettingBtn");
    levelText = Find<engine::Text>(c, "Level");
    goldText = Find<engine::Text>(c, "GoldText");
    attackGold = Find<engine::Text>(c, "AttackGold");
    longGold = Find<engine::Text>(c, "LongGold");
    userBloodText = Find<engine::Text>(c, "UserBlood");
    bossBloodText = Find<engine::Text>(c, "BossBlood");
    userPro = Find<engine::Image>(c, "UserPro");
    bossPro = Find<engine::Image>(c, "BossPro");
    recycleBtn = Find<engine::RectTransform>(c, "RecycleBtn");
    recycleConfirm = Find<engine::RectTransform>(c, "RecycleConfirm");
    recycleText = Find<engine::Text>(c, "RecycleText");
    recycleOkBtn = Find<engine::Button>(c, "RecycleOkBtn");
    recycleNoBtn = Find<engine::Button>(c, "RecycleNoBtn");
    if (engine::RectTransform* r = recycleBtn.Get()) r->gameObject()->AddComponent<RecycleTarget>();

    ReadHandPath();

    PanelParts::Bind(settingBtn.Get(), [this] { OnHandleSettingBtn(); });
    PanelParts::Bind(cardBtn.Get(), [this] { OnHandleCardBtn(); });
    PanelParts::Bind(cardADBtn.Get(), [this] { OnHandleDragonBtn(); });
    PanelParts::Bind(sceneBtn.Get(), [this] { OnHandleSceneBtn(); });
    PanelParts::Bind(pvpBtn.Get(), [this] { OnHandlePVPBtn(); });
    PanelParts::Bind(PanelParts::ButtonOn(attackBtn.Get()), [this] { OnHandleAttackBtn(); });
    PanelParts::Bind(PanelParts::ButtonOn(longBtn.Get()), [this] { OnHandleLongBtn(); });
    PanelParts::Bind(attackADBtn.Get(), [this] { OnHandleAttackADBtn(); });
    PanelParts::Bind(longADBtn.Get(), [this] { OnHandleLongADBtn(); });
    PanelParts::Bind(PanelParts::ButtonOn(startBtn.Get()), [this] { OnHandleStartBtn(); });
    // A tap on the recycle target only says how it is used.
    PanelParts::Bind(PanelParts::ButtonOn(recycleBtn.Get()), [] {
        AudioCtrl::Instance()->PlayAudio("btn");
        ShowToast(kRecycleHowTip);
    });
    PanelParts::Bind(recycleOkBtn.Get(), [this] { OnHandleRecycleOkBtn(); });
    PanelParts::Bind(recycleNoBtn.Get(), [this] { OnHandleRecycleNoBtn(); });

    // Cleared first, so that building the view again does not leave a handler subscribed twice.
    listens_.Clear();
    listens_ += MessageCtrl::AddListen("OnHandleBloodRefresh",
                                       Delegate<int, int>::Bind(this, &GamePanel::OnHandleBloodRefresh));
    listens_ +=
        MessageCtrl::AddListen("OnHandleDropGoldValue",
                               Delegate<int, engine::Vector3>::Bind(this, &GamePanel::OnHandleDropGoldValue));
    listens_ += MessageCtrl::AddListen(
        "OnHandleDropBloodValue",
        Delegate<int, engine::Vector3>::Bind(this, &GamePanel::OnHandleDropBloodValue));
    listens_ += MessageCtrl::AddListen("OnHandleShowTipText",
                                       Delegate<int>::Bind(this, &GamePanel::OnHandleShowTipText));
    listens_ += MessageCtrl::AddListen("RefreshTutorialStep",
                                       Delegate<>::Bind(this, &GamePanel::RefreshTutorialStep));
    listens_ += MessageCtrl::AddListen("OnHandleHandDone", Delegate<>::Bind(this, &GamePanel::OnHandleDone));
    listens_ +=
        MessageCtrl::AddListen("OnHandleBoardRefresh", Delegate<>::Bind(this, &GamePanel::RefreshRecycleBtn));
    listens_ += MessageCtrl::AddListen("OnHandleRecycleMonster",
                                       Delegate<int>::Bind(this, &GamePanel::OnHandleRecycleMonster));
}

// Without the anchor or the path the default positions in the header stay in force, and a mark
// that is absent keeps its own default. For example, a child named Step3Pos anchored at (120,
// -500) replaces (160, -600) and touches no other step.
void GamePanel::ReadHandPath() {
    engine::RectTransform* anchor = anchorTrans.Get();
    if (!anchor) return;
    engine::Transform* path = nullptr;
    for (engine::Transform* child : anchor->children())
        if (child->gameObject()->name() == "HandPath") path = child;
    if (!path) return;
    std::pair<const char*, engine::Vector2*> marks[] = {{"Step1Start", &step1Start}, {"Step1End", &step1End},
                                                        {"Step2Pos", &step2Pos},     {"Step3Pos", &step3Pos},
                                                        {"Step4Pos", &step4Pos},     {"Step5Pos", &step5Pos}};
    for (engine::Transform* child : path->children())
        for (auto& [name, field] : marks)
            if (child->gameObject()->name() == name)
                if (auto* r = dynamic_cast<engine::RectTransform*>(child)) *field = r->anchoredPosition();
}

void GamePanel::Init() {
    // The three lists hold indices into tipArr, not tips, so they must be rebuilt whenever the
    // array is loaded again. Table types 1, 3, 1 give tip1List {0, 2} and tip3List {1}; a type
    // outside 1 to 3 is left out.
    tip1List.clear();
    tip2List.clear();
    tip3List.clear();
    tipArr = ConfigData::Instance()->GetTipConfigArr();
    for (size_t i = 0; i < tipArr.size(); ++i) {
        switch (tipArr[i]->type) {
        case 1:
            tip1List.push_back(static_cast<int>(i));
            break;
        case 2:
            tip2List.push_back(static_cast<int>(i));
            break;
        case 3:
            tip3List.push_back(static_cast<int>(i));
            break;
        default:
            break;
        }
    }
    BloodImage::SetParentTrans(anchorTrans.Get());
}

void GamePanel::Open() {
    BasePanel::Open();
    PlayBtnAnimation();
}

void GamePanel::Refresh() {
    // The counts cover one opening: from level 3 on, each family can be bought twice for gold
    // before its advertisement button takes over, and this reset gives the two purchases back.
    attackCount = 0;
    longCount = 0;
    battleStarting_ = false;
    auto* user = UserdataCtrl::Instance();
    // True from level 3 on, the same border at which RefreshBtnState begins to offer
    // advertisements.
    bool late = user->Level() > 2;
    PanelParts::SetShown(pvpBtn.Get(), late);
    PanelParts::SetShown(cardADBtn.Get(), late);
    if (engine::Text* t = levelText.Get()) {
        t->SetText(TextFormat::Format("第{0}关", user->Level()));
        t->SetEnabled(!RegionCtrl::Instance()->PVPState);
    }
    // Comes before the tutorial step, because step 5 chooses the hand's place by whether the
    // warrior button is shown.
    RefreshBtnState();
    RefreshTutorialStep();
    // A confirmation left open from before would otherwise keep the board's input locked.
    CloseRecycleConfirm();
    RefreshRecycleBtn();
}

void GamePanel::Dispose() {
    listens_.Clear();
    scaleTweener.Kill();
    tutorialTweener.Kill();
    // Destroying the numbers kills their sequences, whose payments are bound to this panel, so
    // none can call into it later.
    dropGoldList.clear();
    dropBloodList.clear();
    // Another panel may have published its own parent since Init; only this panel's anchor is
    // withdrawn.
    if (BloodImage::parentTrans() == anchorTrans.Get()) BloodImage::SetParentTrans(nullptr);
    BasePanel::Dispose();
}

// -- screen state --------------------------------------------------------------------------

void GamePanel::RefreshBtnState() {
    auto* user = UserdataCtrl::Instance();
    float gold = user->GoldCost();
    if (engine::Text* t = goldText.Get()) t->SetText(TextFormat::Gold(gold));
    int level = user->Level();
    // Compute may return other purchase levels than the stored ones. They are written back only
    // when they differ, so a plain refresh does not touch the user's data.
    CostPrice price = CostPrice::Compute(user->LeftLevel(), user->RightLevel(), level);
    if (price.leftLevel != user->LeftLevel()) user->UpdateLeftLevel(price.leftLevel);
    if (price.rightLevel != user->RightLevel()) user->UpdateRightLevel(price.rightLevel);
    leftCostValue = price.leftCost;
    rightCostValue = price.rightCost;
    if (engine::Text* t = attackGold.Get()) t->SetText(TextFormat::Gold(leftCostValue));
    if (engine::Text* t = longGold.Get()) t->SetText(TextFormat::Gold(rightCostValue));
    // A price the table lacks is never offered for gold.
    bool leftAffordable = price.leftFound && gold >= leftCostValue;
    bool rightAffordable = price.rightFound && gold >= rightCostValue;
    // Taken before the buttons change, so that the end of the method can tell whether this refresh
    // opened or closed the warrior step.
    const bool warriorStep = WarriorStepOpen();
    // The first two levels offer no advertisements and one family each: the dragon at level 1, the
    // warrior at level 2. A price out of reach there leaves no buy button at all.
    if (level < 3) {
        PanelParts::SetShown(attackADBtn.Get(), false);
        PanelParts::SetShown(longADBtn.Get(), false);
        PanelParts::SetShown(attackBtn.Get(), leftAffordable && level == 1);
        PanelParts::SetShown(longBtn.Get(), rightAffordable && level == 2);
    } else {
        // The gold button and its advertisement exclude each other. With 500 gold and a price of
        // 200 the gold button shows while the count is 0 or 1; at 2 the advertisement replaces it,
        // although the gold would still do.
        bool leftAd = !leftAffordable || attackCount > 1;
        bool rightAd = !rightAffordable || longCount > 1;
        PanelParts::SetShown(attackADBtn.Get(), leftAd);
        PanelParts::SetShown(attackBtn.Get(), !leftAd);
        PanelParts::SetShown(longADBtn.Get(), rightAd);
        PanelParts::SetShown(longBtn.Get(), !rightAd);
    }
    // At step 5 the hand points at the warrior button or at the start button, whichever
    // leads on; a change of gold may switch between them.
    if (user->TutorialStep() == 5 && warriorStep != WarriorStepOpen() && PanelParts::IsShown(hand.Get()))
        RefreshTutorialStep();
}

// Starts a loop without stopping an older one, so the caller must kill tutorialTweener first; two
// loops would otherwise pull at the same hand.
void GamePanel::StartHandTween(bool pulse, engine::Vector2 from) {
    engine::RectTransform* h = hand.Get();
    if (!h) return;
    h->SetAnchoredPosition(from);
    if (pulse) {
        // Swells from 0.8 to full size in 0.4 s and back again.
        h->SetLocalScale(engine::Vector3::one() * 0.8f);
        tutorialTweener = tween::DOScale(h, 1.0f, 0.4f).SetLoops(-1, tween::LoopType::Yoyo);
    } else {
        // An earlier pulse may have been cut off between 0.8 and 1, so the slide sets the full
        // size again.
        h->SetLocalScale(engine::Vector3::one());
        // Each slide ends at step1End, whatever its start. With the defaults, step 0 moves up from
        // (50, -230) to (50, 30), and step 2 moves right from (-200, 30) to the same point.
        tutorialTweener = tween::DOAnchorPos(h, step1End, 1.0f).SetLoops(-1, tween::LoopType::Restart);
    }
}

void GamePanel::RefreshTutorialStep() {
    // Hidden first, so a step above 5, where the tutorial is over, returns with no hand on the
    // screen.
    PanelParts::SetShown(hand.Get(), false);
    int step = UserdataCtrl::Instance()->TutorialStep();
    if (step > 5) return;
    PanelParts::SetShown(hand.Get(), true);
    tutorialTweener.Kill();
    // The numbers in the position names do not follow the tutorial steps: step 1 points at
    // step3Pos, step 2 slides from step4Pos and step 3 points at step2Pos. Check this table before
    // moving a mark.
    switch (step) {
    case 0:
        StartHandTween(false, step1Start);
        break;
    case 1:
        StartHandTween(true, step3Pos);
        break;
    case 2:
        StartHandTween(false, step4Pos);
        break;
    case 3:
        StartHandTween(true, step2Pos);
        break;
    case 5:
        // Until the warrior can be bought, the way on is another battle.
        StartHandTween(true, WarriorStepOpen() ? step5Pos : step2Pos);
        break;
    default:
        break; // step 4: shown where it stands, without animation
    }
}

bool GamePanel::WarriorStepOpen() const {
    if (!PanelParts::IsShown(longBtn.Get())) return false;
    const auto& board = UserdataCtrl::Instance()->MonsterArr();
    // A board entry of -1 is a free cell.
    return std::find(board.begin(), board.end(), -1) != board.end();
}

// The slides and growths are not kept in members, so they are found by the transform they move.
// Killing the slide of the bottom bar also drops its completion step, so a reopening right after a
// start is not followed by the buttons being scaled to zero.
void GamePanel::KillBarTweens() {
    engine::Component* parts[] = {startBtn.Get(),  attackBtn.Get(), longBtn.Get(), attackADBtn.Get(),
                                  longADBtn.Get(), bottom.Get(),    top.Get(),     bloodTrans.Get()};
    for (engine::Component* c : parts)
        if (c && c->IsAlive()) tween::DOKill(c->gameObject()->transform());
}

void GamePanel::PlayBtnAnimation() {
    // Closes a tip bubble that was still open when the screen was left.
    if (engine::RectTransform* t = tipMask.Get()) t->SetLocalScale(engine::Vector3::zero());
    // A reopening cuts the slides of the last one short.
    KillBarTweens();
    scaleTweener.Kill();
    if (engine::RectTransform* s = startBtn.Get()) {
        s->SetLocalScale(engine::Vector3::one());
        scaleTweener = tween::DOScale(s, 1.1f, 0.3f).SetLoops(-1, tween::LoopType::Yoyo);
    }
    // All four buttons grow, hidden ones included, because RefreshBtnState may show another one
    // later. The start of a battle leaves them at scale zero, and this is what brings them back.
    engine::Component* buys[] = {attackBtn.Get(), longBtn.Get(), attackADBtn.Get(), longADBtn.Get()};
    for (engine::Component* b : buys) {
        if (!b || !b->IsAlive()) continue;
        engine::Transform* t = b->gameObject()->transform();
        t->SetLocalScale(engine::Vector3::one() * startScale);
        tween::DOScale(t, 1.0f, 1.0f);
    }
    if (engine::RectTransform* b = bottom.Get()) {
        // The bottom bar slides from -200 to 429 and the top bar from 1200 to -160;
        // OnHandleStartBtn runs both ways backwards.
        b->SetAnchoredPosition({0, startVal});
        tween::DOAnchorPosY(b, endVal, 0.3f);
    }
    if (engine::RectTransform* t = top.Get()) {
        t->SetAnchoredPosition({0, topStartVal});
        tween::DOAnchorPosY(t, topEndVal, 0.3f);
    }
    // The health strip is only parked at its upper position here; it comes down once a battle has
    // begun.
    if (engine::RectTransform* b = bloodTrans.Get()) b->SetAnchoredPosition({0, bloodStartVal});
}

// -- buttons -------------------------------------------------------------------------------

void GamePanel::OnHandleSettingBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    UIPanelCtrl::Instance()->OpenPanel(PanelType::SettingPanel);
}

void GamePanel::OnHandleCardBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    UIPanelCtrl::Instance()->OpenPanel(PanelType::CardPanel);
}

void GamePanel::OnHandleDragonBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    UIPanelCtrl::Instance()->OpenPanel(PanelType::CardADPanel);
}

void GamePanel::OnHandleSceneBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    UIPanelCtrl::Instance()->OpenPanel(PanelType::ScenePanel);
}

void GamePanel::OnHandlePVPBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    UIPanelCtrl::Instance()->OpenPanel(PanelType::PVPPanel);
}

// Answers the same question as the board test in WarriorStepOpen, but with a toast on refusal, so
// it belongs behind a press and not in a refresh.
bool GamePanel::HasFreeCell() {
    const auto& board = UserdataCtrl::Instance()->MonsterArr();
    if (std::find(board.begin(), board.end(), -1) != board.end()) return true;
    ShowToast(kBoardFullTip);
    return false;
}

void GamePanel::OnHandleAttackBtn() {
    // The dragon purchase stays closed during tutorial step 0, while the hand still shows its
    // first slide.
    if (UserdataCtrl::Instance()->TutorialStep() == 0) return;
    BuyWithGold(attackBtn.Get(), leftCostValue, TutorialEvent::DragonBought, attackCount, kFirstDragon,
                &UserdataCtrl::UpdateLeftLevel);
}

void GamePanel::OnHandleLongBtn() {
    BuyWithGold(longBtn.Get(), rightCostValue, TutorialEvent::WarriorBought, longCount, kFirstWarrior,
                &UserdataCtrl::UpdateRightLevel);
}

// The checks run from silent to loud: a hidden button or a running battle is ignored, missing gold
// corrects the buttons, and only a purchase that would otherwise succeed can raise the toast about
// a full board. Nothing is changed until all of them have passed.
void GamePanel::BuyWithGold(engine::RectTransform* button, float price, TutorialEvent bought, int& count,
                            int unitId, void (UserdataCtrl::*raisePrice)(int)) {
    auto* user = UserdataCtrl::Instance();
    // Only a shown, affordable button buys: a second press in the same frame, after the
    // first purchase hid it, buys nothing.
    if (!PanelParts::IsShown(button) || GameCtrl::Instance()->GameStating() != GameState::Ready) return;
    // The price dates from the last RefreshBtnState, so the gold is compared again; if it falls
    // short, the refresh swaps the outdated button.
    if (user->GoldCost() < price) {
        RefreshBtnState();
        return;
    }
    if (!HasFreeCell()) return;
    // Price, unit, purchase level and tutorial step reach storage together or not at all.
    UserdataCtrl::SaveBatch oneSave;
    if (user->AdvanceTutorial(bought)) RefreshTutorialStep();
    AudioCtrl::Instance()->PlayAudio("ding");
    user->UpdateGold(-price);
    // Raised before the closing refresh, so the second purchase already brings up the
    // advertisement button.
    ++count;
    RegionCtrl::Instance()->AppendMonster(1, unitId);
    (user->*raisePrice)(0);
    // Must come last: it reads the new gold, count and purchase level to set the next price. At
    // step 5 it also moves the hand if the spending has hidden the warrior button.
    RefreshBtnState();
}

void GamePanel::OnHandleAttackADBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    // Asked before the video, so the player does not watch one for a unit that has no place.
    if (!HasFreeCell()) return;
    // The callback captures nothing of the panel, so it can run however late the reward arrives.
    // It changes neither the purchase count nor the price level.
    ADManager::Instance()->ShowRewardVideo(CallBack([] {
        // The reward may come after the battle began: units join only the board being prepared.
        if (GameCtrl::Instance()->GameStating() == GameState::Ready)
            RegionCtrl::Instance()->AppendMonster(2, kFirstDragon);
    }));
}

void GamePanel::OnHandleLongADBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    if (!HasFreeCell()) return;
    // As for the dragon, the state is tested again when the reward arrives, not only when the
    // button is pressed.
    ADManager::Instance()->ShowRewardVideo(CallBack([] {
        if (GameCtrl::Instance()->GameStating() == GameState::Ready)
            RegionCtrl::Instance()->AppendMonster(2, kFirstWarrior);
    }));
}

void GamePanel::OnHandleStartBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    auto* user = UserdataCtrl::Instance();
    int step = user->TutorialStep();
    // Starting is allowed at step 3, at step 6 once the tutorial is over, and at step 5 only while
    // the warrior cannot be bought. At step 5 with the warrior button shown and a cell free, the
    // press does nothing beyond its sound.
    if (step != 3 && step != 6 && !(step == 5 && !WarriorStepOpen())) return;
    // One battle per opening: a second press (same frame, or during the bars' slide)
    // finds the battle already begun.
    if (battleStarting_ || GameCtrl::Instance()->GameStating() != GameState::Ready) return;
    user->AdvanceTutorial(TutorialEvent::BattleStarted);
    battleStarting_ = true;
    // The flag and the emptied totals must be in place before the state changes: a health message
    // sent from then on is stored and replayed when the bar is down, and clearing later would lose
    // it.
    refreshSinceStart_.reset();
    AudioCtrl::Instance()->PlayBGM(true);
    GameCtrl::Instance()->OnHandleGameState(GameState::Start);
    // A start right after the opening: its growth and slides must not undo the hiding.
    KillBarTweens();
    scaleTweener.Kill();
    // The start button's endless pulse would otherwise write its scale again after the hiding
    // below.
    scaleTweener = {};
    PanelParts::SetShown(hand.Get(), false);
    if (engine::RectTransform* t = top.Get()) tween::DOAnchorPosY(t, topStartVal, 0.2f);
    engine::RectTransform* b = bottom.Get();
    if (!b) return;
    // The health strip is filled and lowered only when the bottom bar has finished its 0.2 s
    // slide, so the two do not cross.
    tween::DOAnchorPosY(b, startVal, 0.2f).OnComplete([this] {
        engine::Component* scaled[] = {startBtn.Get(), attackBtn.Get(), longBtn.Get(), attackADBtn.Get(),
                                       longADBtn.Get()};
        // Scaled to zero and not hidden through SetShown, so the choice between gold and
        // advertisement buttons stays as RefreshBtnState left it.
        for (engine::Component* c : scaled)
            if (c && c->IsAlive()) c->gameObject()->transform()->SetLocalScale(engine::Vector3::zero());
        auto* region = RegionCtrl::Instance();
        // One argument fills both places: a total of 120 reads 120/120.
        if (engine::Text* t = userBloodText.Get())
            t->SetText(TextFormat::Format("{0}/{0}", region->UserBlood()));
        if (engine::Text* t = bossBloodText.Get())
            t->SetText(TextFormat::Format("{0}/{0}", region->BossBlood()));
        if (engine::Image* i = userPro.Get()) i->SetFillAmount(1);
        if (engine::Image* i = bossPro.Get()) i->SetFillAmount(1);
        // Ranged units hit before the bar is down: their refresh would be undone by the
        // full totals above, leaving the strip full over a side that has lost units.
        if (refreshSinceStart_) OnHandleBloodRefresh(refreshSinceStart_->first, refreshSinceStart_->second);
        if (engine::RectTransform* s = bloodTrans.Get())
            tween::DOAnchorPosY(s, bloodEndVal, 0.3f).SetEase(tween::Ease::OutBounce);
    });
}

// -- messages ------------------------------------------------------------------------------

void GamePanel::OnHandleBloodRefresh(int bossBlood, int userBlood) {
    // Kept even when the bars are updated at once, because the completion step of the start slide
    // overwrites them with full totals and then needs the latest pair.
    refreshSinceStart_ = std::make_pair(bossBlood, userBlood);
    auto* region = RegionCtrl::Instance();
    int bossTotal = region->BossBlood();
    int userTotal = region->UserBlood();
    if (engine::Text* t = bossBloodText.Get())
        t->SetText(TextFormat::Format("{0}/{1}", bossBlood, bossTotal));
    if (engine::Text* t = userBloodText.Get())
        t->SetText(TextFormat::Format("{0}/{1}", userBlood, userTotal));
    // A side without health at the start has nothing to fill.
    auto ratio = [](int now, int total) {
        // The casts keep the division from being cut to whole numbers: 30 of 120 fills 0.25 and
        // not 0.
        return total > 0 ? static_cast<float>(now) / static_cast<float>(total) : 0.0f;
    };
    if (engine::Image* i = bossPro.Get()) tween::DOFillAmount(i, ratio(bossBlood, bossTotal), 0.1f);
    if (engine::Image* i = userPro.Get()) tween::DOFillAmount(i, ratio(userBlood, userTotal), 0.1f);
}

// Takes the first idle number and clones a new one only when all are busy, so the list grows to
// the largest count in flight at once and stays there.
void GamePanel::OnHandleDropGoldValue(int gold, engine::Vector3 position) {
    IntCallBack pay = IntCallBack::Bind(this, &GamePanel::OnHandleGold);
    for (auto& d : dropGoldList) {
        if (!d->CompleteState) continue;
        d->PlayDropGoldAnimation(gold, position, pay);
        return;
    }
    // With no template there is no rise to wait for, so the gold is paid directly.
    if (!dropGoldText.Get()) {
        OnHandleGold(gold);
        return;
    }
    // The callback argument selects the gold form of the constructor.
    dropGoldList.push_back(
        std::make_unique<DropGold>(dropGoldText.Get(), anchorTrans.Get(), gold, position, pay));
}

// Reuses idle numbers as the gold handler does, but from a list of its own, since the two kinds
// are cloned from different templates.
void GamePanel::OnHandleDropBloodValue(int damage, engine::Vector3 position) {
    for (auto& d : dropBloodList) {
        if (!d->CompleteState) continue;
        d->PlaydDropBloodAnimation(damage, position);
        return;
    }
    // Damage carries no payment, so without a template there is nothing left to settle.
    if (!dropBloodText.Get()) return;
    // Without a callback the damage form of the constructor is chosen; adding one would turn the
    // number into a gold payment.
    dropBloodList.push_back(
        std::make_unique<DropGold>(dropBloodText.Get(), anchorTrans.Get(), damage, position));
}

void GamePanel::OnHandleShowTipText(int type) {
    engine::RectTransform* mask = tipMask.Get();
    if (!mask) return;
    // Each type other than 1 and 2 draws from tip3List.
    const std::vector<int>& list = type == 1 ? tip1List : type == 2 ? tip2List : tip3List;
    // No tip of that type: the bubble stays closed.
    if (list.empty()) return;
    mask->SetAnchoredPosition(type == 3 ? engine::Vector2{80, 450} : engine::Vector2{0, 300});
    mask->SetLocalScale(engine::Vector3::zero());
    // The upper bound is exclusive for whole numbers, so r stays a valid index; the list must not
    // be empty here. With tip1List {0, 2}, r = 1 shows tipArr[2].
    int r = engine::Random::Range(0, static_cast<int>(list.size()));
    if (engine::Text* t = tipText.Get())
        t->SetText(tipArr[static_cast<size_t>(list[static_cast<size_t>(r)])]->tip);
    tween::DOScale(mask, 1.0f, 0.2f).SetEase(tween::Ease::OutBounce);
    // The delay counts from now and so includes the 0.2 s of opening: the bubble stands open for
    // about 2.8 s before it shrinks.
    tween::DOScale(mask, 0.0f, 0.2f).SetDelay(3.0f);
}

void GamePanel::OnHandleDone() {
    // Stopped here as well, because RefreshTutorialStep returns before its own Kill once the step
    // is above 5.
    tutorialTweener.Kill();
    tutorialTweener = {};
    PanelParts::SetShown(hand.Get(), false);
    RefreshTutorialStep();
}

void GamePanel::OnHandleGold(int gold) {
    auto* user = UserdataCtrl::Instance();
    // UpdateGold takes a change, not a new total: purchases pass a negative amount, gains a
    // positive one. Only the label follows here; the buy buttons wait for the next
    // RefreshBtnState.
    user->UpdateGold(static_cast<float>(gold));
    if (engine::Text* t = goldText.Get()) t->SetText(TextFormat::Gold(user->GoldCost()));
}

// -- recycling -------------------------------------------------------------------------

void GamePanel::RefreshRecycleBtn() {
    bool usable =
        GameCtrl::Instance()->GameStating() == GameState::Ready && RegionCtrl::Instance()->IsBoardStuck();
    PanelParts::SetShown(recycleBtn.Get(), usable);
}

// Ids up to MonsterLV are dragons, whose id is their level; warriors count on from there. Each
// level doubles the first-level units inside, so a level 3 unit holds 4: at a current price of 100
// it pays back 0.5 * 100 * 4 = 200. The clamp keeps an id outside both families from producing an
// absurd power of two.
float GamePanel::RecycleRefund(int monsterId) const {
    const bool dragon = monsterId <= ConstValue::MonsterLV;
    const int level =
        std::clamp(dragon ? monsterId : monsterId - ConstValue::MonsterLV, 1, ConstValue::MonsterLV);
    const float price = dragon ? leftCostValue : rightCostValue;
    return kRecycleShare * std::ldexp(price, level - 1);
}

// Only asks; neither gold nor board changes until the confirmation. A cell outside the board, an
// empty one or a missing dialog ends it without locking the input.
void GamePanel::OnHandleRecycleMonster(int cell) {
    auto* region = RegionCtrl::Instance();
    if (cell < 0 || cell >= static_cast<int>(region->platfromArr.size()) || !region->platfromArr[cell])
        return;
    const auto& unit = region->platfromArr[cell]->ItemMonster();
    if (!unit || !recycleConfirm.Get()) return;
    AudioCtrl::Instance()->PlayAudio("btn");
    // Cell, id and refund are stored together, so the confirmation pays the amount shown in the
    // question even if prices change meanwhile.
    recycleCell_ = cell;
    recycleId_ = unit->MonsterID;
    recycleRefund_ = RecycleRefund(recycleId_);
    if (engine::Text* t = recycleText.Get())
        t->SetText(TextFormat::Format(kRecycleAsk, TextFormat::Gold(recycleRefund_)));
    PanelParts::SetShown(recycleConfirm.Get(), true);
    // The board waits under the confirmation, as under any popup.
    BoardInputLock::SetLocked(true);
}

void GamePanel::CloseRecycleConfirm() {
    // Refresh calls this at each opening, so it must do nothing when no confirmation is open;
    // otherwise it would release an input lock that belongs to another popup.
    if (recycleCell_ < 0) return;
    recycleCell_ = -1;
    PanelParts::SetShown(recycleConfirm.Get(), false);
    BoardInputLock::SetLocked(false);
}

void GamePanel::OnHandleRecycleOkBtn() {
    if (recycleCell_ < 0) return;
    // Copied before closing, which sets recycleCell_ back to -1.
    const int cell = recycleCell_;
    const int id = recycleId_;
    const float refund = recycleRefund_;
    // Closed before the checks, so the board gets its input back even when the recycling is then
    // refused.
    CloseRecycleConfirm();
    auto* region = RegionCtrl::Instance();
    // The unit asked about must still stand there on a board that is still stuck.
    if (!region->CanRecycle(cell) || region->platfromArr[cell]->ItemID() != id) return;
    auto* user = UserdataCtrl::Instance();
    // One save: no stop can keep the refund without the unit gone, or the other way round.
    UserdataCtrl::SaveBatch oneSave;
    user->UpdateGold(refund);
    region->RecycleMonster(cell);
    AudioCtrl::Instance()->PlayAudio("coin");
    // The refund may make a unit affordable again, so the buttons are worked out anew.
    RefreshBtnState();
}

void GamePanel::OnHandleRecycleNoBtn() {
    AudioCtrl::Instance()->PlayAudio("btn");
    CloseRecycleConfirm();
}
