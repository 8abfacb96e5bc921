// The screens' text formats: positional arguments, a missing argument, and the numbers
// of gold, prices and the loading bar.

#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "screens/TextFormat.h"

namespace {

TEST(TextFormatTest, FillsPositionalArguments) {
    EXPECT_EQ(TextFormat::Format("第{0}关", 12), "第12关");
    EXPECT_EQ(TextFormat::Format("{0}/{0}", 340), "340/340");
    EXPECT_EQ(TextFormat::Format("{0}/{1}", 12, 340), "12/340");
    EXPECT_EQ(TextFormat::Format("+${0}", 0), "+$0");
}

TEST(TextFormatTest, AMissingArgumentDropsItsPlaceholderWithOneWarning) {
    struct Case {
        const char* pattern;
        const char* expected;
    } cases[] = {
        {"{0}/{1}", "7/"},       {"{1} left", " left"}, {"{0} of {1}", "7 of "},
        {"{0} and {", "7 and "}, {"{x}", ""},
    };
    for (const Case& c : cases) {
        engine::LogCapture log;
        EXPECT_EQ(TextFormat::Format(c.pattern, 7), c.expected) << c.pattern;
        ASSERT_EQ(log.Lines().size(), 1u) << c.pattern;
        EXPECT_EQ(log.Lines()[0].type, engine::LogType::Warning);
        EXPECT_EQ(log.Lines()[0].text, std::string("the text format lacks an argument") + c.pattern);
    }
}

TEST(TextFormatTest, GoldReadsToATenthAndInThousandsFromTenThousand) {
    struct Case {
        double value;
        const char* expected;
    } cases[] = {
        // the float noise of a kept gold total
        {68.30003f, "68.3"},
        {89.89999f, "89.9"},
        {986.7999f, "986.8"},
        // whole and empty values lose the ".0"; a tenth below the rounding shows none
        {100.0f, "100"},
        {0.0f, "0"},
        {0.04f, "0"},
        {-0.04f, "0"},
        {2.5f, "2.5"},
        {-4.0f, "-4"},
        {-12.25f, "-12.3"},
        // thousands: below 10,000 whole, then K, then M
        {9999.9f, "9999.9"},
        {9999.96f, "10K"},
        {10000.0f, "10K"},
        {12345.0f, "12.3K"},
        {999949.0f, "999.9K"},
        {999960.0f, "1M"},
        {1234567.0f, "1.2M"},
        {12345678.0f, "12.3M"},
        {-25000.0f, "-25K"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFormat::Gold(c.value), c.expected) << c.value;
}

TEST(TextFormatTest, PercentIsAWholeNumber) {
    EXPECT_EQ(TextFormat::Percent(0), "0%");
    EXPECT_EQ(TextFormat::Percent(0.456f), "46%");
    EXPECT_EQ(TextFormat::Percent(1), "100%");
}

} // namespace
