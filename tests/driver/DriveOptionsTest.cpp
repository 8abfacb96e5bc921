// The program's driver and bot switches: what they accept and the one-line errors.

#include <cstdlib>

#include <gtest/gtest.h>

#include "app/Options.h"
#include "common/TempDir.h"

// Parses a full command line and a short one, then a table of refused ones. ParseOptions gives
// back a value that tests as empty on failure and puts the reason in error, so each success is
// asserted before its fields are read.
TEST(DriveOptionsTest, DriverAndBotSwitches) {
    std::string error;
    auto o = ParseOptions({"--headless", "--drive-port", "7777", "--drive-token", "abc", "--autoplay",
                           "--bot-ads", "skip", "--bot-profile", "hurried"},
                          error);
    ASSERT_TRUE(o) << error;
    EXPECT_EQ(o->drivePort, 7777);
    EXPECT_EQ(o->driveToken, "abc");
    EXPECT_TRUE(o->autoplay);
    // The word skip turns botAds off; the table below shows that a word other than take or skip is
    // refused.
    EXPECT_FALSE(o->botAds);
    EXPECT_EQ(o->botProfile, "hurried");
    o = ParseOptions({"--drive"}, error);
    ASSERT_TRUE(o) << error;
    EXPECT_TRUE(o->drive);
    // Neither bot switch was given this time, so this line and the next hold the defaults: ads are
    // taken and the profile is careful.
    EXPECT_TRUE(o->botAds);
    EXPECT_EQ(o->botProfile, "careful");

    // Each row is a command line that must fail, with its whole message. The texts are compared
    // for equality further down, so a change of wording in the parser has to be made here too.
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
        {{"--drive-token-file", "f"}, "--drive-token-file needs --drive-port"},
        {{"--drive-port", "1", "--drive-token-file", ""}, "--drive-token-file needs a file"},
        {{"--drive-port", "1", "--drive-token", "a", "--drive-token-file", "f"},
         "--drive-token and --drive-token-file both name the token; pick one"},
        {{"--drive", "--drive-port", "1"}, "--drive and --drive-port are two ways of one driver; pick one"},
        {{"--drive", "--autoplay"},
         "--autoplay cannot share the frames of --drive; use --drive-port to watch the bot"},
        {{"--bot-ads", "maybe"}, "--bot-ads needs take or skip, got 'maybe'"},
        {{"--bot-profile", "lazy"}, "--bot-profile needs careful, casual, hurried or ads, got 'lazy'"},
    };
    for (const Case& c : cases) {
        // One string serves all rows. Without the clearing, a parser that failed silently could
        // pass on the message of the row before.
        error.clear();
        EXPECT_FALSE(ParseOptions(c.args, error)) << c.args[0];
        EXPECT_EQ(error, c.error);
    }
}

// Shows which source wins: a token file or a token given as an option beats the environment, and
// the environment counts only with a port. With no source at all, resolving still succeeds and
// leaves the token unset.
TEST(DriveOptionsTest, TheTokenComesFromAFileOrTheEnvironment) {
    testing_support::TempDir dir;
    // Only the first line is the token, and its carriage return goes too: the expected value is
    // file-secret.
    dir.Write("good", "file-secret\r\nsecond line\n");
    dir.Write("spaced", "two words\n");
    dir.Write("empty", "");
    // 5000 characters are far over the 256 a token may have, so this file is refused just like one
    // whose first line holds a space.
    dir.Write("long", std::string(5000, 'a'));
    struct Case {
        std::vector<std::string> args;
        const char* environment; // DRAGONS_DRIVE_TOKEN, or null
        const char* token;       // the token chosen, or null for none
        const char* error;       // or null when it resolves
    } cases[] = {
        {{"--drive-port", "0", "--drive-token-file", dir.str() + "/good"},
         "env-secret",
         "file-secret",
         nullptr},
        {{"--drive-port", "0"}, "env-secret", "env-secret", nullptr},
        {{"--drive-port", "0", "--drive-token", "given"}, "env-secret", "given", nullptr},
        {{"--drive-port", "0"}, nullptr, nullptr, nullptr},
        {{"--drive"}, "env-secret", nullptr, nullptr},
        {{"--drive-port", "0"}, "has space", nullptr, "DRAGONS_DRIVE_TOKEN needs 1 to 256 characters"},
        {{"--drive-port", "0", "--drive-token-file", dir.str() + "/missing"},
         nullptr,
         nullptr,
         "cannot read the token file"},
        {{"--drive-port", "0", "--drive-token-file", dir.str() + "/spaced"},
         nullptr,
         nullptr,
         "does not start with a token"},
        {{"--drive-port", "0", "--drive-token-file", dir.str() + "/empty"},
         nullptr,
         nullptr,
         "does not start with a token"},
        {{"--drive-port", "0", "--drive-token-file", dir.str() + "/long"},
         nullptr,
         nullptr,
         "does not start with a token"},
    };
    for (const Case& c : cases) {
        // The last argument and the environment value together tell the rows apart in a failure
        // message.
        const std::string what = c.args.back() + " / " + (c.environment ? c.environment : "-");
        // The environment belongs to the whole test process, so each row sets or removes the
        // variable itself and does not depend on the row before.
        if (c.environment)
            ::setenv(kDriveTokenVariable, c.environment, 1);
        else
            ::unsetenv(kDriveTokenVariable);
        std::string error;
        auto o = ParseOptions(c.args, error);
        ASSERT_TRUE(o) << error;
        bool resolved = ResolveDriveToken(*o, error);
        // Checked before the outcome, because the variable has to be gone in every row: also where
        // another source won, where resolving failed, and where --drive has no use for a token.
        EXPECT_EQ(std::getenv(kDriveTokenVariable), nullptr)
            << what << ": nothing the game starts inherits it";
        if (c.error) {
            EXPECT_FALSE(resolved) << what;
            // Here a fragment is enough, unlike the parser's messages above, which are compared
            // whole.
            EXPECT_NE(error.find(c.error), std::string::npos) << what << " -> " << error;
            continue;
        }
        ASSERT_TRUE(resolved) << what << ": " << error;
        // The text (none) stands in for a missing token on both sides, so a null in the table and
        // an unset option compare as equal texts.
        EXPECT_EQ(o->driveToken.value_or("(none)"), c.token ? c.token : "(none)") << what;
    }
}
