#include "battle/RegionCtrl.h"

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

void RegionCtrl::GameReady() {}
void RegionCtrl::GameStart() {}
void RegionCtrl::MoveTarget(MonsterType) {}
void RegionCtrl::GameOver() {}
void RegionCtrl::ShowBanner(bool) {}
