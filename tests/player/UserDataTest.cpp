// The player record: defaults, JSON form, older and damaged texts, dates, scenes.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstring>

#include "PlayerFixture.h"
#include "player/UserData.h"

namespace {

// The exact text of a new record. It is compared as a string, so field order and number form count
// too: gold of 2 is written as 2.0. The board has 15 cells, with -1 for an empty one; unit 51
// stands at index 11 and unit 1 at index 12.
constexpr const char* DefaultJson =
    R"({"goldNum":2.0,"leftLevel":1,"rightLevel":1,"level":1,)"
    R"("monsterArr":[-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,-1,51,1,-1,-1],"gameCount":0,"vibState":1,)"
    R"("soundState":1,"musicState":1,"sceneId":2,"combatValue":0,"tutorialStep":0,"attackMaxLv":1,)"
    R"("longMaxLv":1,"rateTimestamp":0,"rateState":-1,"sceneList":[2]})";

} // namespace

TEST(UserDataTest, NewRecordIsWrittenInFieldOrderWithDefaults) {
    EXPECT_EQ(UserData().ToJson(), DefaultJson);
}

// Each field gets a value other than its default, so one that is left out of either the writing or
// the reading makes the records differ.
TEST(UserDataTest, EveryFieldRoundTrips) {
    UserData r;
    r.leftLevel = 60, r.rightLevel = 75, r.level = 230, r.gameCount = 9, r.vibState = 0, r.soundState = 0;
    r.musicState = 0, r.sceneId = 5, r.combatValue = 1234, r.tutorialStep = 6, r.attackMaxLv = 7;
    r.longMaxLv = 58, r.rateTimestamp = 1700000000, r.rateState = 1;
    r.monsterArr = {1, 2, 3, -1, 51, 52, -1, -1, -1, -1, -1, -1, -1, -1, 50};
    r.sceneList = {2, 4, 3};

    // The list covers fractions with no exact binary form, a negative value, both ends of the
    // positive float range, and 16777217, which a float can only hold as 16777216.
    for (float gold : {2.1f, 0.1f, -0.5f, 123456.789f, 1e10f, FLT_MAX, FLT_TRUE_MIN, 16777217.0f}) {
        r.goldNum = gold;
        UserData back;
        std::string error;
        ASSERT_TRUE(UserData::FromJson(r.ToJson(), back, error)) << error;
        EXPECT_EQ(back, r) << r.ToJson();
        // Comparing the bytes is stricter than ==, which would take 0 and -0 as equal.
        EXPECT_EQ(std::memcmp(&back.goldNum, &gold, sizeof gold), 0) << gold;
    }
    // The nearest float to 2.1 is about 2.0999999, yet 2.1 is the shortest text that reads back to
    // the same float, so that is what the save must hold.
    r.goldNum = 2.1f;
    EXPECT_NE(r.ToJson().find(R"("goldNum":2.1,)"), std::string::npos) << "shortest exact text";
}

