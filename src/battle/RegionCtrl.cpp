#include "battle/RegionCtrl.h"

#include <algorithm>

#include "battle/GameCtrl.h"
#include "battle/Monster.h"
#include "config/ConfigData.h"
#include "core/CommonCtrl.h"
#include "core/ConstValue.h"
#include "core/GameTools.h"
#include "core/MessageCtrl.h"
#include "core/Timer.h"
#include "engine/Debug.h"
#include "engine/Time.h"
#include "engine/Transform.h"
#include "player/UserdataCtrl.h"
#include "services/ADManager.h"
#include "services/AudioCtrl.h"
#include "ui/UIPanelCtrl.h"

using namespace engine;

namespace {
const char* SideName(MonsterType side) {
    return side == MonsterType::Enemy ? "Enemy" : "Boss";
}
} // namespace

// -- lifecycle ----------------------------------------------------------------------------------

RegionCtrl::~RegionCtrl() {
    // A pending timer must not call into a freed controller; dropping its callbacks
    // needs no clock, which may already be gone at exit.
    for (auto* t : {&celebrateTimer_, &tipTimer_, &monsterPanelTimer_})
        if (*t) (*t)->Dispose();
}

void RegionCtrl::Init() {
    OnAwaken();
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
    monsterDic.clear();
    InitEnemyArr();
    InitBossArr();
    RefreshScene();
    RegisterTipTimer();
    if (pendingMonster_ >= 0) ShowNewMonsterLater(pendingMonster_);
}

void RegionCtrl::GameStart() {
    if (tipTimer_) {
        tipTimer_->Cancel();
        tipTimer_.reset();
    }
    RefreshBoold(-1);
    RefreshMonsterTarget(MonsterType::Enemy);
    RefreshMonsterTarget(MonsterType::Boss);
    OnHandleItemIndex(-1);
    // A side without units has already lost inside the refreshes above; switching to
    // Runing now would leave a decided battle running (or, with both sides empty, with
    // nothing left to end it).
    if (GameCtrl::Instance()->GameStating() == GameState::Over) return;
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Runing);
}

