#include "engine/Browser.h"

#include <spawn.h>
#include <sys/wait.h>

#include "engine/Debug.h"
#include "engine/World.h"

extern char** environ;

namespace engine {
namespace {

/// Spawns without a shell; the child is reaped later (see BrowserState).
bool SpawnProgram(const std::vector<std::string>& argv, std::vector<pid_t>& children) {
    if (argv.empty()) return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawnp(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) return false;
    children.push_back(pid);
    return true;
}

class BrowserState : public WorldService {
public:
    ~BrowserState() override { Reap(); }
    /// Collects openers that have finished, so none lingers as a zombie; never waits.
    void Reap() {
        std::erase_if(children, [](pid_t pid) {
            int status = 0;
            return waitpid(pid, &status, WNOHANG) != 0;
        });
    }
    Browser::Mode mode = Browser::Mode::Headless;
    Browser::Launcher launcher;
    std::vector<pid_t> children;
    std::string lastUrl;
};

BrowserState& S() {
    return World::Current().GetService<BrowserState>();
}

} // namespace

Browser::Mode Browser::mode() {
    return S().mode;
}
void Browser::SetMode(Mode mode) {
    S().mode = mode;
}
void Browser::SetLauncher(Launcher launcher) {
    S().launcher = std::move(launcher);
}
const std::string& Browser::lastOpenedURL() {
    return S().lastUrl;
}

bool Browser::IsWebAddress(std::string_view url) {
    auto starts = [&](std::string_view p) { return url.substr(0, p.size()) == p; };
    size_t scheme = starts("https://") ? 8 : starts("http://") ? 7 : 0;
    if (scheme == 0 || url.size() == scheme) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c == 0x7f) return false;
    return true;
}

bool Browser::OpenURL(const std::string& url) {
    BrowserState& s = S();
    if (!IsWebAddress(url)) {
        Debug::LogError("the url is not a web address" + url);
        return false;
    }
    if (s.mode == Mode::Headless) {
        s.lastUrl = url;
        Debug::Log("open the url in the browser:" + url);
        return true;
    }
    s.Reap();
    const std::vector<std::string> argv{"xdg-open", url};
    bool started = s.launcher ? s.launcher(argv) : SpawnProgram(argv, s.children);
    if (!started) {
        Debug::LogError("the browser opener could not be started" + url);
        return false;
    }
    s.lastUrl = url;
    return true;
}

} // namespace engine
