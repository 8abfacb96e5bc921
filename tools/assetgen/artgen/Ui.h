#pragma once
// The UI skin and effects (atlas "Game") and the switches and stars (atlas "Setting").

#include <string>

namespace art {

/// Writes Game and Setting under the atlas folder; false when a file cannot be written.
bool WriteUi(const std::string& atlasDir);

} // namespace art
