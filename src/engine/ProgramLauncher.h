#pragma once
// Starts the helper programs the engine hands work to (the desktop's web page opener),
// straight from an argument list, never through a shell. In the browser the only such
// program is the opener itself: the page opens the address in a new tab instead.

#include <string>
#include <vector>

namespace engine {

/// Starts argv (argv[0] looked up on the search path) without waiting for it; its
/// process id joins children. False when it could not be started.
bool StartProgram(const std::vector<std::string>& argv, std::vector<int>& children);
/// Collects the children that have finished, so none lingers; never waits.
void ReapPrograms(std::vector<int>& children);

} // namespace engine
