#pragma once
// Synthesized sound effects and the looping battle music, written as 16-bit mono WAV.

#include <string>

namespace art {

/// Writes every clip under the folder; false when a file cannot be written.
bool WriteSounds(const std::string& audioDir);

} // namespace art
