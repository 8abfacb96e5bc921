// The program's driver and bot switches: what they accept and the one-line errors.

#include <gtest/gtest.h>

#include "app/Options.h"

TEST(DriveOptionsTest, DriverAndBotSwitches) {
    std::string error;
    auto o = ParseOptions({"--headless", "--drive-port", "7777", "--drive-token", "abc", "--autoplay",
                           "--bot-ads", "skip", "--bot-profile", "hurried"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->drivePort, 7777);
    EXPECT_EQ(o->driveToken, "abc");
    EXPECT_TRUE(o->autoplay);
    EXPECT_FALSE(o->botAds);
    EXPECT_EQ(o->botProfile, "hurried");
    o = ParseOptions({"--drive"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->drive);
    EXPECT_TRUE(o->botAds);
    EXPECT_EQ(o->botProfile, "careful");

    struct Case {
        std::vector<std::string> args;
        const char* error;
    } cases[] = {
        {{"--drive-port", "70000"}, "--drive-port needs a port number from 0 to 65535, got '70000'"},
        {{"--drive-port", "x"}, "--drive-port needs a port number from 0 to 65535, got 'x'"},
        {{"--drive-port"}, "option --drive-port needs a value"},
        {{"--drive-port", "1", "--drive-token", "a b"},
         "--drive-token needs 1 to 256 characters without spaces, "
         "quotes or backslashes"},
        {{"--drive-token", "abc"}, "--drive-token needs --drive-port"},
        {{"--drive", "--drive-port", "1"}, "--drive and --drive-port are two ways of one driver; pick one"},
        {{"--drive", "--autoplay"},
         "--autoplay cannot share the frames of --drive; use --drive-port to watch the bot"},
        {{"--bot-ads", "maybe"}, "--bot-ads needs take or skip, got 'maybe'"},
        {{"--bot-profile", "lazy"}, "--bot-profile needs careful, casual, hurried or ads, got 'lazy'"},
    };
    for (const Case& c : cases) {
        error.clear();
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
}
