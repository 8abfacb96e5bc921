/*
 * Runs a battle from the preparation board to the result screen. A unit is built from its table
 * id, registered under its object's instance number and put into the list of its side; the attack
 * and damage messages find it again by that number. Preparation rebuilds both sides, the start
 * picks targets, the running phase steps the units, and a side that finds no living opponent ends
 * the battle, after which a timer leads to the result panel. On the merge board the cells hold the
 * truth: the player's unit list and the saved board are rebuilt from them after a change.
 */
#include "battle/RegionCtrl.h"

#include <algorithm>

#include "battle/GamePhase.h"
#include "battle/Monster.h"
#include "config/ConfigData.h"
#include "core/CommonCtrl.h"
#include "core/ConstValue.h"
#include "core/GameTools.h"
#include "core/MessageCtrl.h"
#include "core/Timer.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "player/UserdataCtrl.h"
#include "pool/EffectCtrl.h"
#include "services/ADManager.h"
#include "services/AudioCtrl.h"
#include "services/VibrateTools.h"
#include "ui/UIPanelCtrl.h"

using namespace engine;

namespace {
const char* SideName(MonsterType side) {
    return side == MonsterType::Enemy ? "Enemy" : "Boss";
}

/// The next level of a unit id from its table record; -1 at the top or without one.
int NextLevelOf(int id) {
    auto config = ConfigData::Instance()->GetMonsterConfigByID(id);
    return config ? config->nextLevelId : -1;
}
} // namespace

// -- lifecycle ----------------------------------------------------------------------------------

RegionCtrl::~RegionCtrl() {
    // A pending timer must not call into a freed controller; dropping its callbacks
    // needs no clock, which may already be gone at exit.
    for (auto* t : {&celebrateTimer_, &tipTimer_, &monsterPanelTimer_})
        if (*t) (*t)->Dispose();
    // The finder installed by Init captures this controller. Board cells share ownership of units
    // and may keep some alive longer, so the finder is emptied here and a late lookup finds
    // nothing instead of calling into freed memory.
    Monster::SetUnitFinder({});
}

void RegionCtrl::Init() {
    OnAwaken();
    // Units queue behind the units of this registry.
    Monster::SetUnitFinder([this](int instanceId) { return GetMonsterByInstanceId(instanceId); });
    enemyMonsterList.reserve(16);
    bossMonsterList.reserve(16);
    listens_.Clear();
    listens_ +=
        MessageCtrl::AddListen("OnHandleAttack", Delegate<int>::Bind(this, &RegionCtrl::OnHandleAttack));
    listens_ += MessageCtrl::AddListen("OnHandleEnterAttack",
                                       Delegate<int>::Bind(this, &RegionCtrl::OnHandleEnterAttack));
    listens_ += MessageCtrl::AddListen("RefreshBoold", Delegate<int>::Bind(this, &RegionCtrl::RefreshBoold));
    listens_ += MessageCtrl::AddListen(
        "OnHandleDropGoldValue", Delegate<int, Vector3>::Bind(this, &RegionCtrl::OnHandleDropGoldValue));
    listens_ +=
        MessageCtrl::AddListen("OnHandleRefreshScene", CallBack::Bind(this, &RegionCtrl::RefreshScene));
}

void RegionCtrl::OnAwaken() {
    monsterTrans_ = CommonCtrl::MonsterTrans();
    bossTrans_ = CommonCtrl::BossTrans();
}

void RegionCtrl::Dispose() {}

void RegionCtrl::OnHandleGameState(GameState gameState) {
    switch (gameState) {
    case GameState::Ready:
        GameReady();
        break;
    case GameState::Runing:
        MoveLogic();
        break;
    case GameState::Over:
        ShowBanner(false);
        GameOver();
        break;
    case GameState::Start:
        // Shown before GameStart and not after it: a start with an empty side broadcasts Over from
        // inside that call, and the handling of Over hides the banner. Showing it afterwards would
        // bring it back over a decided battle.
        ShowBanner(true);
        GameStart();
        break;
    case GameState::None:
    case GameState::Pause:
        break;
    }
}

void RegionCtrl::OnUpdated() {
    MoveLogic();
}

void RegionCtrl::MoveLogic() {
    MoveTarget(MonsterType::Enemy);
    MoveTarget(MonsterType::Boss);
}

