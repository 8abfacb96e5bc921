#pragma once
// Wires the game into the engine: component types, the boot steps that reach the
// upper folders, and the start scene.

#include <string>
#include <vector>

/// Registers every component type of the game with the engine registry and installs
/// the boot steps. Call once per world, before loading the start scene.
void InstallGame();

/// Loads the start scene; false (with an error line) when it cannot be read.
bool LoadStartScene();
