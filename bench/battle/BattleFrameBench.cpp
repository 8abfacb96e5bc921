// BM_BattleFrame: one battle frame of 15 player units (dragons and archers) against 15
// opponents in mid-battle, through the battle controller: the state machine's
// per-frame step (RegionCtrl::MoveTarget for both sides: walking, turning, queueing
// sphere casts, arrows in flight, retargeting), then the animators' attack hooks,
// whose messages reach RegionCtrl's hit handlers (blows, arrow launches, health
// totals, gold). Health is large so nobody dies; every 240 frames (outside the timing)
// the units go back to their start lines, so walking and fighting stay mixed.
//
// BM_WholeBattle: a whole battle headless on the simulated clock, from the preparation
// (board from the save, a 15-unit line-up, backdrop) through the start and every frame
// to the result screen's message; reports simulated frames per second of wall time and
// the process's peak resident memory.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <vector>

#include <sys/resource.h>
#include <unistd.h>

#include "battle/BloodImage.h"
#include "battle/GameCtrl.h"
#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "battle/RegionItem.h"
#include "config/BossConfig.h"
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
#include "player/UserdataCtrl.h"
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

    static void BuildScene() {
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

    /// The controller handles the attack moments and hits itself; the bench counts them
    /// and stands in for the main screen's floating numbers and health strip.
    void Listen() {
        RegionCtrl::Instance();
        MessageCtrl::AddListen("OnHandleEnterAttack", Delegate<int>([this](int) { ++arrowsLaunched; }));
        MessageCtrl::AddListen("OnHandleAttack", Delegate<int>([this](int) { ++hitsLanded; }));
        MessageCtrl::AddListen("OnHandleDropBloodValue", Delegate<int, Vector3>([](int, Vector3) {}));
        MessageCtrl::AddListen("OnHandleBloodRefresh", Delegate<int, int>([](int, int) {}));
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

    /// The state machine's per-frame step runs inside the engine frame (the frame
    /// dispatcher calls GameCtrl::OnUpdated, which calls RegionCtrl::MoveTarget for both
    /// sides), then the animators' hooks reach the controller's hit handlers.
    void Frame() { world->Step(); }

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
    state.counters["attackStarts/frame"] =
        benchmark::Counter(static_cast<double>(battle.arrowsLaunched) / (frame + 120));
    if (GameCtrl::Instance()->GameStating() != GameState::Runing) state.SkipWithError("the battle ended");
}
BENCHMARK(BM_BattleFrame)->ArgName("frameSyncedPhysics")->Arg(0)->Arg(1);

/// A start scene stand-in with the board, the spawn points and the backdrop container,
/// and a save whose board and level give a battle of 15 against 15.
struct WholeBattle {
    std::unique_ptr<World> world;
    long frames = 0;
    bool over = false;

    WholeBattle() {
        auto dir =
            std::filesystem::temp_directory_path() / ("dragons-bench-whole-" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        Application::SetPersistentDataPath(dir.string());
        world = std::make_unique<World>();
        world->SetFrameTime(1.0f / 60.0f);
        Debug::SetEcho(false);
        Screen::SetSize(1080, 2340);
        Battle::BuildScene();
        RegisterBattleComponents();
        auto* scene = Battle::Make("Scene");
        auto* boss = Battle::Make("Boss", scene->transform());
        auto* board = Battle::Make("MonsterPlatform", scene->transform());
        for (int i = 0; i < 15; ++i) {
            float x = -6.0f + 3.0f * static_cast<float>(i % 5);
            Battle::Make("Point", boss->transform())->transform()->SetPosition({x, 0, 6.0f + 3.0f * (i / 5)});
            auto* c = Battle::Make("Platform", board->transform());
            c->transform()->SetPosition({x, 0, -4.0f - 3.0f * (i / 5)});
            c->AddComponent<BoxCollider>()->size = {2.6f, 0.2f, 2.6f};
            c->AddComponent<MeshRenderer>();
            c->AddComponent<RegionItem>();
        }
        Battle::Make("Env", GameObject::Find("Game")->transform());
        ConfigData::Instance();
        for (int i = 0; i < 60 && !ConfigData::Instance()->GetMonsterConfigByID(1); ++i)
            world->Step();
        if (!ConfigData::Instance()->GetMonsterConfigByID(1)) std::abort();
        MessageCtrl::AddListen("OnHandleDropBloodValue", Delegate<int, Vector3>([](int, Vector3) {}));
        MessageCtrl::AddListen("OnHandleBloodRefresh", Delegate<int, int>([](int, int) {}));
        MessageCtrl::AddListen("OnHandleGameOver",
                               Delegate<MonsterType>([this](MonsterType) { over = true; }));
        // 15 opponents of mixed kinds against a full board of level-5 dragons and archers.
        auto line = std::make_shared<BossConfig>();
        line->levelId = 1;
        for (int i = 0; i < 15; ++i)
            line->bossArr.push_back(105 + i % 8);
        ConfigData::Instance()->bossDic.Set(1, line);
        auto* user = UserdataCtrl::Instance();
        user->UserData.level = 1;
        user->UserData.gameCount = 1; // no advert before the result
        user->UserData.monsterArr.assign(15, 0);
        for (int i = 0; i < 15; ++i)
            user->UserData.monsterArr[i] = i % 2 ? 55 : 5;
        user->WriteData();
    }
    ~WholeBattle() {
        PlayerPrefs::Close();
        world.reset();
    }

    /// Preparation, start and frames until the result screen is told the winner.
    void Run() {
        over = false;
        frames = 0;
        // Every run fights the same line-up: a won battle has raised the level.
        UserdataCtrl::Instance()->UserData.level = 1;
        GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
        GameCtrl::Instance()->OnHandleGameState(GameState::Start);
        while (!over && frames < 60 * 600) {
            world->Step();
            ++frames;
        }
    }
};

double PeakResidentMB() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

void BM_WholeBattle(benchmark::State& state) {
    WholeBattle battle;
    long frames = 0, battles = 0;
    for (auto _ : state) {
        battle.Run();
        if (!battle.over) {
            state.SkipWithError("no result within ten simulated minutes");
            break;
        }
        frames += battle.frames;
        ++battles;
    }
    state.counters["frames/battle"] = battles ? static_cast<double>(frames) / battles : 0;
    state.counters["simFrames/s"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate);
    state.counters["peakRSS_MB"] = PeakResidentMB();
    state.counters["playerWon"] = RegionCtrl::Instance()->winMonster == MonsterType::Enemy;
}
BENCHMARK(BM_WholeBattle)->Unit(benchmark::kMillisecond);

} // namespace
