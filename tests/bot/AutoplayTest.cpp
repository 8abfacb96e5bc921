// The autoplay bot playing whole sessions of the optimized program from a new save.
// Long simulated sessions: built and run with the release preset only.

#include <regex>

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "driver/DriveProcess.h"

using drive_test::GameProcess;

TEST(AutoplayTest, FromANewSaveWinsAtLeastFiveLevelsAndEndsCleanly) {
    // Half an hour watching every rewarded video it is offered; ten minutes with none.
    struct Case {
        const char* ads;
        const char* seconds;
    } cases[] = {{"take", "1800"}, {"skip", "600"}};
    for (const Case& c : cases) {
        testing_support::TempDir dir;
        GameProcess game({"--autoplay", "--bot-ads", c.ads, "--headless", "--seconds", c.seconds,
                          "--data-dir", dir.str(), "--seed", "11"},
                         dir.str() + "/err.log");
        auto summary = game.ReadLine(110);
        ASSERT_TRUE(summary) << c.ads << "\n" << game.Log().substr(0, 4000);
        EXPECT_EQ(game.Wait(10), 0) << c.ads;
        std::smatch m;
        ASSERT_TRUE(std::regex_search(*summary, m, std::regex("levels won (\\d+) lost (\\d+), level (\\d+)")))
            << *summary;
        EXPECT_GE(std::stoi(m[1]), 5) << *summary;
        EXPECT_EQ(std::stoi(m[3]), std::min(230, 1 + std::stoi(m[1])))
            << "every win raised the level: " << *summary;
        EXPECT_NE(summary->find(std::string("simulated time ") + c.seconds + ".0 s"), std::string::npos)
            << *summary;
    }
}
