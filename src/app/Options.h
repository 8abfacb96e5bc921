#pragma once
// Command-line options of the dragons program.

#include <optional>
#include <string>
#include <vector>

struct Options {
    bool headless = false;
    bool realtime = false;
    std::optional<long> frames;
    std::optional<double> seconds;
    std::optional<std::string> dataDir;
    std::optional<unsigned> seed;
    /// --fps-cap N: frames per second at most in a window (0: vsync or 60).
    int fpsCap = 0;
    /// --screenshot FILE: a PNG of the last frame (frame N with --frames N), then exit.
    std::optional<std::string> screenshot;
    int screenWidth = 1080;
    int screenHeight = 2340;
    /// Options handed on to the SDKs (--ads, --compliance, --account) as name/value.
    std::vector<std::pair<std::string, std::string>> sdk;
    bool help = false;
    /// The automation driver: commands on stdin (--drive) or a loopback port.
    bool drive = false;
    std::optional<int> drivePort;
    std::optional<std::string> driveToken;
    /// The autoplay bot, and whether it takes rewarded advertisements.
    bool autoplay = false;
    bool botAds = true;
    /// --bot-profile: how the bot plays (bot::ProfileNamed); its dice take --seed.
    std::string botProfile = "careful";
    /// --fps: the frame-rate and log overlay in the start scene.
    bool fps = false;
};

/// Parses argv; on a bad argument returns nullopt and fills error with one line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* Usage();