void RegionCtrl::ShowBanner(bool state) {
    // The facade lives on the start scene; without one (tools, tests) there is no banner.
    if (ADManager* ad = ADManager::Find()) ad->ShowBanner(state);
}

// -- battle flow ------------------------------------------------------------------------------------

void RegionCtrl::GameReady() {
    // A result screen still on its way belongs to a battle that is being replaced; left
    // pending it would destroy the board built here.
    if (celebrateTimer_) {
        celebrateTimer_->Cancel();
        celebrateTimer_.reset();
    }
    ResetMonsterList(MonsterType::Enemy);
    ResetMonsterList(MonsterType::Boss);
    dropGold_ = 0;
    UIPanelCtrl::Instance()->OpenPanel(PanelType::GamePanel);
    // Cleared between the two halves of the preparation. The destroyed units of the last battle
    // lose the registry's share here, and the units built next enter an empty registry; clearing
    // after InitEnemyArr would make the new units unreachable for attack messages.
    monsterDic.clear();
    InitEnemyArr();
    InitBossArr();
    // Has to follow InitEnemyArr, because the scene bonus is applied by walking the player's unit
    // list, which is empty until then.
    RefreshScene();
    RegisterTipTimer();
    // Picks up an announcement that came due while no preparation was on. The id is passed by
    // value, so the callee can reset pendingMonster_ to -1 at once.
    if (pendingMonster_ >= 0) ShowNewMonsterLater(pendingMonster_);
}

void RegionCtrl::GameStart() {
    // The waiting tip belongs to the preparation, so its timer ends with it; the next GameReady
    // registers a new one.
    if (tipTimer_) {
        tipTimer_->Cancel();
        tipTimer_.reset();
    }
    // Any state but 0 stores the health totals instead of broadcasting them. Taken before targets
    // are chosen, they are the full totals of both sides at the start.
    RefreshBoold(-1);
    // The player's side goes first, which decides the case of two empty sides: this call finds no
    // opponent and declares the player's side the winner, and the second call returns at its check
    // for Over.
    RefreshMonsterTarget(MonsterType::Enemy);
    RefreshMonsterTarget(MonsterType::Boss);
    OnHandleItemIndex(-1);
    // A side without units has already lost inside the refreshes above; switching to
    // Runing now would leave a decided battle running (or, with both sides empty, with
    // nothing left to end it).
    if (GamePhase::Current() == GameState::Over) return;
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Runing);
}

void RegionCtrl::MoveTarget(MonsterType side) {
    Monsters& list = MonsterList(side);
    // Units appended during the pass wait for the next one, because the count is taken up front.
    // The second bound in the loop covers a list that became shorter in the meantime.
    const size_t count = list.size();
    const float dt = Time::deltaTime();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        // Held for the step: a callback run by the unit may rebuild the lists.
        MonsterPtr m = list[i];
        if (!m || !m->IsLiving()) continue;
        // Ranged units (type 2) stand still and advance their arrows; the others walk until they
        // reach their target or queue. Turning comes after either branch, so it works with the
        // position the unit has just moved to.
        if (m->AttackType == 2) {
            m->ArrowToTarget();
        } else if (!m->IsReachTarget()) {
            m->MoveToTarget(dt * speed);
        }
        if (!m->MonsterTrans()) continue; // destroyed by what the step set off
        if (!m->IsRotateTarget()) m->RotateToTarget(dt * rotateSpeed);
    }
}

