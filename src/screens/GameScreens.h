#pragma once
// The game loop's screens: loading, main game, result, tip toast and match banner.

/// Registers their logic and view classes with the panel factory by name.
void RegisterGameScreens();
