#include "battle/GamePhase.h"

#include "engine/World.h"

namespace {
struct PhaseValue {
    GameState state = GameState::None;
};
} // namespace

GameState GamePhase::Current() {
    return engine::WorldLocal<PhaseValue>().state;
}

void GamePhase::Set(GameState state) {
    engine::WorldLocal<PhaseValue>().state = state;
}
