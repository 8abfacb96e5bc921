#pragma once
// The driver's replay commands: "record" (write the session so far to a file and go
// on appending), "stop" (close it) and "keep" (write the session so far, as after a
// crash). They answer "ok":false when the session keeps no replay.

#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace driver {

/// The reply of a replay command, or none when cmd names another command.
std::optional<nlohmann::ordered_json> RunReplayCommand(const std::string& cmd,
                                                       const nlohmann::ordered_json& command);

} // namespace driver
