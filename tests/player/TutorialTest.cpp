// The tutorial's table of steps and what a save's step comes back to.
#include <gtest/gtest.h>

#include <optional>
#include <utility>

#include "player/Tutorial.h"

TEST(TutorialTest, MovesOnOnlyOnTheEventItWaitsFor) {
    using S = TutorialStep;
    using E = TutorialEvent;
    struct Case {
        S from;
        E event;
        std::optional<S> to;
    };
    const Case cases[] = {
        {S::FirstDrag, E::Drop, S::FirstPurchase},
        {S::FirstPurchase, E::DragonBought, S::FirstMerge},
        {S::FirstMerge, E::Drop, S::FirstStart},
        {S::FirstStart, E::BattleStarted, S::WarriorPurchase},
        {S::FirstBattle, E::BattleWon, S::WarriorPurchase},
        {S::WarriorPurchase, E::WarriorBought, S::Done},
        {S::FirstPurchase, E::Drop, std::nullopt},
        {S::FirstStart, E::Drop, std::nullopt},
        {S::FirstStart, E::BattleWon, std::nullopt},
        {S::FirstPurchase, E::WarriorBought, std::nullopt},
        {S::Done, E::Drop, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Tutorial::Next(static_cast<int>(c.from), c.event), c.to)
            << static_cast<int>(c.from) << " on event " << static_cast<int>(c.event);
    // What a save may hold comes back to a step the game writes.
    for (auto [saved, step] : {std::pair{-3, 0}, {0, 0}, {3, 3}, {4, 3}, {5, 5}, {6, 6}, {99, 6}})
        EXPECT_EQ(Tutorial::Nearest(saved), step) << saved;
}
