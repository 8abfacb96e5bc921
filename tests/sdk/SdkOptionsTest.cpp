// The program's SDK switches and the settings they set.

#include <gtest/gtest.h>

#include "engine/Settings.h"
#include "sdk/SdkOptions.h"

// Each case lists arguments, the headless flag and the settings expected afterwards. Headless runs
// get a guest account unless "account" says otherwise, while "delay=2.5" sets two values: fill
// "always" and the delay itself.
TEST(SdkOptionsTest, FlagsBecomeSettings) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> args;
        bool headless;
        std::vector<std::pair<std::string, std::string>> expect; // "" = absent
    } cases[] = {
        {{{"ads", "never"}}, false, {{"AdsFill", "never"}, {"LoginStartAccount", ""}}},
        {{{"ads", "delay=2.5"}},
         true,
         {{"AdsFill", "always"}, {"AdsLoadDelay", "2.5"}, {"LoginStartAccount", "guest"}}},
        {{{"ads", "error"}, {"compliance", "1200"}},
         true,
         {{"AdsFill", "error"}, {"ComplianceCode", "1200"}}},
        {{{"account", "none"}}, true, {{"LoginStartAccount", "none"}}},
    };
    for (const auto& c : cases) {
        // Clearing per case keeps an AdsFill left by one row from satisfying the next.
        engine::Settings::Clear();
        std::string error;
        ASSERT_TRUE(sdk::ConfigureFromArgs(c.args, c.headless, error)) << error;
        for (const auto& [k, v] : c.expect)
            EXPECT_EQ(engine::Settings::Get(k, ""), v) << k;
    }
    engine::Settings::Clear();
}

// Refusal is all or nothing. In the last row a valid compliance code precedes a bad ads value, yet
// ComplianceCode must stay unset. Headless is true throughout, so the automatic guest account must
// be held back as well.
TEST(SdkOptionsTest, BadValuesAreRefusedWithoutApplyingAnything) {
    // Numbers must be complete and not negative: "2s" fails on its tail and "-1" on its sign.
    const std::vector<std::pair<std::string, std::string>> bad[] = {
        {{"ads", "sometimes"}}, {{"ads", "delay="}},     {{"ads", "delay=-1"}},
        {{"ads", "delay=2s"}},  {{"compliance", "abc"}}, {{"compliance", ""}},
        {{"account", "guest"}}, {{"volume", "3"}},       {{"compliance", "1000"}, {"ads", "maybe"}},
    };
    for (const auto& args : bad) {
        engine::Settings::Clear();
        std::string error;
        EXPECT_FALSE(sdk::ConfigureFromArgs(args, true, error));
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(engine::Settings::Has("ComplianceCode"));
        EXPECT_FALSE(engine::Settings::Has("LoginStartAccount"));
    }
    engine::Settings::Clear();
}
