// The browser opener: headless runs only log, desktop runs start the opener directly
// with the address as its one argument, and anything but a web address is refused.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "common/TempDir.h"
#include "engine/Application.h"

#include "engine/Browser.h"
#include "engine/Debug.h"
#include "engine/Reachability.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Stands in for the real opener: it stores each argument list and returns the chosen result
// without starting a process.
struct Launches {
    std::vector<std::vector<std::string>> calls;
    bool result = true;
    // The function holds a pointer to this object, so the object must live as long as addresses
    // are opened through it. The result is read at each call, so a test can change it after
    // installing the launcher.
    Browser::Launcher Launcher() {
        return [this](const std::vector<std::string>& argv) {
            calls.push_back(argv);
            return result;
        };
    }
};

} // namespace

TEST(BrowserTest, HeadlessWritesOneInfoLineAndStartsNothing) {
    World world;
    Launches launches;
    // Installed although headless mode should not use it, so that an empty call list proves
    // nothing was started.
    Browser::SetLauncher(launches.Launcher());
    LogCapture log;
    EXPECT_EQ(Browser::mode(), Browser::Mode::Headless);
    EXPECT_TRUE(Browser::OpenURL("https://example.com/a?b=c&d"));
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].type, LogType::Log);
    EXPECT_EQ(log.Lines()[0].text, "open the url in the browser:https://example.com/a?b=c&d");
    EXPECT_TRUE(launches.calls.empty());
    // A headless open counts as opened, even though no browser ran.
    EXPECT_EQ(Browser::lastOpenedURL(), "https://example.com/a?b=c&d");
}

TEST(BrowserTest, DesktopHandsTheAddressToTheOpenerAsItsOnlyArgument) {
    World world;
    Launches launches;
    Browser::SetMode(Browser::Mode::Desktop);
    Browser::SetLauncher(launches.Launcher());
    LogCapture log;
    // Shell characters stay inside the one argument: no shell ever reads them.
    const std::string url = "https://example.com/p;rm$(x)|`y`&z";
    EXPECT_TRUE(Browser::OpenURL(url));
    ASSERT_EQ(launches.calls.size(), 1u);
    // The first entry is the program and the second is the whole address, with its special
    // characters unchanged.
    EXPECT_EQ(launches.calls[0], (std::vector<std::string>{"xdg-open", url}));
    // Unlike headless mode, a successful desktop start writes no log line.
    EXPECT_TRUE(log.Lines().empty());
    // From here on the launcher reports that the program could not be started.
    launches.result = false;
    EXPECT_FALSE(Browser::OpenURL("http://example.com/"));
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"the browser opener could not be started" +
                                                     std::string("http://example.com/")});
    EXPECT_EQ(Browser::lastOpenedURL(), url) << "a failed start is not an opened page";
}

// The list covers an empty text, leading dashes that a program could read as options, other
// schemes, a missing host, a blank, a line break and a missing colon. Each must be refused before
// the launcher is reached, with one error that ends in the address as given.
TEST(BrowserTest, RefusesWhatIsNotAWebAddressInEveryMode) {
    const char* bad[] = {"",
                         "--help",
                         "-x https://example.com",
                         "file:///etc/passwd",
                         "javascript:alert(1)",
                         "https://",
                         "https://a b",
                         "http://x\n",
                         "ftp://example.com",
                         "HTTPS//example.com"};
    for (Browser::Mode mode : {Browser::Mode::Headless, Browser::Mode::Desktop}) {
        // A new world for each mode, so the launcher and the last opened address start out fresh.
        World world;
        Launches launches;
        Browser::SetMode(mode);
        Browser::SetLauncher(launches.Launcher());
        for (const char* url : bad) {
            // A new capture for each address lets the check demand exactly one error.
            LogCapture log;
            EXPECT_FALSE(Browser::OpenURL(url)) << url;
            EXPECT_EQ(log.Errors(),
                      std::vector<std::string>{"the url is not a web address" + std::string(url)});
        }
        EXPECT_TRUE(launches.calls.empty());
        EXPECT_TRUE(Browser::lastOpenedURL().empty());
    }
}

TEST(BrowserTest, StateBelongsToTheWorld) {
    {
        World world;
        Browser::SetMode(Browser::Mode::Desktop);
        Reachability::SetOverride(NetworkReachability::NotReachable);
        EXPECT_EQ(Reachability::internetReachability(), NetworkReachability::NotReachable);
    }
    World world;
    // The desktop mode chosen in the first world is gone, and the default is back.
    EXPECT_EQ(Browser::mode(), Browser::Mode::Headless);
    Reachability::SetOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    EXPECT_EQ(Reachability::internetReachability(), NetworkReachability::ReachableViaCarrierDataNetwork);
}

TEST(BrowserTest, DesktopStartsTheRealOpenerFromTheSearchPathWithoutAShell) {
    // A stand-in "xdg-open" first on the search path writes its arguments, one a line.
    testing_support::TempDir dir;
    const std::string out = dir.str() + "/args.txt";
    // The script writes to a ".part" file and then renames it, so the final name appears only once
    // the text is complete. Without that, the wait below could end on a half-written file.
    dir.Write("bin/xdg-open", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + out +
                                  ".part'\nmv '" + out + ".part' '" + out + "'\n");
    // The file must be executable, or the search path lookup could not start it.
    std::filesystem::permissions(dir.path() / "bin/xdg-open", std::filesystem::perms::owner_all);
    const char* oldPath = std::getenv("PATH");
    // Copied into a string, because the pointer from getenv may no longer be valid once setenv
    // changes the variable.
    const std::string saved = oldPath ? oldPath : "";
    // The temporary folder goes first so that its xdg-open is found before an installed one. The
    // old entries stay because the script needs mv.
    setenv("PATH", (dir.str() + "/bin:" + saved).c_str(), 1);
    {
        World world;
        Browser::SetMode(Browser::Mode::Desktop);
        const std::string url = "https://example.com/a b"; // refused: a blank
        EXPECT_FALSE(Browser::OpenURL(url));
        // A shell would end the command at the semicolon, expand $IFS and treat > as a redirect.
        // The address must arrive with all of these intact.
        EXPECT_TRUE(Browser::OpenURL("https://example.com/x;echo$IFS'hi'>/tmp/no"));
        // The opener is a separate process that may still be running when OpenURL returns. The
        // loop looks for its file every 10 ms, up to 200 times, so about 2 seconds.
        for (int i = 0; i < 200 && !std::filesystem::exists(out); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    setenv("PATH", saved.c_str(), 1);
    std::ifstream in(out);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // One line means exactly one argument; the line break comes from the script's printf.
    EXPECT_EQ(text, "https://example.com/x;echo$IFS'hi'>/tmp/no\n");
}

TEST(BrowserTest, ApplicationOpenURLGoesThroughTheBrowser) {
    World world;
    Launches launches;
    Browser::SetLauncher(launches.Launcher());
    LogCapture log;
    // The mode is still headless here, so the address check applies before any mode is considered.
    Application::OpenURL("ftp://example.com");
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"the url is not a web address" + std::string("ftp://example.com")});
    EXPECT_TRUE(Application::lastOpenedURL().empty()) << "a refused address is not an opened page";
    Browser::SetMode(Browser::Mode::Desktop);
    Application::OpenURL("https://example.com/privacy");
    // One call in total, so the refused address did not reach the launcher.
    ASSERT_EQ(launches.calls.size(), 1u);
    EXPECT_EQ(launches.calls[0], (std::vector<std::string>{"xdg-open", "https://example.com/privacy"}));
    EXPECT_EQ(Application::lastOpenedURL(), "https://example.com/privacy");
}
