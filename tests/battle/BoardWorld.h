#pragma once
// The battle board on a small stand-in of the start scene: fifteen cells under
// "Scene/MonsterPlatform" (collider, renderer, cell), fifteen spawn points under
// "Scene/Boss", the backdrop container "Game/Env", with the real tables and the
// player's save, in the Ready state. Sounds are read from the two effect channels.

#include <string>
#include <vector>

#include "battle/BattleWorld.h"
#include "battle/RegionItem.h"
#include "core/CommonCtrl.h"
#include "engine/AudioSource.h"
#include "engine/MeshRenderer.h"
#include "engine/Physics.h"
#include "player/UserdataCtrl.h"

class BoardWorld : public BattleWorld {
protected:
    void SetUp() override {
        BattleWorld::SetUp();
        engine::Debug::SetEcho(false);
        GameCtrl::Instance()->SetGameStating(GameState::Ready);
        auto* scene = Make("Scene");
        auto* boss = Make("Boss", scene->transform());
        auto* board = Make("MonsterPlatform", scene->transform());
        for (int i = 0; i < 15; ++i) {
            float x = -6.0f + 3.0f * static_cast<float>(i % 5);
            auto* p = Make("Point" + std::to_string(i), boss->transform());
            p->transform()->SetPosition({x, 0, 6.0f + 3.0f * static_cast<float>(i / 5)});
            auto* c = Make("Platform" + std::to_string(i), board->transform());
            c->transform()->SetPosition({x, 0, -4.0f - 3.0f * static_cast<float>(i / 5)});
            c->AddComponent<engine::BoxCollider>()->size = {2.6f, 0.2f, 2.6f};
            c->AddComponent<engine::MeshRenderer>();
            cells.push_back(c->AddComponent<RegionItem>());
        }
        Make("Env", engine::GameObject::Find("Game")->transform());
        rc = RegionCtrl::Instance();
        user = UserdataCtrl::Instance();
    }

    /// The saved board, then a fresh preparation.
    void Prepare(std::vector<int> board) {
        user->UserData.monsterArr = std::move(board);
        user->WriteData();
        GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    }

    /// A drag from one cell to another, as the cells report it.
    void Drag(int from, int to) {
        cells[from]->callBack(from, ItemEventType::Drag);
        RegionItem::SetDragState(true);
        cells[to]->callBack(to, ItemEventType::Enter);
        cells[from]->callBack(-1, ItemEventType::Drop);
        RegionItem::SetDragState(false);
    }

    std::vector<int> CellIds() const {
        std::vector<int> ids;
        for (auto* c : cells)
            ids.push_back(c->ItemID());
        return ids;
    }

    /// Forgets what the effect channels played so far.
    void ClearSounds() {
        for (auto* s : {CommonCtrl::ClipAudioSource(), CommonCtrl::BGAudioSource()}) {
            s->Stop();
            s->SetClip(nullptr);
        }
    }
    /// The effect played since ClearSounds (the first channel takes the first one).
    std::string Sound() const {
        auto* s = CommonCtrl::ClipAudioSource();
        return s->clip() ? s->clip()->name() : std::string();
    }

    /// Error lines without the panel manager's lines for screens this folder lacks.
    static std::vector<std::string> BoardErrors(const engine::LogCapture& capture) {
        std::vector<std::string> out;
        for (const auto& e : capture.Errors())
            if (e.rfind("the logicType is not the subClass", 0) != 0 &&
                e.rfind("sprite not found: Backdrops/", 0) != 0)
                out.push_back(e);
        return out;
    }

    std::vector<RegionItem*> cells;
    RegionCtrl* rc = nullptr;
    UserdataCtrl* user = nullptr;
};