void RegionCtrl::MoveTarget(MonsterType side) {
    Monsters& list = MonsterList(side);
    const size_t count = list.size();
    const float dt = Time::deltaTime();
    for (size_t i = 0; i < count && i < list.size(); ++i) {
        // Held for the step: a callback run by the unit may rebuild the lists.
        MonsterPtr m = list[i];
        if (!m || !m->IsLiving()) continue;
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
    if (GameCtrl::Instance()->GameStating() == GameState::Over) return;
    Monsters& attackers = MonsterList(side);
    Monsters& targets = MonsterList(side == MonsterType::Enemy ? MonsterType::Boss : MonsterType::Enemy);
    size_t first = 0;
    while (first < targets.size() && !targets[first]->IsLiving())
        ++first;
    if (first < targets.size()) {
        for (size_t t = first; t < targets.size(); ++t) {
            Monster* target = targets[t].get();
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
                float d = *attacker - *target;
                if (!attacker->TargetMonster || d < attacker->DisValue) {
                    attacker->TargetMonster = target;
                    attacker->DisValue = d;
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
    winMonster = side;
    if (side == MonsterType::Boss) {
        AudioCtrl::Instance()->PlayAudio("fail");
    } else {
        AudioCtrl::Instance()->PlayAudio("victory");
        if (UserdataCtrl::Instance()->TutorialStep() == 4) UserdataCtrl::Instance()->UpdateTutorialStep(5);
    }
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Over);
}

void RegionCtrl::GameOver() {
    if (celebrateTimer_) celebrateTimer_->Cancel();
    celebrateTimer_ = Timer::Register(2.0f, CallBack::Bind(this, &RegionCtrl::CelebrateStep));
}

void RegionCtrl::CelebrateStep() {
    int g = UserdataCtrl::Instance()->GameCount();
    if (g != 0 && g % 3 != 0) {
        OpenCelebratePanel();
    } else if (ADManager* ad = ADManager::Find()) {
        ad->ShowInterstitial(CallBack::Bind(this, &RegionCtrl::OpenCelebratePanel));
    } else {
        // No advertising facade in the scene: nothing to wait for.
        OpenCelebratePanel();
    }
    if (celebrateTimer_) {
        celebrateTimer_->Cancel();
        celebrateTimer_.reset();
    }
}

void RegionCtrl::OpenCelebratePanel() {
    UIPanelCtrl::Instance()->OpenPanel(PanelType::CelebratePanel);
    MessageCtrl::BroadMessage("OnHandleGameOver", winMonster);
    ResetMonsterList(MonsterType::Enemy);
    ResetMonsterList(MonsterType::Boss);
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
            for (auto& d : dying)
                if (m->TargetMonster == d.get()) m->TargetMonster = nullptr;
        }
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
    if (m->AttackType == 2) return;
    m->ReduceBlood();
    RefreshBoold(0);
}

void RegionCtrl::RefreshBoold(int state) {
    int boss = 0, user = 0;
    for (const auto& m : bossMonsterList)
        boss += m->BloodVaue;
    for (const auto& m : enemyMonsterList)
        user += m->BloodVaue;
    if (state == 0) {
        MessageCtrl::BroadMessage("OnHandleBloodRefresh", boss, user);
        return;
    }
    bossBlood_ = boss;
    userBlood_ = user;
}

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
    std::vector<int> arr = UserdataCtrl::Instance()->MonsterArr();
    const int cells = root->childCount();
    // A short saved board leaves the missing cells empty.
    if (static_cast<int>(arr.size()) < cells) arr.resize(cells, -1);
    platfromArr.assign(cells, nullptr);
    for (int i = 0; i < cells; ++i) {
        RegionItem* item = root->GetChild(i)->gameObject()->GetComponent<RegionItem>();
        platfromArr[i] = item;
        if (!item) {
            Debug::LogError("the region item is null" + std::to_string(i));
            continue;
        }
        MonsterPtr unit;
        if (arr[i] != -1) {
            unit = CreateMonster(Vector3::zero(), arr[i], MonsterType::Enemy, "enemy" + std::to_string(i));
            if (unit) enemyMonsterList.push_back(unit);
        }
        // The cell forgets the unit of the previous battle, destroyed by now.
        item->SetItemMonster(nullptr);
        item->InitCallBack(i, RegionItem::ItemCallBack::Bind(this, &RegionCtrl::OnHandleEnterState), unit);
    }
    if (MessageCtrl::IsExist("OnHandleBoardRefresh")) MessageCtrl::BroadMessage("OnHandleBoardRefresh");
}

void RegionCtrl::AppendMonster(int count, int id) {
    std::vector<int> arr = UserdataCtrl::Instance()->MonsterArr();
    const int cells = static_cast<int>(platfromArr.size());
    if (static_cast<int>(arr.size()) < cells) arr.resize(cells, -1);
    int placed = 0;
    for (int i = 0; i < cells && placed < count; ++i) {
        if (arr[i] != -1 || !platfromArr[i]) continue;
        MonsterPtr unit = CreateMonster(Vector3::zero(), id, MonsterType::Enemy, "enemy" + std::to_string(i));
        if (!unit) break; // the same id fails the same way on every cell
        arr[i] = id;
        enemyMonsterList.push_back(unit);
        platfromArr[i]->AppendMonster(unit);
        ++placed;
    }
    RefreshEnemyMonsterList();
}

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
        if (dragIndex < cells && CanRecycle(dragIndex))
            MessageCtrl::BroadMessage("OnHandleRecycleMonster", dragIndex);
        return;
    }
    if (dropIndex == -1 || dragIndex == -1 || dropIndex == dragIndex) return;
    if (dropIndex >= cells || dragIndex >= cells || !platfromArr[dropIndex] || !platfromArr[dragIndex])
        return;
    platfromArr[dropIndex]->OnHandleDropItem(platfromArr[dragIndex]);
    RefreshEnemyMonsterList();
    auto* user = UserdataCtrl::Instance();
    if (user->TutorialStep() == 0) {
        user->UpdateTutorialStep(1);
        MessageCtrl::BroadMessage("RefreshTutorialStep");
    } else if (user->TutorialStep() == 2) {
        user->UpdateTutorialStep(3);
        MessageCtrl::BroadMessage("OnHandleHandDone");
    }
}