void RegionCtrl::RefreshMonsterTarget(MonsterType side) {
    // Units also call this through the callback given to them in CreateMonster. Once the battle is
    // decided, such a late request must neither hand out targets nor declare a winner a second
    // time.
    if (GamePhase::Current() == GameState::Over) return;
    Monsters& attackers = MonsterList(side);
    Monsters& targets = MonsterList(side == MonsterType::Enemy ? MonsterType::Boss : MonsterType::Enemy);
    // Finds the first living opponent. If first runs to the end of the list, there is none and the
    // code below the block declares this side the winner; an empty list ends the same way, with 0
    // equal to its size.
    size_t first = 0;
    while (first < targets.size() && !targets[first]->IsLiving())
        ++first;
    if (first < targets.size()) {
        for (size_t t = first; t < targets.size(); ++t) {
            Monster* target = targets[t].get();
            // Switched on first and off again for a unit that is down, so that after the check the
            // living can be met by physics queries and the fallen do not block them.
            target->SetColliderState(true);
            if (!target->IsLiving()) {
                target->SetColliderState(false);
                continue;
            }
            for (auto& a : attackers) {
                Monster* attacker = a.get();
                attacker->SetColliderState(true);
                if (!attacker->IsLiving()) {
                    attacker->SetColliderState(false);
                    continue;
                }
                // Squared distance, enough for comparing. With living targets at 50, 32 and 40, an
                // attacker without a target takes the first, changes to the second because 32 <
                // 50, and keeps it because 40 is not below 32. An attacker that already has a
                // target compares with the distance stored when it was chosen, not with today's;
                // on a tie the earlier target stays.
                float d = *attacker - *target;
                if (!attacker->TargetMonster || d < attacker->DisValue) {
                    attacker->TargetMonster = target;
                    attacker->DisValue = d;
                    // Melee units start running towards the new target. Ranged units do not walk,
                    // so their animation state is left alone.
                    if (attacker->AttackType == 1) attacker->UpdatedAnimationState(MonsterState::Run);
                }
            }
        }
        return;
    }
    // No living opponent: this side has won.
    for (auto& a : attackers) {
        a->ResetArrowList();
        if (a->IsLiving()) a->UpdatedAnimationState(MonsterState::Victory);
    }
    Debug::LogError(std::string("the is win") + SideName(side));
    // Stored before the Over broadcast at the end, since the result panel is opened later from a
    // timer and reads the winner from here.
    winMonster = side;
    if (side == MonsterType::Boss) {
        AudioCtrl::Instance()->PlayAudio("fail");
    } else {
        AudioCtrl::Instance()->PlayAudio("victory");
        UserdataCtrl::Instance()->AdvanceTutorial(TutorialEvent::BattleWon);
    }
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Over);
}

void RegionCtrl::GameOver() {
    // Restarted rather than added to, so that a repeated Over leaves a single result step pending.
    // The two seconds let the victory animation play before the units are destroyed.
    if (celebrateTimer_) celebrateTimer_->Cancel();
    celebrateTimer_ = Timer::Register(2.0f, CallBack::Bind(this, &RegionCtrl::CelebrateStep));
}

void RegionCtrl::CelebrateStep() {
    int g = UserdataCtrl::Instance()->GameCount();
    // Game counts of 0, 3, 6 and so on go through an interstitial, and the panel then opens from
    // its callback; counts such as 1, 2, 4 and 5 open the panel directly.
    if (g != 0 && g % 3 != 0) {
        OpenCelebratePanel();
    } else if (ADManager* ad = ADManager::Find()) {
        ad->ShowInterstitial(CallBack::Bind(this, &RegionCtrl::OpenCelebratePanel));
    } else {
        // No advertising facade in the scene: nothing to wait for.
        OpenCelebratePanel();
    }
    // This timer has just fired. Forgetting it tells GameReady that no result step is waiting any
    // more.
    if (celebrateTimer_) {
        celebrateTimer_->Cancel();
        celebrateTimer_.reset();
    }
}

void RegionCtrl::OpenCelebratePanel() {
    // Opened before the result is broadcast, so that a panel which subscribes while opening hears
    // who won. The units are destroyed only after that.
    UIPanelCtrl::Instance()->OpenPanel(PanelType::CelebratePanel);
    MessageCtrl::BroadMessage("OnHandleGameOver", winMonster);
    ResetMonsterList(MonsterType::Enemy);
    ResetMonsterList(MonsterType::Boss);
    // A level is gained for a win of the player's side outside PVP. PVPState is cleared after this
    // test, because clearing it first would count a PVP win as a level win; from then on the next
    // preparation uses the level line-up again.
    if (winMonster == MonsterType::Enemy && !PVPState) UserdataCtrl::Instance()->UpdateUserLevel();
    PVPState = false;
}

