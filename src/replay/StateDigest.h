#pragma once
// A short fingerprint of the game as a player would judge it: the board, gold, level,
// game state and the health of each side. A recording writes one every 60 frames; a
// replay compares its own at the same frames. Reads create no manager: one that does not
// exist yet reads as absent.

#include <string>

#include "replay/ReplayFile.h"

namespace replay {

/// The current world's digest: "board" (unit id per cell, -1 empty), "gold", "level",
/// "state", "ownHp" and "enemyHp" (the health totals of the living units of each side).
Json Digest();

/// What differs between a digest and the recorded one, as "gold is 130, recorded 120"
/// (every differing member, comma separated); empty when they agree.
std::string Difference(const Json& now, const Json& recorded);

} // namespace replay
