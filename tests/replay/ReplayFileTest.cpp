// The replay file: what is written reads back exactly, and every damaged, truncated or
// foreign file is refused with one line naming where.

#include <gtest/gtest.h>

#include "replay/ReplayFile.h"

using namespace replay;

namespace {

// Supplies values that are easy to lose on the way: the seed 4000000000 is above 2147483647 and so
// needs an unsigned 32-bit number, and the options stand out of name order.
StartState SomeStart() {
    StartState s;
    s.version = "9.9";
    s.tables = "abcdef0123456789";
    s.seed = 4000000000u;
    s.options = {{"screen", "1080x2340"}, {"ads", "never"}};
    // The explicit length keeps what follows the zero byte after "some"; without it the string
    // would end there. The 15 bytes are the 14 written ones plus the literal's closing zero.
    s.save = std::string("\xEF\xBB\xBFsome\0bytes\xff", 15);
    return s;
}

std::string Header() {
    return HeaderLine(SomeStart()) + "\n";
}

} // namespace

TEST(ReplayFileTest, WhatIsWrittenReadsBackToTheBit) {
    // Positions no short decimal holds exactly, and frame times off the fixed one.
    const engine::PointerInput drag{engine::PointerAction::Move, {504.34122f, 631.20166f}, -1};
    const engine::PointerInput finger{engine::PointerAction::Down, {0.1f, 1e-3f}, 3};
    Json digest = {{"gold", 104.700005f}, {"board", {1, -1}}, {"state", "Ready"}};
    // Both pointer lines carry frame 5, so one frame may hold several events. The dt line starts
    // at frame 7 and lists one time per frame from there.
    std::string text = Header() + PointerLine(5, drag) + "\n" + PointerLine(5, finger) + "\n" +
                       ApplicationLine(6, EventKind::Pause, true) + "\n" +
                       FrameTimesLine(7, {16702, 0, 333333}) + "\n" + DigestLine(60, digest) + "\n" +
                       EndLine(61) + "\n";
    Replay r;
    std::string error;
    ASSERT_TRUE(Parse(text, r, error)) << error;
    EXPECT_EQ(r.start.version, "9.9");
    EXPECT_EQ(r.start.seed, 4000000000u);
    EXPECT_EQ(r.start.save, SomeStart().save);
    // Options read back sorted by name: "ads" comes first although SomeStart puts "screen" first.
    const std::vector<std::pair<std::string, std::string>> options = {{"ads", "never"},
                                                                      {"screen", "1080x2340"}};
    EXPECT_EQ(r.start.options, options);
    // The two pointer lines and the pause line count as events; frame times and digests are kept
    // in maps of their own, keyed by frame.
    ASSERT_EQ(r.events.size(), 3u);
    EXPECT_EQ(r.events[0].pointer.position.x, drag.position.x);
    EXPECT_EQ(r.events[0].pointer.position.y, drag.position.y);
    EXPECT_EQ(r.events[1].pointer.position.x, 0.1f);
    EXPECT_EQ(r.events[1].pointer.pointerId, 3);
    EXPECT_EQ(r.events[1].pointer.action, engine::PointerAction::Down);
    EXPECT_EQ(r.events[2].kind, EventKind::Pause);
    // One dt line is spread over consecutive frames: 16702 belongs to frame 7, 0 to frame 8 and
    // 333333 to frame 9.
    EXPECT_EQ(r.frameTimes, (std::map<long, long>{{7, 16702}, {8, 0}, {9, 333333}}));
    EXPECT_EQ(r.digests.at(60), digest);
    EXPECT_EQ(r.frames, 61);
    EXPECT_TRUE(r.ended);
    // A measured frame time steps the same float it was recorded from.
    const float measured = QuantizedFrameTime(0.0167023456);
    // 0.0167023456 s is about 16702.35 microseconds, while the file holds whole ones. Once
    // quantized, a time must survive the way to microseconds and back unchanged, or a replay would
    // step by a slightly different float than the recording did.
    EXPECT_EQ(QuantizedFrameTime(FrameTimeMicros(measured) / 1e6), measured);
}