void RegionCtrl::ResetMonsterList(MonsterType side) {
    Monsters& list = MonsterList(side);
    // Moved out first: a unit's destruction may reach code that walks the list.
    Monsters dying;
    dying.swap(list);
    for (auto& m : dying)
        if (m) m->Destroy();
    // Targets across the sides point into these units; the registry keeps them alive
    // until the next preparation, so clearing the pointers is not needed for safety,
    // but a stale target must not be read as a living one.
    for (auto& m : MonsterList(side == MonsterType::Enemy ? MonsterType::Boss : MonsterType::Enemy))
        if (m && m->TargetMonster) {
            // The local list still owns the units at this point, so the weak references have not
            // expired and can be compared by address.
            for (auto& d : dying)
                if (m->TargetMonster == d.get()) m->TargetMonster = nullptr;
        }
    // The list was emptied by the swap already; this drops whatever code reached through Destroy
    // may have put back into it.
    list.clear();
}

void RegionCtrl::RegisterTipTimer() {
    if (tipTimer_) tipTimer_->Cancel();
    tipTimer_ = Timer::Register(20.0f, CallBack::Bind(this, &RegionCtrl::OnHandleShowTip), {}, true);
}

void RegionCtrl::OnHandleShowTip() {
    MessageCtrl::BroadMessage("OnHandleShowTipText", 1);
}

// -- hits and totals ----------------------------------------------------------------------------------

void RegionCtrl::OnHandleEnterAttack(int instanceId) {
    Monster* m = GetMonsterByInstanceId(instanceId);
    if (!m) return;
    // Start of an attack cycle. A melee unit (type 1) has only its sound here, as its blow lands
    // at the end of the cycle in OnHandleAttack; the others launch their arrow now.
    if (m->AttackType == 1) {
        AudioCtrl::Instance()->PlayAudio("dragon");
    } else {
        AudioCtrl::Instance()->PlayAudio("shot");
        m->Arrow();
    }
}

void RegionCtrl::OnHandleAttack(int instanceId) {
    Monster* m = GetMonsterByInstanceId(instanceId);
    if (!m) {
        Debug::Log(std::to_string(instanceId));
        return;
    }
    // The end of the cycle means nothing for a ranged unit, whose damage comes with the landing of
    // its arrow. Hitting here as well would charge the target twice for one shot.
    if (m->AttackType == 2) return;
    m->ReduceBlood();
    // After the blow, so that the broadcast totals already include the health it took.
    RefreshBoold(0);
}

void RegionCtrl::RefreshBoold(int state) {
    int boss = 0, user = 0;
    for (const auto& m : bossMonsterList)
        boss += m->BloodVaue;
    for (const auto& m : enemyMonsterList)
        user += m->BloodVaue;
    // State 0 reports the present totals to the listeners and leaves the stored ones as they are;
    // any other value replaces the stored ones and broadcasts nothing.
    if (state == 0) {
        MessageCtrl::BroadMessage("OnHandleBloodRefresh", boss, user);
        return;
    }
    bossBlood_ = boss;
    userBlood_ = user;
}

// Adds up the gold of one battle; GameReady sets it back to 0. The position sent along is of no
// use for the sum and stays unnamed.
void RegionCtrl::OnHandleDropGoldValue(int gold, Vector3) {
    dropGold_ += gold;
}

// -- units ------------------------------------------------------------------------------------------------

Monster* RegionCtrl::GetMonsterByInstanceId(int instanceId) const {
    auto it = monsterDic.find(instanceId);
    if (it == monsterDic.end() || !it->second) return nullptr;
    Monster* m = it->second.get();
    // An upgraded or destroyed unit leaves its old number behind: never hand it out.
    if (!m->monsterObj() || m->InstanceID() != instanceId) return nullptr;
    return m;
}

RegionCtrl::Monsters& RegionCtrl::MonsterList(MonsterType side) {
    return side == MonsterType::Enemy ? enemyMonsterList : bossMonsterList;
}

// Returns null when the id has no record or its pool gave no object, so callers must test the
// result. The unit is registered here, but putting it into its side's list or a cell is left to
// the caller.
RegionCtrl::MonsterPtr RegionCtrl::CreateMonster(Vector3 pos, int id, MonsterType side,
                                                 const std::string& name) {
    // An id without a record would make an empty unit that counts as dead on the board.
    if (!ConfigData::Instance()->GetMonsterConfigByID(id)) {
        Debug::LogError("the monster config is null" + std::to_string(id));
        return {};
    }
    auto m = std::make_shared<Monster>(pos, id, side,
                                       Delegate<MonsterType>::Bind(this, &RegionCtrl::RefreshMonsterTarget));
    if (!m->monsterObj()) return {}; // its pool had nothing to give (logged by the unit)
    m->monsterObj()->SetName(name);
    monsterDic[m->InstanceID()] = m;
    RefreshMaxLV(id);
    return m;
}

