// One battle frame of 15 player units (dragons and archers) against 15 opponents in
// mid-battle: both sides' movement step (walking, turning, queueing sphere casts,
// arrows in flight), then the engine frame with the animators' attack hooks, whose
// messages land blows and launch arrows. Health is large so nobody dies; every 240
// frames (outside the timing) the units go back to their start lines, so walking and
// fighting stay mixed.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <unistd.h>

#include "battle/BloodImage.h"
#include "battle/GameCtrl.h"
#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "config/ConfigData.h"
#include "core/MessageCtrl.h"
#include "engine/Application.h"
#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/PlayerPrefs.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "services/AudioCtrl.h"

using namespace engine;

namespace {

struct Battle {
    std::unique_ptr<World> world;
    std::vector<Vector3> start;
    std::vector<Monster*> units;
    long hitsLanded = 0, arrowsLaunched = 0;

    Battle() {
        auto dir = std::filesystem::temp_directory_path() / ("dragons-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        Application::SetPersistentDataPath(dir.string());
        world = std::make_unique<World>();
        Debug::SetEcho(false);
        Screen::SetSize(1080, 2340);
        BuildScene();
        ConfigData::Instance();
        for (int i = 0; i < 60 && !ConfigData::Instance()->GetMonsterConfigByID(1); ++i)
            world->Step();
        if (!ConfigData::Instance()->GetMonsterConfigByID(1)) std::abort();
        Listen();
        Spawn();
        GameCtrl::Instance()->SetGameStating(GameState::Runing);
        RegionCtrl::Instance()->RefreshMonsterTarget(MonsterType::Enemy);
        RegionCtrl::Instance()->RefreshMonsterTarget(MonsterType::Boss);
    }
    ~Battle() {
        PlayerPrefs::Close();
        world.reset();
    }

    static GameObject* Make(const char* name, Transform* parent = nullptr) {
        auto* go = GameObject::Create(name);
        if (parent) go->transform()->SetParent(parent, false);
        return go;
    }

    void BuildScene() {
        Make("Container");
        auto* game = Make("Game");
        auto* ui = Make("UICamera", Make("UIRoot", game->transform())->transform());
        ui->transform()->SetLocalPosition({0, 0, -1000});
        auto* uiCam = ui->AddComponent<Camera>();
        uiCam->orthographic = true;
        uiCam->orthographicSize = 1170;
        auto* sc = Make("SceneCamera", Make("Camera", game->transform())->transform());
        sc->transform()->SetLocalPosition({0, 22, -26});
        sc->transform()->SetLocalEulerAngles({40, 0, 0});
        sc->AddComponent<Camera>();
        auto* audio = Make("AudioSource");
        for (const char* n : {"BG", "Clip", "BGM"})
            Make(n, audio->transform())->AddComponent<AudioSource>();
        BloodImage::SetParentTrans(GameObject::CreateUI("BloodRoot")->transform());
    }

    /// What the battle controller does with the attack moments and hits.
    void Listen() {
        auto* rc = RegionCtrl::Instance();
        MessageCtrl::AddListen("OnHandleEnterAttack", Delegate<int>([this, rc](int id) {
                                   Monster* m = rc->GetMonsterByInstanceId(id);
                                   if (!m) return;
                                   if (m->AttackType == 1) {
                                       AudioCtrl::Instance()->PlayAudio("dragon");
                                   } else {
                                       AudioCtrl::Instance()->PlayAudio("shot");
                                       m->Arrow();
                                       ++arrowsLaunched;
                                   }
                               }));
        MessageCtrl::AddListen("OnHandleAttack", Delegate<int>([this, rc](int id) {
                                   Monster* m = rc->GetMonsterByInstanceId(id);
                                   if (!m || m->AttackType == 2) return;
                                   m->ReduceBlood();
                                   ++hitsLanded;
                               }));
        MessageCtrl::AddListen("OnHandleDropGoldValue", Delegate<int, Vector3>([](int, Vector3) {}));
        MessageCtrl::AddListen("OnHandleDropBloodValue", Delegate<int, Vector3>([](int, Vector3) {}));
        MessageCtrl::AddListen("RefreshBoold", Delegate<int>([](int) {}));
    }

    void Spawn() {
        auto* rc = RegionCtrl::Instance();
        auto add = [&](int id, const char* pool, int attackType, MonsterType side, Vector3 pos) {
            auto c = std::make_shared<MonsterConfig>();
            c->id = id;
            c->poolType = pool;
            c->attackType = attackType;
            c->bloodValue = 1000000000;
            c->reduceValue = 1;
            c->dropGold = 1;
            c->nextLevelId = -1;
            c->scale = 1;
            ConfigData::Instance()->monsterDic.Set(id, c);
            auto m = std::make_shared<Monster>(
                pos, id, side, Delegate<MonsterType>::Bind(rc, &RegionCtrl::RefreshMonsterTarget));
            rc->MonsterList(side).push_back(m);
            rc->monsterDic[m->InstanceID()] = m;
            units.push_back(m.get());
            start.push_back(pos);
        };
        const char* melee[] = {"Player1", "Player2", "Player3", "Player4",
                               "Player5", "Player6", "Player7", "Player8"};
        const char* ranged[] = {"Player13", "Player14", "Player15", "Player16",
                                "Player17", "Player18", "Player19"};
        for (int i = 0; i < 15; ++i) {
            Vector3 pos{-6.0f + 3.0f * static_cast<float>(i % 5), 0,
                        -4.0f - 3.0f * static_cast<float>(i / 5)};
            bool isMelee = i < 8;
            add(9001 + i, isMelee ? melee[i] : ranged[i - 8], isMelee ? 1 : 2, MonsterType::Enemy, pos);
        }
        for (int i = 0; i < 15; ++i) {
            Vector3 pos{-6.0f + 3.0f * static_cast<float>(i % 5), 0, 6.0f + 3.0f * static_cast<float>(i / 5)};
            char pool[16];
            std::snprintf(pool, sizeof pool, "Enemy%d", i + 1); // odd pools melee, even ranged
            add(9101 + i, pool, (i + 1) % 2 == 1 ? 1 : 2, MonsterType::Boss, pos);
        }
    }

    /// The per-frame movement step of one side, as the battle controller runs it.
    static void MoveTarget(MonsterType side) {
        auto& list = RegionCtrl::Instance()->MonsterList(side);
        size_t n = list.size();
        float dt = Time::deltaTime();
        for (size_t i = 0; i < n; ++i) {
            Monster* m = list[i].get();
            if (!m->IsLiving()) continue;
            if (m->AttackType == 2)
                m->ArrowToTarget();
            else if (!m->IsReachTarget())
                m->MoveToTarget(dt * 4.0f);
            if (!m->IsRotateTarget()) m->RotateToTarget(dt * 50.0f);
        }
    }

    void Frame() {
        MoveTarget(MonsterType::Enemy);
        MoveTarget(MonsterType::Boss);
        world->Step();
    }

    void Reset() {
        for (size_t i = 0; i < units.size(); ++i) {
            units[i]->SetPos(start[i]);
            units[i]->ReachState = false;
        }
    }
};

void BM_BattleFrame(benchmark::State& state) {
    Battle battle;
    // Argument 1: queries see the poses synced at the first query of each frame.
    engine::Physics::SetAutoSyncTransforms(state.range(0) == 0);
    for (int i = 0; i < 120; ++i)
        battle.Frame(); // into the fight
    state.counters["colliders"] = static_cast<double>(
        engine::Physics::SphereCastAll({0, 0, 0}, 1000, {0, 0, 1}, 1, engine::Physics::AllLayers).size());
    int frame = 0;
    for (auto _ : state) {
        battle.Frame();
        if (++frame % 240 == 0) {
            state.PauseTiming();
            battle.Reset();
            state.ResumeTiming();
        }
    }
    state.counters["hits/frame"] = benchmark::Counter(static_cast<double>(battle.hitsLanded) / (frame + 120));
    state.counters["arrows/frame"] =
        benchmark::Counter(static_cast<double>(battle.arrowsLaunched) / (frame + 120));
}
BENCHMARK(BM_BattleFrame)->ArgName("frameSyncedPhysics")->Arg(0)->Arg(1);

} // namespace
