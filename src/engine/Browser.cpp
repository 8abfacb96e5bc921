/*
 * Checks an address, then logs it or passes it to a program starter, depending on the mode. The
 * last address changes only after one of these succeeds, so a refused or failed one leaves the
 * earlier value. Finished openers are collected at the next desktop open or when the state is
 * destroyed.
 */
#include "engine/Browser.h"

#include "engine/Debug.h"
#include "engine/ProgramLauncher.h"
#include "engine/World.h"

namespace engine {
namespace {

class BrowserState : public WorldService {
public:
    ~BrowserState() override { Reap(); }
    /// Collects openers that have finished, so none lingers as a zombie; never waits.
    void Reap() { ReapPrograms(children); }
    Browser::Mode mode = Browser::Mode::Headless;
    Browser::Launcher launcher;
    std::vector<int> children; // openers started and not yet collected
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
    // Unsigned, so UTF-8 bytes above 0x7f pass; as negative values they would count as control
    // characters.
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
    bool started = s.launcher ? s.launcher(argv) : StartProgram(argv, s.children);
    if (!started) {
        Debug::LogError("the browser opener could not be started" + url);
        return false;
    }
    s.lastUrl = url;
    return true;
}

} // namespace engine
