#pragma once
// Opens web pages in the device's browser. Desktop runs hand the address to the
// desktop's opener ("xdg-open", started directly with the address as its only
// argument, never through a shell); headless runs only write one info line. Only
// http and https addresses are opened: the address comes from a settings file and is
// handed to another program, so anything else is refused with one error line.
//
// The state (mode, launcher, children still running) belongs to the current World.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Browser {
public:
    enum class Mode { Headless, Desktop };
    /// Starts a program from its argument list (argv[0] is the program, looked up on
    /// the search path); false when it could not be started.
    using Launcher = std::function<bool(const std::vector<std::string>& argv)>;

    /// Headless by default; the windowed front end switches to Desktop.
    static Mode mode();
    static void SetMode(Mode mode);
    /// Replaces the program starter (tests); an empty one restores the real one.
    static void SetLauncher(Launcher launcher);

    /// Opens the address; true when it was handed over (or logged, headless).
    static bool OpenURL(const std::string& url);
    /// Whether the address is one the browser may be given: http(s), no blanks or
    /// control characters.
    static bool IsWebAddress(std::string_view url);
    /// The last address handed over or logged (empty if none).
    static const std::string& lastOpenedURL();
};

} // namespace engine