// -- merge board ------------------------------------------------------------------------------------------

void RegionCtrl::InitEnemyArr() {
    if (!monsterTrans_) monsterTrans_ = CommonCtrl::MonsterTrans();
    Transform* root = monsterTrans_.Get();
    platfromArr.clear();
    if (!root) {
        Debug::LogError("the monster platform is null");
        return;
    }
    const int cells = root->childCount();
    const MergeBoard saved = UserdataCtrl::Instance()->SavedBoard(cells);
    // An index in this array equals the child index of the cell under the platform, and the saved
    // board uses the same numbering. Children without a RegionItem therefore keep a null entry
    // instead of being left out, and loops over the array have to skip it.
    platfromArr.assign(cells, nullptr);
    for (int i = 0; i < cells; ++i) {
        RegionItem* item = root->GetChild(i)->gameObject()->GetComponent<RegionItem>();
        platfromArr[i] = item;
        if (!item) {
            Debug::LogError("the region item is null" + std::to_string(i));
            continue;
        }
        MonsterPtr unit;
        if (!saved.IsFree(i)) {
            unit =
                CreateMonster(Vector3::zero(), saved.At(i), MonsterType::Enemy, "enemy" + std::to_string(i));
            if (unit) enemyMonsterList.push_back(unit);
        }
        // The cell forgets the unit of the previous battle, destroyed by now.
        item->SetItemMonster(nullptr);
        // The two callbacks bring the player's input back here: OnHandleEnterState records which
        // cells a drag touches, and ResolveDrop decides what a drop onto a cell does.
        item->dropCallBack = RegionItem::DropCallBack::Bind(this, &RegionCtrl::ResolveDrop);
        item->InitCallBack(i, RegionItem::ItemCallBack::Bind(this, &RegionCtrl::OnHandleEnterState), unit);
    }
    if (MessageCtrl::IsExist("OnHandleBoardRefresh")) MessageCtrl::BroadMessage("OnHandleBoardRefresh");
}

// The count is an upper limit: asked for 3 units with 2 free cells, it places 2 and drops the rest
// without a message. Free cells come from the saved board, which matches the live one as long as
// board changes end in RefreshEnemyMonsterList, as this one does.
void RegionCtrl::AppendMonster(int count, int id) {
    const int cells = static_cast<int>(platfromArr.size());
    int placed = 0;
    for (int i : UserdataCtrl::Instance()->SavedBoard(cells).FreeCells()) {
        if (i >= cells || placed >= count) break;
        if (!platfromArr[i]) continue;
        MonsterPtr unit = CreateMonster(Vector3::zero(), id, MonsterType::Enemy, "enemy" + std::to_string(i));
        if (!unit) break; // the same id fails the same way on every cell
        enemyMonsterList.push_back(unit);
        platfromArr[i]->AppendMonster(unit);
        ++placed;
    }
    RefreshEnemyMonsterList();
}

// A drag arrives as several events. Drag on cell 2 sets dragIndex, Enter on cell 5 sets dropIndex,
// and Drop then resolves the pair as 2 onto 5, so the indices must be in place before Drop comes.
void RegionCtrl::OnHandleEnterState(int index, ItemEventType eventType) {
    switch (eventType) {
    case ItemEventType::Drop:
        DropItem();
        break;
    case ItemEventType::Enter:
        dropIndex = index;
        break;
    case ItemEventType::Drag:
        dragIndex = index;
        break;
    }
    OnHandleItemIndex(index);
}

void RegionCtrl::OnHandleItemIndex(int index) {
    for (RegionItem* item : platfromArr)
        if (item) item->SetSelectState(index);
}

