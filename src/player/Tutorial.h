#pragma once
// The tutorial's steps and the one table of what moves it on. The step is saved as
// UserData::tutorialStep; UserdataCtrl::AdvanceTutorial applies an event to it.

#include <optional>

/// The steps, as saved. The game writes every step but FirstBattle, which a save may
/// still hold and which the first won battle leaves.
enum class TutorialStep : int {
    FirstDrag = 0,       ///< drag a unit onto another cell
    FirstPurchase = 1,   ///< buy a dragon
    FirstMerge = 2,      ///< merge two equal units
    FirstStart = 3,      ///< start the first battle
    FirstBattle = 4,     ///< read only
    WarriorPurchase = 5, ///< buy a warrior
    Done = 6,
};

/// What the player did that the tutorial may be waiting for.
enum class TutorialEvent {
    Drop,          ///< a resolved drag, whatever its outcome
    DragonBought,  ///< a dragon bought with gold
    WarriorBought, ///< a warrior bought with gold
    BattleStarted, ///< the start button began a battle
    BattleWon,     ///< the player's side won
};

struct Tutorial {
    /// The step the event leads to from `step`; none when the event does not move it.
    static std::optional<TutorialStep> Next(int step, TutorialEvent event);
    /// The nearest step the game itself writes: below the first the first, above the
    /// last the last, FirstBattle the start before it.
    static int Nearest(int step);
};
