#pragma once
// Game-wide constants.

#include <string>

#include "engine/Math.h"

struct ConstValue {
    /// Parking position of pooled objects that are not in use.
    static constexpr engine::Vector3 HideVec{5000, 5000, 5000};
    static constexpr engine::Vector2 HidePos{5000, 5000};
    static constexpr float MaxDistance = 5000;
    /// Melee reach as a squared distance.
    static constexpr float ReachValue = 18;
    /// Squared distance to HideVec below which an object counts as parked.
    static constexpr float MinValue = 2;
    /// Board cells, and the length of the saved board.
    static constexpr int InitCount = 15;
    /// Highest dragon id; ids 1..MonsterLV are dragons.
    static constexpr int MonsterLV = 50;
    /// Highest warrior id; ids above it are opponents.
    static constexpr int BossLV = 100;
    /// The unit id ranges by family, first level first: dragons fight in melee,
    /// warriors shoot arrows.
    static constexpr int FirstDragon = 1;
    static constexpr int LastDragon = MonsterLV;
    static constexpr int FirstWarrior = MonsterLV + 1;
    static constexpr int LastWarrior = BossLV;
    /// Scene ids with a meaning of their own: a match is always fought on the first
    /// scene (also a new player's); the other three give the player's units a bonus.
    static constexpr int MatchSceneId = 2;
    static constexpr int GoldSceneId = 3;   ///< gold per melee hit x2
    static constexpr int HealthSceneId = 4; ///< health x2
    static constexpr int DamageSceneId = 5; ///< damage per hit x2
    static constexpr int MaxLevelValue = 230;
    /// Highest value of each purchase level.
    static constexpr int MaxGoldValue = 60;
    static constexpr float OpenScaleTime = 0.3f;
    static constexpr float CloseScaleTime = 0.2f;
    /// Seconds the upgrade burst plays on a merged unit.
    static constexpr float effectLiveTime = 1.0f;
    static inline const std::string UILayer = "UI";

    /// The save cipher's key and initialisation vector: deployment settings
    /// ("StrKey", "StrIV" in the settings file) with fixed defaults.
    static std::string StrKey();
    static std::string StrIV();
};
