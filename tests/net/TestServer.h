/*
 * Control runs from the constructor, which spawns the script and blocks until the child prints its
 * port, to the destructor, which ends and reaps it. Once constructed, the object is either ready
 * for requests or reports false from ok(). After the port, the log file is the one channel back
 * from the child, and Hits() reads it afresh at each call.
 */
#pragma once
// Starts tests/net/http_server.py on 127.0.0.1 for the life of a test, serving a
// folder, and reads back which paths were requested.

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace testing_support {

class TestServer {
public:
    /// Serves `root`; with a certificate and key, over HTTPS.
    explicit TestServer(const std::string& root, const std::string& cert = "", const std::string& key = "")
        : log_(root + "/.requests.log") {
        std::string script = std::string(DRAGONS_SOURCE_DIR) + "/tests/net/http_server.py";
        std::vector<std::string> args{"python3", script, root, log_};
        if (!cert.empty()) {
            args.push_back(cert);
            args.push_back(key);
        }
        // These pointers lead into the strings in args, so args must not change after this loop.
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        int fds[2];
        if (pipe(fds) != 0) return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        // A pid_ of -1 makes the destructor skip kill(), where -1 would signal every process it
        // may reach.
        if (posix_spawnp(&pid_, "python3", &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        // With the parent's write end closed, fgets sees end of file if the child dies before
        // printing, instead of waiting forever.
        close(fds[1]);
        FILE* out = fdopen(fds[0], "r");
        char line[64] = {};
        if (out && fgets(line, sizeof line, out)) port_ = std::atoi(line);
        if (out) fclose(out);
    }
    ~TestServer() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    bool ok() const { return port_ > 0; }
    int port() const { return port_; }
    std::string Url(const std::string& path, bool https = false) const {
        return std::string(https ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
    }
    /// Requests seen so far for exactly this path ("GET /a.txt" counts for "/a.txt").
    int Hits(const std::string& path) const {
        std::ifstream in(log_);
        int n = 0;
        for (std::string line; std::getline(in, line);)
            if (line.substr(line.find(' ') + 1) == path) ++n;
        return n;
    }

private:
    std::string log_;
    pid_t pid_ = -1;
    int port_ = 0;
};

} // namespace testing_support
