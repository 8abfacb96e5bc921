#include "driver/DriveHost.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <filesystem>

#include "driver/DriveToken.h"
#include "driver/LineBuffer.h"
#include "driver/PortServer.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "player/UserdataCtrl.h"

namespace driver {

namespace {

/// One reply line on standard output, flushed so a reader sees it at once.
void WriteLine(const std::string& line) {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

} // namespace

DriveHost::DriveHost() = default;
DriveHost::~DriveHost() {
    // Without Close (an early exit): no save here, the world may be gone already.
    server_.reset();
    if (!closed_ && !tokenFile_.empty()) {
        std::error_code ec;
        std::filesystem::remove(tokenFile_, ec);
    }
}

int DriveHost::port() const {
    return server_ ? server_->port() : 0;
}

bool DriveHost::Open(const DriveOptions& options, std::string& error) {
    active_ = options.pipe || options.port;
    stopFd_ = options.stopFd;
    // A reader that goes away must not kill the game mid-save: writes just fail, and
    // the end of input ends the session.
    if (active_) std::signal(SIGPIPE, SIG_IGN);
    if (!options.port) return true;
    std::string token;
    if (options.token) {
        token = *options.token;
    } else {
        auto fresh = NewToken(error);
        if (!fresh) return false;
        token = *fresh;
        const std::string file = engine::Application::persistentDataPath() + "/drive.token";
        if (!WriteTokenFile(file, token, error)) return false;
        tokenFile_ = file;
    }
    server_ = std::make_unique<PortServer>();
    if (!server_->Listen(*options.port, token, error)) {
        server_.reset();
        return false;
    }
    // The port's client holds a token, not the user's rights: its pictures stay in the
    // data folder.
    driver_.ConfineScreenshots(engine::Application::persistentDataPath());
    engine::Debug::Log("drive: listening on 127.0.0.1:" + std::to_string(server_->port()));
    return true;
}

void DriveHost::RunPipe(engine::World& world) {
    LineBuffer lines(Driver::kMaxLine);
    auto handle = [&](const LineBuffer::Line& line) {
        if (line.tooLong) {
            WriteLine(ErrorReply("command line too long").dump());
            return;
        }
        if (line.text.find_first_not_of(" \t") == std::string::npos) return;
        driver_.SubmitLine(line.text);
        while (driver_.Busy() && !engine::Application::quitRequested() && !StopAsked()) {
            world.Step();
            driver_.AfterFrame();
        }
        if (auto reply = driver_.TakeReply())
            WriteLine(reply->dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
        else
            WriteLine(ErrorReply("the game quit before the command finished").dump());
    };
    auto handleReady = [&] {
        while (!driver_.quitRequested() && !engine::Application::quitRequested() && !StopAsked()) {
            auto line = lines.Next();
            if (!line) break;
            handle(*line);
        }
    };
    char buffer[65536];
    while (!driver_.quitRequested() && !engine::Application::quitRequested()) {
        pollfd fds[2] = {{STDIN_FILENO, POLLIN, 0}, {stopFd_, POLLIN, 0}};
        if (::poll(fds, stopFd_ >= 0 ? 2 : 1, -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (StopAsked()) break;
        ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) {
            lines.Finish();
            handleReady();
            break;
        }
        lines.Append(std::string_view(buffer, static_cast<size_t>(n)));
        handleReady();
    }
    engine::Application::Quit();
}

bool DriveHost::StopAsked() const {
    if (stopFd_ < 0) return false;
    pollfd p{stopFd_, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0 && p.revents;
}

void DriveHost::BetweenFrames() {
    if (!server_) return;
    if (framesRan_) driver_.AfterFrame();
    framesRan_ = true;
    server_->Poll();
    if (auto reply = driver_.TakeReply()) Send(*reply);
    // Commands that answer at once all run in this gap; one that needs frames waits.
    while (!driver_.Busy() && !driver_.quitRequested()) {
        auto line = server_->NextCommand();
        if (!line) break;
        if (line->tooLong) {
            Send(ErrorReply("command line too long"));
            continue;
        }
        if (line->text.find_first_not_of(" \t") == std::string::npos) continue;
        driver_.SubmitLine(line->text);
        if (auto reply = driver_.TakeReply()) Send(*reply);
    }
    if (driver_.quitRequested()) engine::Application::Quit();
}

void DriveHost::Send(const nlohmann::ordered_json& reply) {
    if (server_) server_->Send(reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace));
}

void DriveHost::Close() {
    if (closed_ || !active_) return;
    closed_ = true;
    if (server_) server_->Flush();
    server_.reset();
    // Every change saves at once; this makes the last record certain on the way out.
    if (UserdataCtrl::HasInstance()) UserdataCtrl::Instance()->WriteData();
    if (!tokenFile_.empty()) {
        std::error_code ec;
        std::filesystem::remove(tokenFile_, ec);
    }
}

} // namespace driver
