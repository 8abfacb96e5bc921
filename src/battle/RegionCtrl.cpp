#include "battle/RegionCtrl.h"

#include "battle/GameCtrl.h"
#include "battle/Monster.h"
#include "core/MessageCtrl.h"
#include "engine/Debug.h"
#include "player/UserdataCtrl.h"
#include "services/ADManager.h"
#include "services/AudioCtrl.h"

void RegionCtrl::Init() {}

void RegionCtrl::Dispose() {}

void RegionCtrl::OnHandleGameState(GameState gameState) {
    switch (gameState) {
    case GameState::Ready: GameReady(); break;
    case GameState::Runing:
        MoveTarget(MonsterType::Enemy);
        MoveTarget(MonsterType::Boss);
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
    case GameState::Pause: break;
    }
}

void RegionCtrl::OnUpdated() { MoveLogic(); }
void RegionCtrl::MoveLogic() {
    MoveTarget(MonsterType::Enemy);
    MoveTarget(MonsterType::Boss);
}
void RegionCtrl::GameReady() {}
void RegionCtrl::GameStart() {}
void RegionCtrl::MoveTarget(MonsterType) {}
void RegionCtrl::GameOver() {}
void RegionCtrl::OpenCelebratePanel() {}
void RegionCtrl::ResetMonsterList(MonsterType) {}
void RegionCtrl::RegisterTipTimer() {}
void RegionCtrl::OnHandleShowTip() {}
void RegionCtrl::OnHandleEnterAttack(int) {}
void RegionCtrl::OnHandleAttack(int) {}
void RegionCtrl::RefreshBoold(int) {}
void RegionCtrl::OnHandleDropGoldValue(int, engine::Vector3) {}
void RegionCtrl::InitEnemyArr() {}
void RegionCtrl::AppendMonster(int, int) {}
void RegionCtrl::OnHandleEnterState(int, ItemEventType) {}
void RegionCtrl::OnHandleItemIndex(int) {}
void RegionCtrl::DropItem() {}
void RegionCtrl::RefreshEnemyMonsterList() {}
void RegionCtrl::RefreshMaxLV(int) {}
void RegionCtrl::InitBossArr() {}
void RegionCtrl::RefreshBoss() {}
void RegionCtrl::RefreshScene() {}
void RegionCtrl::RefreshSceneProperty() {}
void RegionCtrl::OnAwaken() {}
RegionCtrl::MonsterPtr RegionCtrl::CreateMonster(engine::Vector3, int, MonsterType, const std::string&) { return {}; }
void RegionCtrl::CelebrateStep() {}
RegionScene::RegionScene(int id) : ID(id) {}
void RegionScene::Dispose() {}
void RegionCtrl::ShowBanner(bool state) {
    // The facade lives on the start scene; without one (tools, tests) there is no banner.
    if (ADManager* ad = ADManager::Find()) ad->ShowBanner(state);
}

// -- units: registry, sides and target choice ------------------------------------------------

Monster* RegionCtrl::GetMonsterByInstanceId(int instanceId) const {
    auto it = monsterDic.find(instanceId);
    return it == monsterDic.end() ? nullptr : it->second.get();
}

RegionCtrl::Monsters& RegionCtrl::MonsterList(MonsterType side) {
    return side == MonsterType::Enemy ? enemyMonsterList : bossMonsterList;
}

void RegionCtrl::RefreshMonsterTarget(MonsterType side) {
    if (GameCtrl::Instance()->GameStating() == GameState::Over) return;
    auto& attackers = MonsterList(side);
    auto& targets = MonsterList(side == MonsterType::Enemy ? MonsterType::Boss : MonsterType::Enemy);
    size_t first = 0;
    while (first < targets.size() && !targets[first]->IsLiving()) ++first;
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
    engine::Debug::LogError(std::string("the is win") + (side == MonsterType::Enemy ? "Enemy" : "Boss"));
    winMonster = side;
    if (side == MonsterType::Boss) {
        AudioCtrl::Instance()->PlayAudio("fail");
    } else {
        AudioCtrl::Instance()->PlayAudio("victory");
        if (UserdataCtrl::Instance()->TutorialStep() == 4) UserdataCtrl::Instance()->UpdateTutorialStep(5);
    }
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Over);
}