TEST(UserDataTest, OlderTextTakesDefaultsAndFillsTheBoard) {
    UserData r;
    std::string error;
    ASSERT_TRUE(
        UserData::FromJson(R"({"goldNum":50,"level":7,"monsterArr":[3,-1,51],"extra":"ignored"})", r, error))
        << error;
    // Fields missing from the text keep their defaults, the unknown "extra" is passed over, and
    // the three cells given are followed by twelve of -1 to make 15.
    UserData expected;
    expected.goldNum = 50;
    expected.level = 7;
    expected.monsterArr = {3, -1, 51, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
    EXPECT_EQ(r, expected);

    // r still holds 50 gold and level 7 from the first text. Ending equal to a new record shows
    // that FromJson starts from defaults and doesn't merge into what it is given, and that a null
    // list counts as a missing one.
    ASSERT_TRUE(UserData::FromJson(R"({"sceneList":null})", r, error));
    EXPECT_EQ(r, UserData());
}

TEST(UserDataTest, DamagedTextIsRejectedAndLeavesTheRecord) {
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string texts[] = {
        "",
        "not json",
        R"([1,2])",
        R"({"level":"3"})",
        R"({"level":3.5})",
        R"({"level":99999999999})",
        R"({"goldNum":"2"})",
        R"({"monsterArr":[1,"a"]})",
        R"({"sceneList":4})",
        R"({"goldNum":2.0)",
        // Nesting far past the record's own, anywhere: refused before it can exhaust the stack.
        R"({"monsterArr":)" + deep + "}",
        R"({"level":7,"extra":)" + deep + R"(,"sceneList":[2]})",
    };
    for (const std::string& text : texts) {
        UserData r;
        // 42 is neither the default nor a level in any of the texts, so a half-finished read would
        // show. The last text, for one, has a good level of 7 before the part that must be
        // refused.
        r.level = 42;
        std::string error;
        EXPECT_FALSE(UserData::FromJson(text, r, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
        EXPECT_EQ(r.level, 42) << text;
    }

    // Brackets inside a string are text, not nesting.
    UserData r;
    std::string error;
    // The escaped quote keeps the string open over the bracket after it. A depth count that ended
    // the string there would take that bracket for structure.
    EXPECT_TRUE(UserData::FromJson(R"({"level":7,"note":")" + deep + R"(\"]"})", r, error)) << error;
    EXPECT_EQ(r.level, 7);
}

TEST(UserDataTest, ScenesAreKeptOnceInUnlockOrder) {
    UserData r;
    r.AddScene(4);
    r.AddScene(2);
    r.AddScene(3);
    r.AddScene(4);
    // Scene 2 comes from the defaults and so stays first, and the second 4 neither adds an entry
    // nor moves the old one.
    EXPECT_EQ(r.sceneList, (std::vector<int>{2, 4, 3}));
    EXPECT_TRUE(r.IsExistScene(3));
    EXPECT_FALSE(r.IsExistScene(5));
}

// ---- local dates ----

class UserDataTimeTest : public ::testing::Test {
protected:
    void SetUp() override { world = std::make_unique<engine::World>(); }
    void TearDown() override { world.reset(); }

    /// Unix time of a wall-clock reading in a zone offset hours east of UTC.
    static std::time_t At(int year, int month, int day, int hour, int minute, int second, int offsetHours) {
        // tm counts years from 1900 and months from 0. timegm reads the fields as UTC whatever
        // zone the process is in, and taking off the offset gives the real moment: 10:00 at offset
        // 8 is 02:00 UTC.
        std::tm tm{};
        tm.tm_year = year - 1900, tm.tm_mon = month - 1, tm.tm_mday = day;
        tm.tm_hour = hour, tm.tm_min = minute, tm.tm_sec = second;
        return timegm(&tm) - offsetHours * 3600;
    }
    static void ClockAt(std::time_t t) {
        // t is captured by value because the clock is called after this function has returned.
        UserData::SetClock([t] { return t; });
    }
    std::unique_ptr<engine::World> world;
};

TEST_F(UserDataTimeTest, ToTimestampCountsLocalWallClockSeconds) {
    {
        ScopedTimeZone zone("UTC0");
        ClockAt(1700000000);
        EXPECT_EQ(UserData::ToTimestamp(), 1700000000);
    }
    {
        // The sign in a zone string of this form is reversed: CST-8 is eight hours east of UTC.
        ScopedTimeZone zone("CST-8"); // fixed offset since 1970: the Unix time
        ClockAt(1700000000);
        EXPECT_EQ(UserData::ToTimestamp(), 1700000000);
    }
    {
        // Summer time now but not at the epoch in January: one hour more than Unix time.
        ScopedTimeZone zone("EST5EDT,M3.2.0,M11.1.0");
        // In July this zone is four hours behind UTC, but at the epoch it was five behind, so the
        // wall clock has moved on 3600 seconds more than Unix time.
        ClockAt(At(2024, 7, 1, 12, 0, 0, 0));
        EXPECT_EQ(UserData::ToTimestamp(), At(2024, 7, 1, 12, 0, 0, 0) + 3600);
    }
}

TEST_F(UserDataTimeTest, IsNewDayComparesLocalDates) {
    ScopedTimeZone zone("CST-8");
    struct Row {
        std::time_t record, now;
        bool expected;
        const char* why;
    };
    // The rows fit three separate tests, where a greater year, month or day is enough by itself.
    // From 10 March back to 20 February counts as new because 20 is above 10, while from 9 June
    // back to 8 June nothing is greater.
    const Row rows[] = {
        {At(2023, 12, 20, 10, 0, 0, 8), At(2024, 1, 5, 10, 0, 0, 8), true, "earlier year"},
        {At(2024, 1, 5, 9, 0, 0, 8), At(2024, 1, 5, 23, 0, 0, 8), false, "same day"},
        {At(2024, 1, 5, 9, 0, 0, 8), At(2024, 1, 6, 8, 0, 0, 8), true, "next day"},
        {At(2024, 1, 31, 9, 0, 0, 8), At(2024, 2, 1, 8, 0, 0, 8), true, "earlier month, later day"},
        {At(2024, 1, 5, 23, 59, 59, 8), At(2024, 1, 6, 0, 0, 1, 8), true, "local midnight, same UTC day"},
        {At(2024, 1, 6, 7, 0, 0, 8), At(2024, 1, 6, 9, 0, 0, 8), false, "UTC midnight, same local day"},
        {At(2024, 3, 10, 9, 0, 0, 8), At(2024, 2, 20, 9, 0, 0, 8), true, "day test without equal months"},
        {At(2025, 1, 1, 9, 0, 0, 8), At(2024, 12, 31, 9, 0, 0, 8), true, "month test without equal years"},
        {At(2024, 6, 9, 9, 0, 0, 8), At(2024, 6, 8, 9, 0, 0, 8), false, "a later day"},
        {0, At(2024, 1, 5, 10, 0, 0, 8), true, "never"},
    };
    for (const auto& row : rows) {
        ClockAt(row.record);
        // The record is made by the same call that stamps a save, so both sides of the comparison
        // are in local wall-clock seconds.
        const int recordTime = UserData::ToTimestamp();
        ClockAt(row.now);
        // A record of 0 stands for a save that was never stamped and is passed as it is, not in
        // its converted form.
        EXPECT_EQ(UserData::IsNewDay(row.record == 0 ? 0 : recordTime), row.expected) << row.why;
    }
}
