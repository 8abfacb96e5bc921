#pragma once
// Platform facts and settings: the screen, the application switches and the storage
// folders. Reset to defaults by each new World, except the folders, which are set once
// by the program (or a test) and kept.

#include <string>

namespace engine {

enum class RuntimePlatform {
    LinuxPlayer = 13,
    WindowsPlayer = 2,
    OSXPlayer = 1,
    Android = 11,
    IPhonePlayer = 8
};

class Screen {
public:
    static int width();
    static int height();
    static float dpi();
    static void SetSize(int width, int height);
    static void SetDpi(float dpi);
    /// -1 means the screen never dims or sleeps.
    static int sleepTimeout();
    static void SetSleepTimeout(int value);
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

class Application {
public:
    static bool runInBackground();
    static void SetRunInBackground(bool value);
    static RuntimePlatform platform();
    static void SetPlatform(RuntimePlatform platform);
    static bool isMobilePlatform();

    /// The per-application writable data folder (no trailing separator).
    static const std::string& persistentDataPath();
    static void SetPersistentDataPath(std::string path);
    /// The read-only folder of files packaged with the application.
    static const std::string& streamingAssetsPath();
    static void SetStreamingAssetsPath(std::string path);
    /// The packaged resources root (prefabs, configuration assets, atlases, audio).
    static const std::string& resourcesPath();
    static void SetResourcesPath(std::string path);
    /// The packaged files root (holds settings.json, Resources/, StreamingAssets/).
    static const std::string& dataPath();

    /// Whether Quit was asked for; the program's loop ends after the frame.
    static bool quitRequested();
    static void Quit();

    /// Opens a web page through Browser (checked, logged headless, the desktop's
    /// opener in a window); the address is recorded when it was handed over.
    static void OpenURL(const std::string& url);
    static const std::string& lastOpenedURL();

    /// Puts the current world's screen, platform switches and quit request back to
    /// their defaults (a new world starts with them anyway).
    static void ResetState();
};

class Input {
public:
    static bool multiTouchEnabled();
    static void SetMultiTouchEnabled(bool value);
};

} // namespace engine
