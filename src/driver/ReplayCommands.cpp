/*
 * Translates the driver's replay commands into calls on the session recorder and turns the
 * outcome, or its error text, into a JSON reply.
 */
#include "driver/ReplayCommands.h"

#include "driver/Driver.h"
#include "engine/Time.h"
#include "replay/SessionRecorder.h"

using json = nlohmann::ordered_json;

namespace driver {

namespace {

// The pointer goes into command itself, so it is valid only while command lives unchanged. A
// missing, non-string or empty name gives null.
const std::string* FileOf(const json& command) {
    if (!command.contains("file") || !command["file"].is_string() ||
        command["file"].get<std::string>().empty())
        return nullptr;
    return command["file"].get_ptr<const std::string*>();
}

} // namespace

std::optional<json> RunReplayCommand(const std::string& cmd, const json& command) {
    // Checked before the recorder, so another command gets no reply from here even in a session
    // without a replay.
    if (cmd != "record" && cmd != "stop" && cmd != "keep") return std::nullopt;
    replay::SessionRecorder* recorder = replay::SessionRecorder::Find();
    if (!recorder) return ErrorReply("this session keeps no replay");
    std::string error;
    if (cmd == "stop") {
        if (!recorder->recordingFile()) return ErrorReply("no recording is running");
        return json{{"ok", true}, {"frame", recorder->StopFile()}};
    }
    const std::string* file = FileOf(command);
    if (!file) return ErrorReply("\"" + cmd + "\" needs a \"file\"");
    const bool ok = cmd == "record" ? recorder->StartFile(*file, error) : recorder->Keep(*file, error);
    if (!ok) return ErrorReply(error);
    return json{{"ok", true}, {"file", *file}, {"frame", engine::Time::frameCount()}};
}

} // namespace driver
