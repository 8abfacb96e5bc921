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
    // Back to None needs no value where none was made (the state machine's end).
    if (state == GameState::None) {
        if (PhaseValue* value = engine::FindWorldLocal<PhaseValue>()) value->state = state;
        return;
    }
    engine::WorldLocal<PhaseValue>().state = state;
}