TEST(ReplayFileTest, LinesAfterTheEndAreIgnoredAndCounted) {
    // One line past the end line, one before it that names a later frame.
    std::string text =
        Header() +
        "[10,\"move\",1,2]\n[25,\"up\",1,2]\n[20,\"end\"]\n[30,\"down\",1,2]\n[31,\"digest\",{}]\n";
    Replay r;
    std::string error;
    ASSERT_TRUE(Parse(text, r, error)) << error;
    // The end line sets the length to 20, although an event for frame 25 stands before it.
    EXPECT_EQ(r.frames, 20);
    EXPECT_EQ(r.events.size(), 1u);
    // The count is made of the "up" at 25 and the "down" at 30. The digest at 31 is no event and
    // does not add to it.
    EXPECT_EQ(r.ignoredEvents, 2);
}

TEST(ReplayFileTest, AFileCutShortWithoutItsEndStillPlaysToItsLastLine) {
    // What a crash leaves of a --record file: every whole line up to the last.
    std::string text = Header() + "[10,\"move\",1,2]\n[60,\"digest\",{\"level\":1}]\n";
    Replay r;
    std::string error;
    ASSERT_TRUE(Parse(text, r, error)) << error;
    EXPECT_FALSE(r.ended);
    // Without an end line the length is the frame of the last line, here the digest at 60.
    EXPECT_EQ(r.frames, 60);
}

TEST(ReplayFileTest, DamagedOrForeignFilesAreRefusedWithTheirLine) {
    const std::string h = Header();
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"", "empty: no header line"},
        {"\n\n", "empty: no header line"},
        {"{\"name\":\"something else\"}\n", "line 1: not a replay file (no header line)"},
        {"PK\x03\x04\x14\0\0\0", "line 1: not JSON (the file may be cut short)"},
        {h.substr(0, h.size() / 2), "line 1: not JSON (the file may be cut short)"},
        {"{\"replay\":2}\n", "line 1: replay layout 2 is not the one this build reads (1)"},
        {"{\"replay\":1,\"version\":\"1\",\"tables\":\"x\",\"seed\":-1,\"save\":null}\n",
         "line 1: the header's \"seed\" is missing or not a whole number from 0 to 4294967295"},
        {"{\"replay\":1,\"version\":\"1\",\"tables\":\"x\",\"seed\":1,\"save\":\"***\"}\n",
         "line 1: the header's \"save\" is not Base64"},
        {"{\"replay\":1,\"version\":\"1\",\"tables\":\"x\",\"seed\":1}\n",
         "line 1: the header's \"save\" is missing"},
        {h + "[10,\"move\",1,2]\n[11,\"mo", "line 3: not JSON (the file may be cut short)"},
        {h + "[0,\"move\",1,2]\n", "line 2: the frame is not a whole number from 1 to 1000000000"},
        {h + "[1.5,\"move\",1,2]\n", "line 2: the frame is not a whole number from 1 to 1000000000"},
        {h + "[5,\"move\",1e30,2]\n", "line 2: a pointer line needs [frame, kind, x, y]"},
        {h + "[5,\"down\",1,2,99]\n", "line 2: a pointer id must be a whole number from -1 to 64"},
        {h + "[5,\"pause\",1]\n", "line 2: a pause line needs [frame, \"pause\", true or false]"},
        {h + "[5,\"dt\",[16667,-1]]\n", "line 2: a frame time must be whole microseconds from 0 to a second"},
        {h + "[5,\"dt\",[]]\n", "line 2: a dt line needs [frame, \"dt\", [microseconds, ...]]"},
        {h + "[5,\"digest\",[1]]\n", "line 2: a digest line needs [frame, \"digest\", {...}]"},
        {h + "[5,\"teleport\"]\n", "line 2: unknown kind \"teleport\""},
        {h + "{\"replay\":1}\n", "line 2: not a [frame, kind, ...] line"},
        {h + "[5,\"end\"]\n[6,\"end\"]\n", "line 3: a second end line"},
        {h + "[\"5\",\"\xff\xfe\"]\n", "line 2: not JSON"},
        {h + std::string(300, '[') + std::string(300, ']') + "\n", "line 2: nested deeper than 256 levels"},
        {h + "[5,\"" + std::string(100, 'x') + "\"]\n",
         "line 2: unknown kind \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\""},
    };
    for (const auto& c : cases) {
        Replay r;
        std::string error;
        EXPECT_FALSE(Parse(c.text, r, error)) << c.error;
        // Compared as a prefix: the parser may put more detail after the listed words without
        // failing the row.
        EXPECT_EQ(error.substr(0, std::string(c.error).size()), c.error) << "got: " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}
