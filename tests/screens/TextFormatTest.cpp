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

TEST(TextFormatTest, NumbersUseSevenSignificantDigits) {
    struct Case {
        float value;
        const char* expected;
    } cases[] = {
        {1234567.0f, "1234567"},
        {2.5f, "2.5"},
        {12345678.0f, "1.234568E+07"},
        {0.0f, "0"},
        {3.2f, "3.2"},
        {-4.0f, "-4"},
        {100.0f, "100"},
        {2.3f, "2.3"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFormat::Number(c.value), c.expected) << c.value;
}

TEST(TextFormatTest, PercentIsAWholeNumber) {
    EXPECT_EQ(TextFormat::Percent(0), "0%");
    EXPECT_EQ(TextFormat::Percent(0.456f), "46%");
    EXPECT_EQ(TextFormat::Percent(1), "100%");
}

} // namespace