void RegionCtrl::DropItem() {
    const int cells = static_cast<int>(platfromArr.size());
    if (dropIndex == RecycleIndex) {
        // Consumed: a later release over no cell must not ask again.
        dropIndex = -1;
        // Nothing is removed here: the message only asks for the removal, and RecycleMonster
        // carries it out when called with this index.
        if (dragIndex < cells && CanRecycle(dragIndex))
            MessageCtrl::BroadMessage("OnHandleRecycleMonster", dragIndex);
        return;
    }
    // A release without both cells known, or on the cell the drag began at, changes nothing and
    // does not advance the tutorial either.
    if (dropIndex == -1 || dragIndex == -1 || dropIndex == dragIndex) return;
    if (dropIndex >= cells || dragIndex >= cells || !platfromArr[dropIndex] || !platfromArr[dragIndex])
        return;
    platfromArr[dropIndex]->OnHandleDropItem(platfromArr[dragIndex]);
    RefreshEnemyMonsterList();
    // Whatever the drop did, the tutorial's drag and merge steps are done with it.
    auto* user = UserdataCtrl::Instance();
    if (!user->AdvanceTutorial(TutorialEvent::Drop)) return;
    if (user->TutorialStep() == static_cast<int>(TutorialStep::FirstPurchase))
        MessageCtrl::BroadMessage("RefreshTutorialStep");
    else
        MessageCtrl::BroadMessage("OnHandleHandDone");
}

// MergeBoard decides the outcome from the unit ids alone; this method then applies it to the units
// and cells. It does not rebuild the unit list or the save, which DropItem does after the cell's
// drop handler returns.
void RegionCtrl::ResolveDrop(int from, int to) {
    const int cells = static_cast<int>(platfromArr.size());
    if (from < 0 || to < 0 || from >= cells || to >= cells || !platfromArr[from] || !platfromArr[to]) return;
    RegionItem* source = platfromArr[from];
    RegionItem* target = platfromArr[to];
    // Copies of the shared pointers, not references into the cells: the cells are reassigned
    // below, and a reference would change with them in the middle of a swap.
    const std::shared_ptr<Monster> d = source->ItemMonster();
    const std::shared_ptr<Monster> t = target->ItemMonster();
    switch (board().Outcome(from, to, NextLevelOf)) {
    case DropOutcome::None:
        return;
    case DropOutcome::Move:
        target->SetItemMonster(d);
        d->SetPos(target->startVec);
        source->SetItemMonster(nullptr);
        AudioCtrl::Instance()->PlayAudio("ground");
        return;
    // Shows the tip about the level limit and then swaps like the case below.
    case DropOutcome::TopSwap:
        UIPanelCtrl::Instance()->OpenPanel(PanelType::TipPanel);
        MessageCtrl::BroadMessage("OnHandleTipMessage",
                                  std::string("The level has reached the maximum limit"));
        [[fallthrough]];
    case DropOutcome::Swap:
        AudioCtrl::Instance()->PlayAudio("ground");
        target->SetItemMonster(d);
        source->SetItemMonster(t);
        target->ResetItemPos();
        source->ResetItemPos();
        return;
    case DropOutcome::Merge:
        break;
    }
    // A next level without a record cannot be built: both units stay where they were,
    // and no record level is written for a unit that does not exist.
    const int next = t->NextLevelID;
    if (!ConfigData::Instance()->GetMonsterConfigByID(next)) {
        Debug::LogError("the monster config is null" + std::to_string(next));
        target->ResetItemPos();
        source->ResetItemPos();
        return;
    }
    // Melee and ranged units have separate records. The id was read into next beforehand, because
    // after UpGrade the unit's own NextLevelID no longer names the level just reached.
    bool record = t->AttackType == 1 ? UserdataCtrl::Instance()->UpdateAttackMaxLv(next)
                                     : UserdataCtrl::Instance()->UpdateLongMaxLv(next);
    // The target unit lives on with a new object and so a new instance number; its old entry in
    // the registry no longer resolves. RefreshEnemyMonsterList registers the new number once the
    // drop is done. The dragged unit is destroyed here, so its cell must let go of it next.
    t->UpGrade(d.get());
    source->SetItemMonster(nullptr);
    AudioCtrl::Instance()->PlayAudio("compose_02");
    EffectCtrl::Instance()->PlayEffect(EffectPoolType::UpGradeEffect, t->Pos(), ConstValue::effectLiveTime);
    if (Application::platform() == RuntimePlatform::Android) VibrateTools::Instance()->StartVibrate(50);
    if (record) {
        RegionItem::SetIsOverUI(true);
        ShowNewMonsterLater(t->MonsterID);
    }
}

