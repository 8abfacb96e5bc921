#pragma once
// Runs a driver session for the program: either over standard input and output
// (the session steps the world itself, so the simulated clock advances only when a
// command steps it), or over a loopback port beside the program's own frame loop
// (commands apply between frames).

#include <memory>
#include <optional>
#include <string>

#include "driver/Driver.h"

namespace engine {
class World;
}

namespace driver {

class PortServer;

struct DriveOptions {
    /// Commands on standard input, replies on standard output.
    bool pipe = false;
    /// Listen on 127.0.0.1 at this port (0: a free one, reported in the log).
    std::optional<int> port;
    /// The port session's token; without one a fresh token is written to
    /// DATA_DIR/drive.token.
    std::optional<std::string> token;
    /// A descriptor that turns readable when the program is asked to stop: the pipe
    /// session, waiting for input, ends there as at the end of its input.
    int stopFd = -1;
};

class DriveHost {
public:
    DriveHost();
    ~DriveHost();

    /// Opens the session's transport; false with a reason.
    bool Open(const DriveOptions& options, std::string& error);
    /// The pipe session: answers commands until "quit" or the end of input.
    void RunPipe(engine::World& world);
    /// The port session's share of the frame loop; call before every frame.
    void BetweenFrames();
    /// Ends the session: replies handed over, the save written, the token file gone.
    void Close();

    /// The port listened on (0 without one).
    int port() const;

private:
    void Send(const nlohmann::ordered_json& reply);
    /// The stop descriptor turned readable.
    bool StopAsked() const;

    Driver driver_;
    std::unique_ptr<PortServer> server_;
    std::string tokenFile_;
    int stopFd_ = -1;
    bool active_ = false; // a session was opened
    bool framesRan_ = false;
    bool closed_ = false;
};

} // namespace driver
