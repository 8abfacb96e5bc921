/*
 * Serves one local client over a non-blocking TCP socket, driven by repeated Poll() calls once
 * Listen() has succeeded. A poll accepts, reads, checks the sign-in deadline and writes, in that
 * order. Received bytes go through Take(), which gathers them in hello_ until the token line is
 * complete and then feeds in_, where NextCommand() finds its lines; Send() queues replies in out_.
 * Reading and writing can both end in Drop(), so client_ must be looked at again after either.
 */
#include "driver/PortServer.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>

#include <nlohmann/json.hpp>

#include "driver/DriveToken.h"
#include "driver/Driver.h"
#include "engine/Debug.h"

namespace driver {

namespace {

// Steady rather than calendar time, so deadlines do not move when the system clock is set.
double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

PortServer::~PortServer() {
    if (client_ >= 0) ::close(client_);
    if (listen_ >= 0) ::close(listen_);
}

bool PortServer::Listen(int port, std::string token, std::string& error) {
    token_ = std::move(token);
    listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (listen_ < 0) {
        error = std::string("cannot open a socket: ") + std::strerror(errno);
        return false;
    }
    int yes = 1;
    ::setsockopt(listen_, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(listen_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(listen_, 4) != 0) {
        error = "cannot listen on 127.0.0.1:" + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    // Port 0 lets the system choose, so the real number is read back from the socket.
    socklen_t len = sizeof addr;
    ::getsockname(listen_, reinterpret_cast<sockaddr*>(&addr), &len);
    port_ = ntohs(addr.sin_port);
    return true;
}

void PortServer::Poll() {
    if (listen_ < 0) return;
    for (;;) {
        int fd = ::accept4(listen_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) break;
        if (client_ >= 0) {
            engine::Debug::LogWarning("drive: refused a second client (one client at a time)");
            ::close(fd);
            continue;
        }
        client_ = fd;
        signedIn_ = false;
        tokenDeadline_ = WallSeconds() + kTokenSeconds;
        hello_.clear();
        // A fresh buffer discards lines the previous client left; until this point NextCommand()
        // can still take them.
        in_ = LineBuffer(Driver::kMaxLine);
        out_.clear();
    }
    if (client_ < 0) return;
    ReadClient();
    if (client_ >= 0 && !signedIn_ && WallSeconds() > tokenDeadline_) Drop("no token in time");
    if (client_ >= 0) WriteClient();
}

void PortServer::ReadClient() {
    char buffer[65536];
    size_t taken = 0;
    // The limits are checked before a read, not during it, so taken can end up to 65535 bytes
    // above its limit.
    while (taken < kMaxReadPerPoll && (!signedIn_ || in_.buffered() < kMaxBuffered)) {
        ssize_t n = ::recv(client_, buffer, sizeof buffer, 0);
        if (n > 0) {
            taken += static_cast<size_t>(n);
            if (!Take(std::string_view(buffer, static_cast<size_t>(n)))) return;
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        // The client left: what it sent still runs, its last line too if it had no end.
        in_.Finish();
        Drop("client disconnected");
        return;
    }
}

bool PortServer::Take(std::string_view bytes) {
    if (signedIn_) {
        in_.Append(bytes);
        return true;
    }
    const size_t end = bytes.find('\n');
    // Without a newline end is npos and min() picks the whole chunk. With 1000 bytes held, a
    // newline at index 24 just fits the 1024 and one at 25 is refused; a trailing '\r' counts too.
    if (hello_.size() + std::min(end, bytes.size()) > kMaxTokenLine) {
        Drop("refused a client: the first line was not the session's token");
        return false;
    }
    if (end == std::string_view::npos) {
        hello_.append(bytes);
        return true;
    }
    hello_.append(bytes.substr(0, end));
    if (!hello_.empty() && hello_.back() == '\r') hello_.pop_back();
    // Parsing with exceptions off yields a discarded value for bad JSON, which is_object() turns
    // away before the later tests look inside.
    nlohmann::ordered_json first = nlohmann::ordered_json::parse(hello_, nullptr, false);
    std::string().swap(hello_);
    bool ok = first.is_object() && first.size() == 1 && first.contains("token") &&
              first["token"].is_string() && TokensEqual(token_, first["token"].get<std::string>());
    if (!ok) {
        Drop("refused a client: the first line was not the session's token");
        return false;
    }
    signedIn_ = true;
    engine::Debug::Log("drive: client signed in");
    out_ += "{\"ok\":true}\n";
    // Commands may arrive in the same chunk as the token; if the newline came last, this appends
    // nothing.
    in_.Append(bytes.substr(end + 1));
    return true;
}

void PortServer::WriteClient() {
    while (!out_.empty()) {
        // MSG_NOSIGNAL makes a closed peer an error here instead of a SIGPIPE, which by default
        // ends the process.
        ssize_t n = ::send(client_, out_.data(), out_.size(), MSG_NOSIGNAL);
        if (n > 0) {
            out_.erase(0, static_cast<size_t>(n));
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n < 0 && errno == EINTR) continue;
        Drop("client connection failed");
        return;
    }
    // Measured after sending, so only what the socket would not take counts.
    if (out_.size() > kMaxPending) Drop("client does not read its replies");
}

std::optional<LineBuffer::Line> PortServer::NextCommand() {
    return in_.Next();
}

void PortServer::Send(const std::string& line) {
    if (client_ < 0 || !signedIn_) return;
    out_ += line;
    out_ += '\n';
    WriteClient();
}

void PortServer::Flush() {
    const double until = WallSeconds() + 1;
    while (client_ >= 0 && !out_.empty() && WallSeconds() < until) {
        pollfd p{client_, POLLOUT, 0};
        ::poll(&p, 1, 50);
        WriteClient();
    }
}

// Needs an open client_. in_ is left alone, so commands already received can still be taken.
void PortServer::Drop(const char* why) {
    engine::Debug::Log(std::string("drive: ") + why);
    ::close(client_);
    client_ = -1;
    signedIn_ = false;
    std::string().swap(hello_);
    std::string().swap(out_);
}

} // namespace driver
