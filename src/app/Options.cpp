/*
 * Turns the command line into an Options record and settles which token a driver port session
 * uses. ParseOptions walks the arguments once, checking each value as it is read, and then tests
 * the combinations that cannot go together. ReplaySession sends a recording's options through the
 * same function, so a change to the accepted syntax also changes which replay files load.
 * ResolveDriveToken works on the parsed record, because it needs to know whether a port was asked
 * for and which token options were given. Failures come back as one line in error, not as
 * exceptions.
 */
#include "app/Options.h"

#include "bot/Choices.h"

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace {

// Accepts the text only if the whole of it is one number. from_chars skips no blanks, takes no
// leading plus sign and reports overflow through ec, so an empty text, " 5" and "+5" all fail. The
// out value may already be changed when trailing characters cause the failure, so use it only
// after a true result.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    // The end pointer must reach the end of the text, or "12abc" would pass as 12.
    return ec == std::errc() && p == text.data() + text.size();
}

// Splits at the first x: "1080x2340" gives w 1080 and h 2340, while "1080x2340x2" fails because
// "2340x2" is not a whole number. Both sides must lie between 1 and 16384. The width can be
// written even when the height is then refused, so the caller has to drop the record on false.
bool ParseScreen(const std::string& text, int& w, int& h) {
    size_t x = text.find('x');
    if (x == std::string::npos) return false;
    return ParseNumber(text.substr(0, x), w) && ParseNumber(text.substr(x + 1), h) && w > 0 && h > 0 &&
           w <= 16384 && h <= 16384;
}

} // namespace

// This text is kept by hand apart from the parser, so a new option needs a branch in ParseOptions
// and an entry here.
const char* Usage() {
    return "usage: dragons [--headless] [--realtime] [--frames N] [--seconds S] [--data-dir DIR]\n"
           "               [--seed N] [--screen WxH] [--ads always|never|delay=SECONDS|error]\n"
           "               [--compliance CODE] [--account none] [--fps-cap N]\n"
           "               [--screenshot FILE.png]\n"
           "               [--drive | --drive-port PORT [--drive-token-file FILE]]\n"
           "               [--autoplay [--bot-ads take|skip] [--bot-profile careful|casual|hurried|ads]]\n"
           "               [--fps] [--record FILE | --replay FILE [--replay-anyway]]\n";
}

// A repeated single-value option overwrites the earlier one, while SDK options pile up in order.
// Any failure returns nullopt, so a half-filled record never reaches the caller.
std::optional<Options> ParseOptions(const std::vector<std::string>& args, std::string& error) {
    Options o;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as the current option's value and moves i past it, so the loop
        // does not read it as an option. The value is taken whatever it looks like: in "--seconds
        // -1" the -1 reaches the range check. The reference a was bound before i moves, so
        // messages still name the option.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) {
                error = "option " + a + " needs a value";
                return false;
            }
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, n) || n < 0) {
                error = "--frames needs a whole number of frames, got '" + v + "'";
                return std::nullopt;
            }
            o.frames = n;
        } else if (a == "--seconds") {
            if (!value(v)) return std::nullopt;
            double s = 0;
            // stod throws on text that is no number or is out of range, and stops quietly at
            // trailing characters, which the used count catches: "12s" uses 2 of 3 characters.
            // Each of these ends as -1, so one test below refuses them all.
            try {
                size_t used = 0;
                s = std::stod(v, &used);
                if (used != v.size()) throw std::invalid_argument(v);
            } catch (...) {
                s = -1;
            }
            // Written as a negated comparison because NaN fails every comparison; s < 0 would let
            // it through. isfinite turns away "inf", which stod accepts.
            if (!(s >= 0) || !std::isfinite(s)) {
                error = "--seconds needs a number of seconds, got '" + v + "'";
                return std::nullopt;
            }
            o.seconds = s;
        } else if (a == "--data-dir") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = "--data-dir needs a folder";
                return std::nullopt;
            }
            o.dataDir = v;
        } else if (a == "--seed") {
            // For an unsigned target from_chars takes no minus sign, so "-1" is refused here and
            // does not wrap to a large seed.
            unsigned s = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, s)) {
                error = "--seed needs a whole number, got '" + v + "'";
                return std::nullopt;
            }
            o.seed = s;
        } else if (a == "--fps-cap") {
            int n = 0;
            if (!value(v)) return std::nullopt;
            if (!ParseNumber(v, n) || n < 0 || n > 1000) {
                error = "--fps-cap needs a whole number of frames per second (0 to 1000), got '" + v + "'";
                return std::nullopt;
            }
            o.fpsCap = n;
        } else if (a == "--screenshot") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = "--screenshot needs a file name";
                return std::nullopt;
            }
            o.screenshot = v;
        } else if (a == "--screen") {
            if (!value(v)) return std::nullopt;
            if (!ParseScreen(v, o.screenWidth, o.screenHeight)) {
                error = "--screen needs WIDTHxHEIGHT in pixels, got '" + v + "'";
                return std::nullopt;
            }
        } else if (a == "--ads" || a == "--compliance" || a == "--account") {
            if (!value(v)) return std::nullopt;
            // The two dashes are cut off, so "--ads never" is stored as the pair ads and never.
            // The value is not checked here.
            o.sdk.emplace_back(a.substr(2), v);
        } else if (a == "--drive") {
            o.drive = true;
        } else if (a == "--drive-port") {
            int port = -1;
            if (!value(v)) return std::nullopt;
            // The number is read into an int first, so 70000 parses and is then refused by the
            // range test.
            if (!ParseNumber(v, port) || port < 0 || port > 65535) {
                error = "--drive-port needs a port number from 0 to 65535, got '" + v + "'";
                return std::nullopt;
            }
            o.drivePort = port;
        } else if (a == "--drive-token") {
            if (!value(v)) return std::nullopt;
            if (!ValidDriveToken(v)) {
                error = "--drive-token needs 1 to 256 characters without spaces, quotes or backslashes";
                return std::nullopt;
            }
            o.driveToken = v;
            o.driveTokenOnCommandLine = true;
        } else if (a == "--drive-token-file") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = "--drive-token-file needs a file";
                return std::nullopt;
            }
            o.driveTokenFile = v;
        } else if (a == "--record" || a == "--replay") {
            if (!value(v)) return std::nullopt;
            if (v.empty()) {
                error = a + " needs a file name";
                return std::nullopt;
            }
            (a == "--record" ? o.record : o.replay) = v;
        } else if (a == "--replay-anyway") {
            o.replayAnyway = true;
        } else if (a == "--fps") {
            o.fps = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--bot-ads") {
            if (!value(v)) return std::nullopt;
            if (v != "take" && v != "skip") {
                error = "--bot-ads needs take or skip, got '" + v + "'";
                return std::nullopt;
            }
            o.botAds = v == "take";
        } else if (a == "--bot-profile") {
            if (!value(v)) return std::nullopt;
            if (!bot::ProfileNamed(v)) {
                error = "--bot-profile needs careful, casual, hurried or ads, got '" + v + "'";
                return std::nullopt;
            }
            o.botProfile = v;
        } else {
            error = "unknown option '" + a + "'";
            return std::nullopt;
        }
    }
    // Combinations are tested after the loop, so the order of the arguments does not matter:
    // --drive-token may stand before --drive-port.
    if (o.drive && o.drivePort) {
        error = "--drive and --drive-port are two ways of one driver; pick one";
        return std::nullopt;
    }
    if (o.driveToken && !o.drivePort) {
        error = "--drive-token needs --drive-port";
        return std::nullopt;
    }
    if (o.driveTokenFile && !o.drivePort) {
        error = "--drive-token-file needs --drive-port";
        return std::nullopt;
    }
    if (o.driveToken && o.driveTokenFile) {
        error = "--drive-token and --drive-token-file both name the token; pick one";
        return std::nullopt;
    }
    // Only the stdin driver is refused with the bot; --drive-port and --autoplay may be used
    // together.
    if (o.drive && o.autoplay) {
        error = "--autoplay cannot share the frames of --drive; use --drive-port to watch the bot";
        return std::nullopt;
    }
    if (o.replay && (o.record || o.drive || o.drivePort || o.autoplay)) {
        error = "--replay plays recorded input: it takes no --record, driver or --autoplay";
        return std::nullopt;
    }
    if (o.replayAnyway && !o.replay) {
        error = "--replay-anyway needs --replay";
        return std::nullopt;
    }
    return o;
}

