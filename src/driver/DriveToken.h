#pragma once
// The secret a port client must present first: made from the system's random source,
// stored for the owner only, compared in constant time.

#include <optional>
#include <string>
#include <string_view>

namespace driver {

/// 32 random bytes from the system, as 64 hex digits; none (with a reason) on failure.
std::optional<std::string> NewToken(std::string& error);
/// Writes the token to the file with mode 0600 (replacing any earlier file there).
bool WriteTokenFile(const std::string& path, const std::string& token, std::string& error);
/// Equality whose time does not depend on where the texts differ.
bool TokensEqual(std::string_view expected, std::string_view given);

} // namespace driver
