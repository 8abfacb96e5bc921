#pragma once
// Units on a small battlefield: the service world with the real tables, templates and
// pools, the HUD for health bars, a battle controller in the Runing state, and a
// watcher of the messages units broadcast.

#include <memory>
#include <string>
#include <vector>

#include "battle/BloodImage.h"
#include "battle/GameCtrl.h"
#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "config/MonsterConfig.h"
#include "core/MessageCtrl.h"
#include "services/ServiceWorld.h"

class BattleWorld : public ServiceWorld {
protected:
    struct Drop {
        int value;
        engine::Vector3 pos;
    };

    void SetUp() override {
        ServiceWorld::SetUp();
        LoadTables();
        BloodImage::SetParentTrans(hud->transform());
        GameCtrl::Instance()->SetGameStating(GameState::Runing);
        watched += MessageCtrl::AddListen("OnHandleDropGoldValue",
                                          Delegate<int, engine::Vector3>([this](int g, engine::Vector3 p) {
                                              gold.push_back({g, p});
                                          }));
        watched += MessageCtrl::AddListen("OnHandleDropBloodValue",
                                          Delegate<int, engine::Vector3>([this](int v, engine::Vector3 p) {
                                              damage.push_back({v, p});
                                          }));
        watched +=
            MessageCtrl::AddListen("RefreshBoold", Delegate<int>([this](int s) { refreshes.push_back(s); }));
        watched += MessageCtrl::AddListen("OnHandleEnterAttack",
                                          Delegate<int>([this](int id) { starts.push_back(id); }));
        watched +=
            MessageCtrl::AddListen("OnHandleAttack", Delegate<int>([this](int id) { hits.push_back(id); }));
        // The main screen's health strip listens to this in the game.
        watched +=
            MessageCtrl::AddListen("OnHandleBloodRefresh", Delegate<int, int>([this](int boss, int user) {
                                       bloodTotals.push_back({boss, user});
                                   }));
    }

    /// A unit registered with the controller on its side, retargeting through it.
    std::shared_ptr<Monster> Spawn(int id, MonsterType side, engine::Vector3 pos) {
        auto* rc = RegionCtrl::Instance();
        auto m = std::make_shared<Monster>(
            pos, id, side, Delegate<MonsterType>::Bind(rc, &RegionCtrl::RefreshMonsterTarget));
        rc->MonsterList(side).push_back(m);
        rc->monsterDic[m->InstanceID()] = m;
        return m;
    }

    /// A table record of the test's own, on an existing pool.
    static void AddConfig(int id, const char* pool, int attackType, int blood, int damage, int dropGold) {
        auto c = std::make_shared<MonsterConfig>();
        c->id = id;
        c->poolType = pool;
        c->attackType = attackType;
        c->bloodValue = blood;
        c->reduceValue = damage;
        c->dropGold = dropGold;
        c->nextLevelId = -1;
        c->scale = 1;
        ConfigData::Instance()->monsterDic.Set(id, c);
    }

    std::vector<Drop> gold, damage;
    std::vector<int> refreshes, starts, hits;
    std::vector<std::pair<int, int>> bloodTotals;
    engine::Subscriptions watched; // the recorders above, ended with the fixture
};
