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
    /// The port session's token: from --drive-token-file, DRAGONS_DRIVE_TOKEN or (shown
    /// in the process list, so for tests only) --drive-token.
    std::optional<std::string> driveToken;
    std::optional<std::string> driveTokenFile;
    bool driveTokenOnCommandLine = false;
    /// The autoplay bot, and whether it takes rewarded advertisements.
    bool autoplay = false;
    bool botAds = true;
    /// --bot-profile: how the bot plays (bot::ProfileNamed); its dice take --seed.
    std::string botProfile = "careful";
    /// --fps: the frame-rate and log overlay in the start scene.
    bool fps = false;
    /// --record FILE: the session as a replay, appended as it goes.
    std::optional<std::string> record;
    /// --replay FILE: plays a recorded session instead of taking input; --replay-anyway
    /// plays one from another build or other tables.
    std::optional<std::string> replay;
    bool replayAnyway = false;
};

/// Parses argv; on a bad argument returns nullopt and fills error with one line.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error);
const char* Usage();

/// The environment variable that may hold the port session's token.
inline constexpr const char* kDriveTokenVariable = "DRAGONS_DRIVE_TOKEN";
/// Whether the text can be a port session's token (1 to 256 characters without spaces,
/// quotes or backslashes).
bool ValidDriveToken(const std::string& token);
/// Fills the port session's token from --drive-token-file (its first line) or, when no
/// option names one, from DRAGONS_DRIVE_TOKEN, which is then removed from the
/// environment so nothing the game starts inherits it. False with one line on an
/// unreadable file or a value that cannot be a token.
bool ResolveDriveToken(Options& options, std::string& error);
