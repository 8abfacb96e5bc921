/*
 * Looks up the tutorial's progress in one transition table. Next scans the rows for the given step
 * and event, while Nearest maps a saved number onto a step the game writes; neither keeps state,
 * so storing the result is up to the caller.
 */
#include "player/Tutorial.h"

#include <algorithm>

namespace {
struct Transition {
    TutorialStep from;
    TutorialEvent event;
    TutorialStep to;
};

// No pair of step and event occurs twice, so row order does not matter. Done has no row, which
// makes Next return none there for every event.
constexpr Transition kTransitions[] = {
    {TutorialStep::FirstDrag, TutorialEvent::Drop, TutorialStep::FirstPurchase},
    {TutorialStep::FirstPurchase, TutorialEvent::DragonBought, TutorialStep::FirstMerge},
    {TutorialStep::FirstMerge, TutorialEvent::Drop, TutorialStep::FirstStart},
    {TutorialStep::FirstStart, TutorialEvent::BattleStarted, TutorialStep::WarriorPurchase},
    {TutorialStep::FirstBattle, TutorialEvent::BattleWon, TutorialStep::WarriorPurchase},
    {TutorialStep::WarriorPurchase, TutorialEvent::WarriorBought, TutorialStep::Done},
};
} // namespace

std::optional<TutorialStep> Tutorial::Next(int step, TutorialEvent event) {
    for (const Transition& t : kTransitions)
        if (static_cast<int>(t.from) == step && t.event == event) return t.to;
    return std::nullopt;
}

int Tutorial::Nearest(int step) {
    if (step < static_cast<int>(TutorialStep::FirstDrag)) return static_cast<int>(TutorialStep::FirstDrag);
    // Before the battle's start: the start button goes on from there.
    if (step == static_cast<int>(TutorialStep::FirstBattle))
        return static_cast<int>(TutorialStep::FirstStart);
    return std::min(step, static_cast<int>(TutorialStep::Done));
}
