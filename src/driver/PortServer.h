#pragma once
// The loopback transport of the driver: listens on 127.0.0.1 only and serves one
// client at a time, never blocking the frame loop. A client's first line must be
// {"token":"..."} with the session's token; anything else (or silence for
// kTokenSeconds) closes the connection. A second client while one is served is
// closed at once.
//
// What a client may make the game hold is bounded: before it signs in, one short
// line; after, kMaxBuffered bytes of waiting command lines (then its input waits in
// the socket) and kMaxPending bytes of unread replies (then it is dropped). A frame
// reads at most kMaxReadPerPoll bytes, so a flood cannot stall the frame loop.

#include <optional>
#include <string>
#include <string_view>

#include "driver/LineBuffer.h"

namespace driver {

class PortServer {
public:
    /// Seconds a new client has to present its token.
    static constexpr double kTokenSeconds = 10;
    /// Unsent reply bytes above which a client that does not read is dropped.
    static constexpr size_t kMaxPending = 16u << 20;
    /// Longest first line (the token's), in bytes.
    static constexpr size_t kMaxTokenLine = 1024;
    /// Bytes of command lines kept waiting; beyond that the client's input stays in the
    /// socket until the game catches up.
    static constexpr size_t kMaxBuffered = 2u << 20;
    /// Bytes read from the client in one Poll.
    static constexpr size_t kMaxReadPerPoll = 4u << 20;

    PortServer() = default;
    ~PortServer();
    PortServer(const PortServer&) = delete;
    PortServer& operator=(const PortServer&) = delete;

    /// Binds 127.0.0.1:port (0 picks a free port); false with a reason.
    bool Listen(int port, std::string token, std::string& error);
    /// The port listened on.
    int port() const { return port_; }

    /// Accepts, reads and writes what is ready, without waiting.
    void Poll();
    /// The next command line of the signed-in client.
    std::optional<LineBuffer::Line> NextCommand();
    /// Queues one reply line for the signed-in client (dropped without one).
    void Send(const std::string& line);
    /// Tries for a short while to hand the queued replies over (before shutdown).
    void Flush();
    bool HasClient() const { return client_ >= 0 && signedIn_; }
    /// Bytes held for the client: its first line so far, its waiting command lines and
    /// its unsent replies.
    size_t held() const { return hello_.size() + in_.buffered() + out_.size(); }

private:
    void Drop(const char* why);
    void ReadClient();
    /// Takes bytes the client sent; false when they cost it the connection.
    bool Take(std::string_view bytes);
    void WriteClient();

    int listen_ = -1;
    int port_ = 0;
    std::string token_;
    int client_ = -1;
    bool signedIn_ = false;
    double tokenDeadline_ = 0; // wall seconds
    std::string hello_;        // the first line so far, before sign-in
    LineBuffer in_{0};         // command lines after sign-in
    std::string out_;
};

} // namespace driver
