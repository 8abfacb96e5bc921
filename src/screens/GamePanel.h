#pragma once
// The main game screen: the HUD over the battle board. Between battles it shows gold,
// level, the two buy buttons with their prices (or their advertisement alternatives),
// start and the shortcuts; during a battle the two health bars and the floating
// numbers. A tutorial hand guides the first purchases and the first battle.
//
// Built once and reopened at every Ready (hide type Hide): it subscribes to its
// messages when built and leaves them only when disposed.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "config/TipConfig.h"
#include "engine/Button.h"
#include "engine/Image.h"
#include "engine/ListenerList.h"
#include "engine/Math.h"
#include "engine/Text.h"
#include "player/Tutorial.h"
#include "screens/DropGold.h"
#include "screens/ViewLogic.h"
#include "tween/Tween.h"
#include "ui/BasePanel.h"

class UserdataCtrl;

class GamePanel : public Base::BasePanel {
public:
    ~GamePanel() override;

    // -- lifecycle ---------------------------------------------------------------------
    /// Looks up the parts, binds the buttons and subscribes the messages.
    void Awaken() override;
    /// Sorts the tip table by type and publishes the health-bar parent.
    void Init() override;
    /// Refresh, show, then the opening animation.
    void Open() override;
    void Refresh() override;
    /// Leaves the messages, stops the tweens and drops the floating numbers.
    void Dispose() override;

    // -- screen state --------------------------------------------------------------------
    /// Gold label, price levels and prices, and which buy buttons show.
    void RefreshBtnState();
    void RefreshTutorialStep();
    void PlayBtnAnimation();

    // -- buttons -------------------------------------------------------------------------
    void OnHandleSettingBtn();
    void OnHandleCardBtn();
    void OnHandleDragonBtn();
    void OnHandleSceneBtn();
    void OnHandlePVPBtn();
    void OnHandleAttackBtn();
    void OnHandleLongBtn();
    void OnHandleAttackADBtn();
    void OnHandleLongADBtn();
    void OnHandleStartBtn();

    // -- messages ------------------------------------------------------------------------
    void OnHandleBloodRefresh(int bossBlood, int userBlood);
    void OnHandleDropGoldValue(int gold, engine::Vector3 position);
    void OnHandleDropBloodValue(int damage, engine::Vector3 position);
    void OnHandleShowTipText(int type);
    void OnHandleDone();
    /// A floating gold number reached the top of its rise: the gold joins the purse.
    void OnHandleGold(int gold);

    // -- recycling (a way out of a stuck board) --------------------------------------
    /// The board changed: the recycle target shows only while the board is stuck.
    void RefreshRecycleBtn();
    /// A unit of the cell was dropped on the recycle target: asks for a confirmation.
    void OnHandleRecycleMonster(int cell);
    void OnHandleRecycleOkBtn();
    void OnHandleRecycleNoBtn();
    /// What recycling the unit pays back: kRecycleShare of rebuying it now, that is of
    /// the price of its family's first level times the first-level units merged into it.
    float RecycleRefund(int monsterId) const;
    /// Half: recycling and rebuying always loses (prices only rise), so the way out
    /// never turns into a source of gold, yet a strong unit still pays back well.
    static constexpr float kRecycleShare = 0.5f;

    // -- fields ----------------------------------------------------------------------------
    tween::Tweener scaleTweener;
    tween::Tweener tutorialTweener;
    float startScale = 0.2f;
    int attackCount = 0;
    int longCount = 0;
    float leftCostValue = 0;
    float rightCostValue = 0;
    float startVal = -200, endVal = 429;
    float topStartVal = 1200, topEndVal = -160;
    float bloodStartVal = 200, bloodEndVal = -150;
    std::vector<std::unique_ptr<DropGold>> dropGoldList;
    std::vector<std::unique_ptr<DropGold>> dropBloodList;
    std::vector<std::shared_ptr<const TipConfig>> tipArr;
    std::vector<int> tip1List, tip2List, tip3List;
    engine::Vector2 step1Start{50, -230}, step1End{50, 30}, step2Pos{50, -450}, step3Pos{160, -600},
        step4Pos{-200, 30}, step5Pos{-50, -600};

    // -- parts -----------------------------------------------------------------------------
    engine::Handle<engine::RectTransform> startBtn, bottom, top, bloodTrans, tipMask, hand, attackBtn,
        longBtn;
    engine::Handle<engine::GameObject> dropGoldText, dropBloodText;
    engine::Handle<engine::Text> tipText, levelText, goldText, attackGold, longGold, userBloodText,
        bossBloodText;
    engine::Handle<engine::Button> attackADBtn, longADBtn, cardBtn, cardADBtn, sceneBtn, pvpBtn, settingBtn;
    engine::Handle<engine::Image> userPro, bossPro;
    engine::Handle<engine::RectTransform> recycleBtn, recycleConfirm;
    engine::Handle<engine::Text> recycleText;
    engine::Handle<engine::Button> recycleOkBtn, recycleNoBtn;

private:
    /// The template may place the hand's stops for its own board: the rectangles below
    /// the inactive "Anchor/HandPath" named after the step fields replace the defaults.
    void ReadHandPath();
    /// Whether the warrior purchase that ends the tutorial (step 5) can be made now: its
    /// button is shown and a cell is free for the warrior. A
    /// first battle left by a quit, or lost, keeps step 5 at level 1, where no warrior
    /// is offered; the start button then begins the battle again instead of waiting.
    bool WarriorStepOpen() const;
    /// Stops the opening and battle-start tweens of the bars and the buttons on them.
    void KillBarTweens();
    /// Whether a purchase of one unit finds a free cell; when not, the toast says so.
    bool HasFreeCell();
    /// A gold purchase of one unit from its buy button: the tutorial step it advances,
    /// the count of such purchases and the price level it raises.
    void BuyWithGold(engine::RectTransform* button, float price, TutorialEvent bought, int& count, int unitId,
                     void (UserdataCtrl::*raisePrice)(int));
    /// Shows the hand and starts its endless pulse at, or slide from, the position.
    void StartHandTween(bool pulse, engine::Vector2 from);
    /// True between a start press that began a battle and the next opening.
    bool battleStarting_ = false;
    std::optional<std::pair<int, int>> refreshSinceStart_; // last health totals heard since the start
    engine::Subscriptions listens_;                        // the bus messages, ended with the view
    /// Closes the recycle confirmation, giving the board its input back.
    void CloseRecycleConfirm();
    /// The unit the open confirmation is about: its cell (-1: none open), id and refund.
    int recycleCell_ = -1;
    int recycleId_ = -1;
    float recycleRefund_ = 0;
};

/// The main game screen's logic: a typed view and no routed buttons.
class GameLogic : public ViewLogic<GamePanel, PanelBtnType::GamePanelBtn> {};
