/*
 * Keeps platform settings and storage folders behind static accessors. P() picks the settings of
 * the current world, or a process-wide set when there is none, while F() builds the folders once
 * from environment variables and keeps them for the life of the process. A setting made before a
 * world exists is therefore not seen inside it, but a folder path is.
 */
#include "engine/Application.h"

#include <cstdlib>

#include "engine/Browser.h"
#include "engine/Debug.h"
#include "engine/World.h"

#ifndef DRAGONS_DEFAULT_ASSETS_DIR
#define DRAGONS_DEFAULT_ASSETS_DIR "assets"
#endif
#ifndef DRAGONS_DEFAULT_STREAMING_DIR
#define DRAGONS_DEFAULT_STREAMING_DIR "assets/StreamingAssets"
#endif

namespace engine {
namespace {

struct PlatformState {
    int width = 1080, height = 2340;
    float dpi = 420;
    int sleepTimeout = Screen::SystemSetting;
    bool runInBackground = false;
    bool multiTouch = true;
    RuntimePlatform platform = RuntimePlatform::LinuxPlayer;
    bool quit = false;
    std::string lastUrl;
};

struct Folders {
    std::string persistent, streaming, resources, data;
    Folders() {
        // The first non-empty variable wins: DRAGONS_DATA_DIR as it stands, then XDG_DATA_HOME,
        // then HOME, and last a folder relative to the working directory. With only HOME=/home/u
        // set, the result is /home/u/.local/share/dragons.
        const char* env = std::getenv("DRAGONS_DATA_DIR");
        if (env && *env) {
            persistent = env;
        } else {
            const char* xdg = std::getenv("XDG_DATA_HOME");
            const char* home = std::getenv("HOME");
            if (xdg && *xdg)
                persistent = std::string(xdg) + "/dragons";
            else if (home && *home)
                persistent = std::string(home) + "/.local/share/dragons";
            else
                persistent = "dragons-data";
        }
        const char* assets = std::getenv("DRAGONS_ASSETS_DIR");
        data = assets && *assets ? assets : DRAGONS_DEFAULT_ASSETS_DIR;
        // Derived once, here: SetResourcesPath later changes this path alone and leaves data as it
        // was.
        resources = data + "/Resources";
        const char* streaming = std::getenv("DRAGONS_STREAMING_DIR");
        // this-> is needed because the local pointer hides the member of the same name.
        this->streaming = streaming && *streaming ? streaming : DRAGONS_DEFAULT_STREAMING_DIR;
    }
};

// The screen, platform switches and quit request belong to the world; code that runs
// before any world (argument handling) sees defaults that no world shares.
PlatformState& P() {
    if (World::HasCurrent()) return WorldLocal<PlatformState>();
    static PlatformState outside;
    return outside;
}
// The folders describe the installation: the process keeps them across worlds.
Folders& F() {
    // The environment is read on the first call; later changes to it have no effect.
    static Folders f;
    return f;
}

// Keeps a lone "/" so the root folder does not become an empty path: "a//" gives "a" and "/"
// stays.
std::string TrimSlash(std::string p) {
    while (p.size() > 1 && p.back() == '/')
        p.pop_back();
    return p;
}

} // namespace

int Screen::width() {
    return P().width;
}
int Screen::height() {
    return P().height;
}
float Screen::dpi() {
    return P().dpi;
}
void Screen::SetSize(int w, int h) {
    P().width = w;
    P().height = h;
}
void Screen::SetDpi(float dpi) {
    P().dpi = dpi;
}
int Screen::sleepTimeout() {
    return P().sleepTimeout;
}
void Screen::SetSleepTimeout(int v) {
    P().sleepTimeout = v;
}

bool Application::runInBackground() {
    return P().runInBackground;
}
void Application::SetRunInBackground(bool v) {
    P().runInBackground = v;
}
RuntimePlatform Application::platform() {
    return P().platform;
}
void Application::SetPlatform(RuntimePlatform p) {
    P().platform = p;
}
// Follows the value given to SetPlatform, not the system the program was built for.
bool Application::isMobilePlatform() {
    return P().platform == RuntimePlatform::Android || P().platform == RuntimePlatform::IPhonePlayer;
}
const std::string& Application::persistentDataPath() {
    return F().persistent;
}
void Application::SetPersistentDataPath(std::string path) {
    F().persistent = TrimSlash(std::move(path));
}
const std::string& Application::streamingAssetsPath() {
    return F().streaming;
}
void Application::SetStreamingAssetsPath(std::string path) {
    F().streaming = TrimSlash(std::move(path));
}
const std::string& Application::resourcesPath() {
    return F().resources;
}
void Application::SetResourcesPath(std::string path) {
    F().resources = TrimSlash(std::move(path));
}
const std::string& Application::dataPath() {
    return F().data;
}
bool Application::quitRequested() {
    return P().quit;
}
// Just sets a flag, which stays up until ResetState or a new world.
void Application::Quit() {
    P().quit = true;
}
void Application::OpenURL(const std::string& url) {
    // One opener for every caller: it checks the address and picks headless or desktop.
    if (Browser::OpenURL(url)) P().lastUrl = url;
}
const std::string& Application::lastOpenedURL() {
    return P().lastUrl;
}

// Replaces the whole struct, so the last opened address is cleared too; the folders are not part
// of it.
void Application::ResetState() {
    P() = PlatformState{};
}

bool Input::multiTouchEnabled() {
    return P().multiTouch;
}
void Input::SetMultiTouchEnabled(bool v) {
    P().multiTouch = v;
}

} // namespace engine