// The length is counted in bytes. The refused set also holds tab, carriage return and newline, so
// a token stays on one line.
bool ValidDriveToken(const std::string& token) {
    return !token.empty() && token.size() <= 256 && token.find_first_of(" \t\r\n\"\\") == std::string::npos;
}

// The order of preference is the token file, then a token given as an option, then the environment
// variable. With a port but none of the three it still returns true and leaves driveToken empty,
// so true does not mean that a token exists.
bool ResolveDriveToken(Options& o, std::string& error) {
    const char* variable = std::getenv(kDriveTokenVariable);
    std::optional<std::string> fromEnvironment;
    // Copied into a string of its own, because the pointer from getenv may not outlive the
    // unsetenv that follows.
    if (variable) fromEnvironment = variable;
    // Read once, then gone: a browser or helper the game starts must not see it.
    ::unsetenv(kDriveTokenVariable);
    // This return comes after the removal, so the variable is gone from the environment even in a
    // run without a port.
    if (!o.drivePort) return true;
    if (o.driveTokenFile) {
        std::ifstream file(*o.driveTokenFile, std::ios::binary);
        if (!file) {
            error = "cannot read the token file " + *o.driveTokenFile;
            return false;
        }
        // A token is one short line; a longer file is not a token file.
        std::string text(4096, '\0');
        file.read(text.data(), static_cast<std::streamsize>(text.size()));
        // A file shorter than the buffer makes the read end in a failed state, which is expected;
        // gcount tells how many bytes really came. Without this cut the text would keep its
        // padding of zero bytes.
        text.resize(static_cast<size_t>(file.gcount()));
        // With no newline, find gives npos and substr keeps the whole text. A file holding "abc",
        // carriage return, newline and more text gives "abc" once the carriage return is dropped
        // below.
        text = text.substr(0, text.find('\n'));
        if (!text.empty() && text.back() == '\r') text.pop_back();
        if (!ValidDriveToken(text)) {
            error =
                "the token file " + *o.driveTokenFile +
                " does not start with a token (1 to 256 characters without spaces, quotes or backslashes)";
            return false;
        }
        o.driveToken = text;
        return true;
    }
    // A token from the options wins, and the variable's value is then not even checked, so a
    // malformed one causes no error.
    if (o.driveToken || !fromEnvironment) return true;
    if (!ValidDriveToken(*fromEnvironment)) {
        error = std::string(kDriveTokenVariable) +
                " needs 1 to 256 characters without spaces, quotes or backslashes";
        return false;
    }
    o.driveToken = *fromEnvironment;
    return true;
}
