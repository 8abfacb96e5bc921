// The save tool, run as a program on files the game's own code wrote.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "PlayerFixture.h"
#include "player/JsonTools.h"
#include "player/UserData.h"

namespace {

// status holds what pclose returns, which is a wait status and not the bare exit code, so the
// tests only compare it with 0. It stays -1 if the pipe could not be opened.
struct ToolRun {
    int status;
    std::string out;
};

ToolRun Savetool(const std::string& args) {
    // A shell splits args at spaces, so the paths given must not contain any. Error output is
    // dropped, leaving only standard output in out.
    const std::string command = std::string(SAVETOOL_PATH) + " " + args + " 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    ToolRun run{-1, {}};
    if (!pipe) return run;
    char buffer[4096];
    // Output is read to its end before pclose waits for the program, which could otherwise block
    // on a full pipe. Appending by count keeps NUL bytes.
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    run.status = pclose(pipe);
    return run;
}

} // namespace

class SavetoolTest : public PlayerFixture {};

TEST_F(SavetoolTest, DecodePrintsTheGamesJsonExactly) {
    UserData r;
    r.goldNum = 77.25f;
    r.level = 9;
    JsonTools::WriteJson("dragons.korvel", r);

    const ToolRun run = Savetool("decode " + SavePath());
    EXPECT_EQ(run.status, 0);
    // The whole output is compared, so even an added line break would fail.
    EXPECT_EQ(run.out, r.ToJson());
}

TEST_F(SavetoolTest, EncodeWritesASaveTheGameReads) {
    testing_support::TempDir folder;
    testing_support::WriteBytes(folder / "record.json", R"({"level":12,"goldNum":5.5,"monsterArr":[3]})");
    std::filesystem::create_directories(AppPath::JsonPath());
    ASSERT_EQ(Savetool("encode " + (folder / "record.json") + " " + SavePath()).status, 0);

    UserData expected;
    // Starting from a default record, the one-entry list sets cell 0 to 3, while cells 11 and 12
    // must read as -1.
    expected.level = 12;
    expected.goldNum = 5.5f;
    expected.monsterArr[0] = 3;
    expected.monsterArr[11] = -1;
    expected.monsterArr[12] = -1;
    EXPECT_EQ(JsonTools::ReadJson<UserData>("dragons.korvel"), expected);
}

TEST_F(SavetoolTest, SettingsFileSelectsAnotherKey) {
    testing_support::TempDir folder;
    testing_support::WriteBytes(folder / "settings.json", R"({"StrKey":"abcdefgh","StrIV":"12345678"})");
    testing_support::WriteBytes(folder / "record.json", "{}");
    const std::string settings = " --settings " + (folder / "settings.json");

    ASSERT_EQ(
        Savetool("encode " + (folder / "record.json") + " " + (folder / "other.korvel") + settings).status,
        0);
    // The empty object "{}" comes back as the full default record, so fields absent from the input
    // are filled in on the way.
    EXPECT_EQ(Savetool("decode " + (folder / "other.korvel") + settings).out, UserData().ToJson());
    EXPECT_NE(Savetool("decode " + (folder / "other.korvel")).status, 0); // the packaged key cannot read it
}

TEST_F(SavetoolTest, BadInputFailsWithoutWriting) {
    testing_support::TempDir folder;
    testing_support::WriteBytes(folder / "bad.json", R"({"level":"twelve"})");
    // The text "twelve" stands where level needs a number. The next check shows that the failure
    // leaves no output file behind.
    EXPECT_NE(Savetool("encode " + (folder / "bad.json") + " " + (folder / "out.korvel")).status, 0);
    EXPECT_FALSE(std::filesystem::exists(folder / "out.korvel"));
    EXPECT_NE(Savetool("decode " + (folder / "absent.korvel")).status, 0);
    EXPECT_NE(Savetool("").status, 0);
}