// A snapshot with one id per array entry. A missing cell counts as empty so that positions still
// match the cell indices: ids 3 and 5 around a missing cell give 3, EmptyCell, 5.
MergeBoard RegionCtrl::board() const {
    std::vector<int> ids;
    ids.reserve(platfromArr.size());
    for (RegionItem* item : platfromArr)
        ids.push_back(item ? item->ItemID() : MergeBoard::EmptyCell);
    return MergeBoard(std::move(ids));
}

bool RegionCtrl::IsBoardStuck() const {
    // Only the cells there are: a board child without a cell takes no unit either way.
    std::vector<int> ids;
    // Unlike board(), this leaves missing cells out. Counted as empty, one of them would look like
    // a free place and the board would never read as stuck.
    for (RegionItem* item : platfromArr)
        if (item) ids.push_back(item->ItemID());
    return MergeBoard(std::move(ids)).IsStuck(NextLevelOf);
}

// Recycling is the way out of a full board without a merge, so it needs the preparation phase, an
// occupied cell and a stuck board, all at once.
bool RegionCtrl::CanRecycle(int index) const {
    if (GamePhase::Current() != GameState::Ready) return false;
    if (index < 0 || index >= static_cast<int>(platfromArr.size()) || !platfromArr[index]) return false;
    return platfromArr[index]->ItemMonster() && IsBoardStuck();
}

bool RegionCtrl::RecycleMonster(int index) {
    // Checked again although DropItem has checked before its message: the phase or the board may
    // have changed between the question and the answer.
    if (!CanRecycle(index)) return false;
    RegionItem* item = platfromArr[index];
    MonsterPtr unit = item->ItemMonster();
    // The cell lets go first, so that it does not hold a unit without an object; the local pointer
    // keeps the unit alive for Destroy. The refresh below then takes it out of the list and the
    // save.
    item->SetItemMonster(nullptr);
    unit->Destroy();
    RefreshEnemyMonsterList();
    return true;
}

void RegionCtrl::RefreshEnemyMonsterList() {
    enemyMonsterList.clear();
    for (RegionItem* item : platfromArr) {
        if (!item) continue;
        const MonsterPtr& m = item->ItemMonster();
        if (!m) continue;
        enemyMonsterList.push_back(m);
        // Needed after a merge, where the unit has a new object number that CreateMonster did not
        // register. Without the entry its attack messages would find nobody. A number of 0 means
        // no object and is not registered.
        if (int id = m->InstanceID(); id != 0 && !monsterDic.count(id)) monsterDic[id] = m;
        RefreshMaxLV(m->MonsterID);
    }
    // Entries beyond the cells (a longer save) are kept as they were.
    std::vector<int> arr = board().ids();
    const std::vector<int>& saved = UserdataCtrl::Instance()->MonsterArr();
    // With 12 cells and a save of 15 entries, entries 12 to 14 are appended behind the cells' ids.
    // Writing the 12 alone would delete units that this board cannot show.
    for (size_t i = arr.size(); i < saved.size(); ++i)
        arr.push_back(saved[i]);
    // Saved before the broadcast below, so that a listener reading the save sees the new board.
    UserdataCtrl::Instance()->UpdateMonsterArr(std::move(arr));
    // The main screen shows its recycle target only while the board is stuck.
    if (MessageCtrl::IsExist("OnHandleBoardRefresh")) MessageCtrl::BroadMessage("OnHandleBoardRefresh");
}

// Both ranges include their ends, and an id outside them changes nothing. The marks only rise, so
// recycling or losing a unit does not lower them.
void RegionCtrl::RefreshMaxLV(int id) {
    if (id >= ConstValue::FirstDragon && id <= ConstValue::LastDragon)
        dragonLv_ = std::max(dragonLv_, id);
    else if (id >= ConstValue::FirstWarrior && id <= ConstValue::LastWarrior)
        warriorLv_ = std::max(warriorLv_, id);
}

