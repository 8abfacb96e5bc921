#pragma once
// The dragons program started by a test, spoken to over its pipes or its loopback
// port. Every wait is bounded; a program still running at the end is killed.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace drive_test {

inline double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// Reads lines from a descriptor with a deadline.
class LineReader {
public:
    explicit LineReader(int fd = -1) : fd_(fd) {}
    /// The next line, or none when the deadline passes or the stream ends.
    std::optional<std::string> Read(double seconds) {
        const double until = Now() + seconds;
        for (;;) {
            if (size_t end = data_.find('\n'); end != std::string::npos) {
                std::string line = data_.substr(0, end);
                data_.erase(0, end + 1);
                return line;
            }
            if (closed_) return std::nullopt;
            double left = until - Now();
            if (left <= 0) return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left * 1000) + 1) <= 0) continue;
            char buffer[65536];
            ssize_t n = ::read(fd_, buffer, sizeof buffer);
            if (n <= 0)
                closed_ = true;
            else
                data_.append(buffer, static_cast<size_t>(n));
        }
    }
    bool closed() const { return closed_; }

private:
    int fd_;
    std::string data_;
    bool closed_ = false;
};

class GameProcess {
public:
    /// Starts the program with the arguments; stderr goes to the given file. The child
    /// runs inChild (limits, signal dispositions) just before the program starts.
    GameProcess(const std::vector<std::string>& args, const std::string& stderrFile,
                const std::function<void()>& inChild = nullptr)
        : stderrFile_(stderrFile) {
        int in[2], out[2];
        if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int err = ::open(stderrFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (err >= 0) ::dup2(err, 2);
            if (inChild) inChild();
            std::vector<char*> argv;
            std::string program = DRAGONS_PROGRAM;
            argv.push_back(program.data());
            std::vector<std::string> copy = args;
            for (auto& a : copy)
                argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        stdin_ = in[1];
        stdout_ = LineReader(out[0]);
        stdoutFd_ = out[0];
        ::signal(SIGPIPE, SIG_IGN);
    }
    ~GameProcess() {
        CloseInput();
        if (pid_ > 0 && !exited_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (stdoutFd_ >= 0) ::close(stdoutFd_);
    }
    GameProcess(const GameProcess&) = delete;
    GameProcess& operator=(const GameProcess&) = delete;

    bool started() const { return pid_ > 0; }
    /// Sends the program a signal.
    void Signal(int sig) const {
        if (pid_ > 0 && !exited_) ::kill(pid_, sig);
    }

    /// Sends one command line and waits for its reply line.
    std::optional<std::string> Ask(const std::string& line, double seconds = 30) {
        Send(line);
        return stdout_.Read(seconds);
    }
    void Send(const std::string& line) {
        std::string text = line + "\n";
        if (stdin_ >= 0) (void)!::write(stdin_, text.data(), text.size());
    }
    std::optional<std::string> ReadLine(double seconds = 30) { return stdout_.Read(seconds); }
    void CloseInput() {
        if (stdin_ >= 0) ::close(stdin_);
        stdin_ = -1;
    }

    /// The exit code, or -1 when the program is still running after the wait (it is
    /// killed then) or ended by a signal.
    int Wait(double seconds = 30) {
        const double until = Now() + seconds;
        while (Now() < until) {
            int status = 0;
            pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                exited_ = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
        exited_ = true;
        return -1;
    }

    /// Everything the program wrote to stderr so far.
    std::string Log() const {
        std::ifstream f(stderrFile_);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    /// The port the program reports listening on (waits for the log line).
    int ListeningPort(double seconds = 20) const {
        const double until = Now() + seconds;
        std::regex line("listening on 127\\.0\\.0\\.1:([0-9]+)");
        while (Now() < until) {
            std::smatch m;
            std::string log = Log();
            if (std::regex_search(log, m, line)) return std::stoi(m[1]);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        return -1;
    }

private:
    std::string stderrFile_;
    pid_t pid_ = -1;
    int stdin_ = -1;
    int stdoutFd_ = -1;
    LineReader stdout_;
    bool exited_ = false;
};

/// A loopback client of a port session.
class PortClient {
public:
    explicit PortClient(int port) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        reader_ = LineReader(fd_);
    }
    ~PortClient() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool connected() const { return connected_; }
    std::optional<std::string> Ask(const std::string& line, double seconds = 30) {
        std::string text = line + "\n";
        ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL);
        return reader_.Read(seconds);
    }
    /// Sends what the socket takes now, without waiting; the bytes sent.
    size_t Offer(const std::string& bytes) {
        ssize_t n = ::send(fd_, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        return n > 0 ? static_cast<size_t>(n) : 0;
    }
    /// The next line from the server within the wait.
    std::optional<std::string> ReadLine(double seconds) { return reader_.Read(seconds); }
    /// Whether the server closed the connection within the wait (no line came).
    bool ClosedBy(double seconds) {
        auto line = reader_.Read(seconds);
        return !line && reader_.closed();
    }

private:
    int fd_ = -1;
    bool connected_ = false;
    LineReader reader_;
};

} // namespace drive_test
