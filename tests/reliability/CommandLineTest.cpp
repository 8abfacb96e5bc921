// The dragons program's options: every bad value, missing value and unknown option
// ends the program with status 2 and a message that names the option. A row whose
// option this build does not offer (its usage text does not name it) is left out, so
// the table can list the options of every front end and mode.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Spawn.h"
#include "common/TempDir.h"

namespace {

struct Case {
    std::vector<std::string> args;
    std::string named;   ///< what the message must name
    std::string needs{}; ///< an option the build must offer for the row to apply
};

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        // unknown options
        {{"--bogus"}, "--bogus"},
        {{"--headless", "-x"}, "-x"},
        {{"frames"}, "frames"},
        {{"--Headless"}, "--Headless"},
        // missing values (the option is last)
        {{"--frames"}, "--frames"},
        {{"--seconds"}, "--seconds"},
        {{"--data-dir"}, "--data-dir"},
        {{"--seed"}, "--seed"},
        {{"--screen"}, "--screen"},
        {{"--ads"}, "--ads"},
        {{"--compliance"}, "--compliance"},
        {{"--account"}, "--account"},
        // bad values
        {{"--frames", "ten"}, "--frames"},
        {{"--frames", "-1"}, "--frames"},
        {{"--frames", "5x"}, "--frames"},
        {{"--frames", "--headless"}, "--frames"},
        {{"--seconds", "soon"}, "--seconds"},
        {{"--seconds", "-2"}, "--seconds"},
        {{"--seconds", "nan"}, "--seconds"},
        {{"--seconds", "inf"}, "--seconds"},
        {{"--seconds", "1s"}, "--seconds"},
        {{"--data-dir", ""}, "--data-dir"},
        {{"--seed", "-3"}, "--seed"},
        {{"--seed", "seven"}, "--seed"},
        {{"--seed", "99999999999"}, "--seed"},
        {{"--screen", "1080"}, "--screen"},
        {{"--screen", "0x100"}, "--screen"},
        {{"--screen", "100x-5"}, "--screen"},
        {{"--screen", "99999x100"}, "--screen"},
        {{"--ads", "sometimes"}, "--ads"},
        {{"--ads", "delay=soon"}, "--ads"},
        {{"--ads", "delay=-1"}, "--ads"},
        {{"--compliance", "abc"}, "--compliance"},
        {{"--account", "guest"}, "--account"},
        // the automation driver and the bot
        {{"--drive-port"}, "--drive-port", "--drive-port"},
        {{"--drive-port", "port"}, "--drive-port", "--drive-port"},
        {{"--drive-port", "-1"}, "--drive-port", "--drive-port"},
        {{"--drive-port", "65536"}, "--drive-port", "--drive-port"},
        {{"--drive-port", "0", "--drive-token"}, "--drive-token", "--drive-token"},
        {{"--drive-port", "0", "--drive-token", ""}, "--drive-token", "--drive-token"},
        {{"--drive-port", "0", "--drive-token", "a b"}, "--drive-token", "--drive-token"},
        {{"--drive-port", "0", "--drive-token", "a\"b"}, "--drive-token", "--drive-token"},
        {{"--drive-port", "0", "--drive-token", std::string(257, 't')}, "--drive-token", "--drive-token"},
        {{"--drive-token", "abc"}, "--drive-token", "--drive-token"},
        {{"--drive", "--drive-port", "0"}, "--drive-port", "--drive-port"},
        {{"--drive", "--autoplay"}, "--autoplay", "--autoplay"},
        {{"--bot-ads"}, "--bot-ads", "--bot-ads"},
        {{"--bot-ads", "maybe"}, "--bot-ads", "--bot-ads"},
        // the window front end's options
        {{"--fps-cap"}, "--fps-cap", "--fps-cap"},
        {{"--fps-cap", "fast"}, "--fps-cap", "--fps-cap"},
        {{"--fps-cap", "-1"}, "--fps-cap", "--fps-cap"},
        {{"--fps-cap", "1001"}, "--fps-cap", "--fps-cap"},
        {{"--screenshot"}, "--screenshot", "--screenshot"},
        {{"--screenshot", ""}, "--screenshot", "--screenshot"},
    };
    return cases;
}

std::string Joined(const std::vector<std::string>& args) {
    std::string s;
    for (const std::string& a : args)
        s += (s.empty() ? "" : " ") + ("'" + a + "'");
    return s;
}

} // namespace

TEST(CommandLineTest, EveryBadOptionExitsWithTwoAndNamesIt) {
    testing_support::TempDir dir;
    const reliability::RunResult help = reliability::Run(DRAGONS_PROGRAM, {"--help"});
    ASSERT_EQ(help.exitCode, 0) << help.err;
    for (const Case& c : Cases()) {
        SCOPED_TRACE(Joined(c.args));
        if (!c.needs.empty() && help.out.find(c.needs) == std::string::npos) continue;
        // Good options first: a parser that let the case through would run briefly in
        // a folder of its own instead of the player's data folder.
        std::vector<std::string> args = {"--headless", "--frames", "1", "--data-dir", dir.str()};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const reliability::RunResult r = reliability::Run(DRAGONS_PROGRAM, args);
        EXPECT_EQ(r.exitCode, 2) << r.err;
        EXPECT_NE(r.err.find(c.named), std::string::npos) << r.err;
    }
}

TEST(CommandLineTest, AGoodCommandLineRunsAndExitsWithZero) {
    testing_support::TempDir dir;
    const reliability::RunResult r = reliability::Run(
        DRAGONS_PROGRAM, {"--headless", "--frames", "5", "--seed", "3", "--data-dir", dir.str(), "--screen",
                          "540x1170", "--ads", "never", "--account", "none"});
    EXPECT_EQ(r.exitCode, 0) << r.err;
}
