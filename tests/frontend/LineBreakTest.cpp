// Line breaking of label texts: where the Unicode rules let a line end, and the greedy
// fill, measured in characters (one unit each) so the cases read as plain strings.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frontend/LineBreak.h"

namespace {

using frontend::WrapLines;
using Lines = std::vector<std::string>;

/// One unit per character (a UTF-8 lead byte or an ASCII byte).
int Chars(std::string_view s) {
    int n = 0;
    for (char c : s)
        n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

TEST(LineBreakTest, LinesEndOnlyWhereTheRulesAllow) {
    struct Case {
        const char* name;
        const char* text;
        int width;
        Lines expected;
    } cases[] = {
        // A closing mark never starts a line: the last ideograph goes down with it.
        {"full stop", "点击开始游戏。", 6, {"点击开始游", "戏。"}},
        {"comma", "本游戏为合成休闲类游戏，画面", 11, {"本游戏为合成休闲类游", "戏，画面"}},
        // An opening mark never ends a line.
        {"opening bracket", "合成（两个）", 3, {"合成", "（两", "个）"}},
        // "2." keeps its sentence on its line; the space is a break and is not shown.
        {"numbered item",
         "2. 本游戏为合成休闲类游戏，画面为卡通风格。",
         12,
         {"2. 本游戏为合成休闲类", "游戏，画面为卡通风格。"}},
        // Line feeds end lines; an empty line stays.
        {"line feeds", "1. 第一\n\n2. 第二", 10, {"1. 第一", "", "2. 第二"}},
        // Latin words break at spaces, and a word wider than the line between characters.
        {"words", "merge two units", 9, {"merge two", "units"}},
        {"long word", "abcdefghij", 4, {"abcd", "efgh", "ij"}},
        {"no width", "点击开始游戏。很长的一行", 0, {"点击开始游戏。很长的一行"}},
        {"empty", "", 5, {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WrapLines(c.text, c.width, Chars), c.expected) << c.name;
}

TEST(LineBreakTest, AClosingMarkIsNeverAloneAtALineStart) {
    // The age notice of the loading screen, at every width a label could give it.
    const std::string notice = "1. 本游戏适合12岁以上玩家。\n2. 本游戏为合成休闲类游戏，画面为卡通风格。\n"
                               "3. 请合理安排游戏时间，注意休息。";
    for (int width = 4; width <= 30; ++width)
        for (const std::string& line : WrapLines(notice, width, Chars)) {
            SCOPED_TRACE(width);
            EXPECT_LE(Chars(line), width);
            for (const char* mark : {"。", "，"})
                EXPECT_NE(line.rfind(mark, 0), 0u) << "line starts with " << mark << ": " << line;
            EXPECT_NE(line, "2.");
        }
}

} // namespace