bool RegionCtrl::IsBoardStuck() const {
    std::map<int, int> counts;
    int cells = 0;
    for (RegionItem* item : platfromArr) {
        if (!item) continue;
        ++cells;
        const MonsterPtr& m = item->ItemMonster();
        if (!m) return false;
        if (m->NextLevelID != -1 && ++counts[m->MonsterID] > 1) return false;
    }
    return cells > 0;
}

bool RegionCtrl::CanRecycle(int index) const {
    if (GameCtrl::Instance()->GameStating() != GameState::Ready) return false;
    if (index < 0 || index >= static_cast<int>(platfromArr.size()) || !platfromArr[index]) return false;
    return platfromArr[index]->ItemMonster() && IsBoardStuck();
}

bool RegionCtrl::RecycleMonster(int index) {
    if (!CanRecycle(index)) return false;
    RegionItem* item = platfromArr[index];
    MonsterPtr unit = item->ItemMonster();
    item->SetItemMonster(nullptr);
    unit->Destroy();
    RefreshEnemyMonsterList();
    return true;
}

void RegionCtrl::RefreshEnemyMonsterList() {
    enemyMonsterList.clear();
    std::vector<int> arr(platfromArr.size(), -1);
    for (size_t i = 0; i < platfromArr.size(); ++i) {
        RegionItem* item = platfromArr[i];
        if (!item) continue;
        const MonsterPtr& m = item->ItemMonster();
        if (!m) continue;
        arr[i] = m->MonsterID;
        enemyMonsterList.push_back(m);
        if (int id = m->InstanceID(); id != 0 && !monsterDic.count(id)) monsterDic[id] = m;
        RefreshMaxLV(m->MonsterID);
    }
    // Entries beyond the cells (a longer save) are kept as they were.
    const std::vector<int>& saved = UserdataCtrl::Instance()->MonsterArr();
    for (size_t i = arr.size(); i < saved.size(); ++i)
        arr.push_back(saved[i]);
    UserdataCtrl::Instance()->UpdateMonsterArr(std::move(arr));
    // The main screen shows its recycle target only while the board is stuck.
    if (MessageCtrl::IsExist("OnHandleBoardRefresh")) MessageCtrl::BroadMessage("OnHandleBoardRefresh");
}

void RegionCtrl::RefreshMaxLV(int id) {
    if (id >= 1 && id <= ConstValue::MonsterLV)
        dragonLv_ = std::max(dragonLv_, id);
    else if (id > ConstValue::MonsterLV && id <= ConstValue::BossLV)
        warriorLv_ = std::max(warriorLv_, id);
}

void RegionCtrl::ShowNewMonsterLater(int monsterId) {
    if (monsterPanelTimer_) monsterPanelTimer_->Cancel();
    pendingMonster_ = -1;
    monsterPanelTimer_ = Timer::Register(0.5f, CallBack([this, monsterId] {
                                             // A battle started in the meantime: the panel would stand over
                                             // it, so the announcement waits for the board to be back.
                                             if (GameCtrl::Instance()->GameStating() != GameState::Ready) {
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
        if (id == -1) continue;
        if (i >= bossArr.size()) {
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
    int id = PVPState ? 2 : UserdataCtrl::Instance()->SceneId();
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
    sceneObj_ = obj;
    sceneTrans_ = obj ? obj->transform() : nullptr;
}

void RegionScene::Dispose() {
    if (GameObject* go = sceneObj_.Get()) Object::Destroy(go);
    sceneObj_.Reset();
    sceneTrans_.Reset();
}
