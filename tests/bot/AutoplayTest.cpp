// The autoplay bot playing whole sessions of the optimized program from a new save.
// Long simulated sessions: built and run with the release preset only.

#include <memory>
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
    // Both sessions play at once; each is read when it ends.
    testing_support::TempDir dirs[2];
    std::unique_ptr<GameProcess> games[2];
    for (int i = 0; i < 2; ++i)
        games[i] = std::make_unique<GameProcess>(
            std::vector<std::string>{"--autoplay", "--bot-ads", cases[i].ads, "--headless", "--seconds",
                                     cases[i].seconds, "--data-dir", dirs[i].str(), "--seed", "11"},
            dirs[i].str() + "/err.log");
    for (int i = 0; i < 2; ++i) {
        const Case& c = cases[i];
        GameProcess& game = *games[i];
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