// One announcement waits at a time: a second record within the half second cancels the first and
// shows its own unit. Setting pendingMonster_ to -1 marks the id as taken over by the timer.
void RegionCtrl::ShowNewMonsterLater(int monsterId) {
    if (monsterPanelTimer_) monsterPanelTimer_->Cancel();
    pendingMonster_ = -1;
    monsterPanelTimer_ = Timer::Register(0.5f, CallBack([this, monsterId] {
                                             // A battle started in the meantime: the panel would stand over
                                             // it, so the announcement waits for the board to be back.
                                             if (GamePhase::Current() != GameState::Ready) {
                                                 // Kept for the next GameReady, which starts the half
                                                 // second anew.
                                                 pendingMonster_ = monsterId;
                                                 return;
                                             }
                                             UIPanelCtrl::Instance()->OpenPanel(PanelType::MonsterPanel);
                                             MessageCtrl::BroadMessage("OnHandleMonster", monsterId);
                                         }));
}

// -- levels, opponents and scenes ---------------------------------------------------------------------------

void RegionCtrl::InitBossArr() {
    if (!bossTrans_) bossTrans_ = CommonCtrl::BossTrans();
    // Spawn points keep the order of the children, since RefreshBoss matches them with the line-up
    // entries by index.
    bossArr.clear();
    if (Transform* root = bossTrans_.Get())
        for (int i = 0; i < root->childCount(); ++i)
            bossArr.push_back(root->GetChild(i));
    RefreshBoss();
}

void RegionCtrl::RefreshBoss() {
    std::shared_ptr<const BossConfig> config;
    if (PVPState)
        config = ConfigData::Instance()->GetRandomPVPConfig();
    else
        config = ConfigData::Instance()->GetBossConfigByLevel(UserdataCtrl::Instance()->Level());
    if (!config) {
        Debug::LogError("the boss config is null" + std::to_string(UserdataCtrl::Instance()->Level()));
        return;
    }
    for (size_t i = 0; i < config->bossArr.size(); ++i) {
        int id = config->bossArr[i];
        // An entry of -1 leaves its spawn point empty without moving the later ones: the line-up
        // 7, -1, 9 puts units on points 0 and 2, named Boss0 and Boss2.
        if (id == -1) continue;
        if (i >= bossArr.size() || !bossArr[i]) {
            // More line-up entries than spawn points: the extra units have nowhere to stand.
            Debug::LogError("the boss point is null" + std::to_string(i));
            continue;
        }
        MonsterPtr unit =
            CreateMonster(bossArr[i]->position(), id, MonsterType::Boss, "Boss" + std::to_string(i));
        if (unit) bossMonsterList.push_back(unit);
    }
}

void RegionCtrl::RefreshScene() {
    int id = PVPState ? ConstValue::MatchSceneId : UserdataCtrl::Instance()->SceneId();
    // The backdrop is reloaded only when the id changes, but the unit properties are refreshed
    // either way, because a preparation brings new units even into the same scene.
    if (id != sceneId_) {
        sceneId_ = id;
        if (curScene_) curScene_->Dispose();
        curScene_ = std::make_unique<RegionScene>(id);
    }
    RefreshSceneProperty();
}

void RegionCtrl::RefreshSceneProperty() {
    for (auto& m : enemyMonsterList)
        if (m) m->RefreshProperty();
}

// -- backdrop
// ---------------------------------------------------------------------------------------------------

RegionScene::RegionScene(int id) : ID(id) {
    Transform* container = CommonCtrl::SceneContainerTrans();
    if (container) GameTools::ClearAllChild(container);
    auto config = ConfigData::Instance()->GetSceneConfigByID(id);
    if (!config) {
        Debug::LogError("the scene config is null" + std::to_string(id));
        return;
    }
    GameObject* obj = GameTools::ResourceLoad("Prefabs/Scenes/" + config->templatePath, container);
    // The load may yield null; the handles then stay empty and Dispose has nothing to destroy.
    sceneObj_ = obj;
    sceneTrans_ = obj ? obj->transform() : nullptr;
}

void RegionScene::Dispose() {
    // Read through the handle because there may be no object: the scene had no record, its load
    // failed, or Dispose ran before. Resetting the handles afterwards makes a second call
    // harmless.
    if (GameObject* go = sceneObj_.Get()) Object::Destroy(go);
    sceneObj_.Reset();
    sceneTrans_.Reset();
}
