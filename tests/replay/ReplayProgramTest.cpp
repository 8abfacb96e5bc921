// Replays as the program plays them: a driven session cut three ways (the driver's
// record/stop, and its keep in the middle and at the end) replays every digest; bad files, other builds,
// changed digests and lines past the end each get their one line.

#include <filesystem>
#include <regex>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "common/TempDir.h"
#include "driver/DriveProcess.h"

using drive_test::GameProcess;
using testing_support::ReadBytes;
using testing_support::TempDir;
using testing_support::WriteBytes;

namespace {

struct Outcome {
    int exit = -1;
    std::vector<std::string> out;
    std::string err;
    /// The "replay: ..." line of standard output, if any.
    std::string Summary() const {
        // rfind with position 0 tests whether the line begins with the prefix, and the first such
        // line wins. Without one the result is empty, which fails the callers' comparisons.
        for (const auto& line : out)
            if (line.rfind("replay: ", 0) == 0) return line;
        return {};
    }
};

// Runs the program to its end with no commands: input is closed at once, standard output is read
// until no line comes, and then the exit status is taken.
Outcome Play(const TempDir& dir, std::vector<std::string> args) {
    Outcome run;
    const std::string errFile = dir / "err.log";
    {
        GameProcess game(args, errFile);
        game.CloseInput();
        while (auto line = game.ReadLine(60))
            run.out.push_back(*line);
        run.exit = game.Wait(60);
    }
    run.err = ReadBytes(errFile);
    return run;
}

std::string Corpus(const std::string& name) {
    return std::string(DRAGONS_REPLAYS_DIR) + "/" + name + ".replay";
}

// No reply gives a null value, and a key looked up in that is null as well, so the caller's check
// of "ok" fails without a crash. The false makes parse return a discarded value on bad JSON rather
// than throw.
nlohmann::json Ask(GameProcess& game, const std::string& line) {
    auto reply = game.Ask(line, 60);
    return reply ? nlohmann::json::parse(*reply, nullptr, false) : nlohmann::json();
}

} // namespace

// One session yields three files: kept is written in the middle, cut when the recording stops 150
// frames later, and whole after 90 more. Each is then replayed against the session frame at which
// it was written.
TEST(ReplayProgramTest, ADrivenSessionCutThreeWaysReplaysEveryDigest) {
    TempDir dir;
    const std::string whole = dir / "whole.replay", cut = dir / "cut.replay", kept = dir / "kept.replay";
    long cutEnd = 0, keptEnd = 0, end = 0;
    {
        GameProcess game({"--headless", "--drive", "--data-dir", dir / "data", "--seed", "5"},
                         dir / "game.log");
        ASSERT_EQ(Ask(game, R"({"cmd":"until","panel":"GamePanel","max_frames":1800})")["ok"], true);
        ASSERT_EQ(Ask(game, R"({"cmd":"record","file":")" + cut + R"("})")["ok"], true);
        EXPECT_EQ(Ask(game, R"({"cmd":"record","file":")" + cut + R"("})")["error"],
                  "a recording is already running");
        ASSERT_EQ(Ask(game, R"({"cmd":"drag","from":12,"to":0})")["ok"], true);
        ASSERT_EQ(Ask(game, R"({"cmd":"tap","name":"AttackBtn"})")["ok"], true);
        ASSERT_EQ(Ask(game, R"({"cmd":"step","frames":200})")["ok"], true);
        // Keeping a file leaves the running recording alone: the stop further down still succeeds.
        nlohmann::json keep = Ask(game, R"({"cmd":"keep","file":")" + kept + R"("})");
        ASSERT_EQ(keep["ok"], true) << keep;
        keptEnd = keep["frame"];
        ASSERT_EQ(Ask(game, R"({"cmd":"step","frames":150})")["ok"], true);
        nlohmann::json stop = Ask(game, R"({"cmd":"stop"})");
        ASSERT_EQ(stop["ok"], true) << stop;
        cutEnd = stop["frame"];
        EXPECT_EQ(Ask(game, R"({"cmd":"stop"})")["error"], "no recording is running");
        end = Ask(game, R"({"cmd":"step","frames":90})")["frame"];
        ASSERT_EQ(Ask(game, R"({"cmd":"keep","file":")" + whole + R"("})")["ok"], true);
        ASSERT_EQ(Ask(game, R"({"cmd":"quit"})")["ok"], true);
        EXPECT_EQ(game.Wait(), 0);
    }
    // The frame counts are the session's own, so even the file whose recording was asked for at
    // GamePanel replays from the first frame. A digest falls on every 60th frame and the division
    // drops the rest: 721 frames would give 12.
    for (const auto& [file, frames] : {std::pair{whole, end}, {cut, cutEnd}, {kept, keptEnd}}) {
        Outcome run = Play(dir, {"--headless", "--replay", file});
        EXPECT_EQ(run.exit, 0) << file << "\n" << run.err;
        EXPECT_EQ(run.Summary(), "replay: " + std::to_string(frames) + " frames, " +
                                     std::to_string(frames / 60) + " digests matched")
            << file;
    }
}

TEST(ReplayProgramTest, DamagedTruncatedOrForeignFilesExitTwoWithOneLine) {
    TempDir dir;
    const std::string corpus = ReadBytes(Corpus("battle-won"));
    ASSERT_FALSE(corpus.empty());
    // Two thirds has to fall inside a line for this file to be refused. A cut at a line's end
    // would leave whole lines, and such a file plays to its last one.
    dir.Write("cut.replay", corpus.substr(0, corpus.size() * 2 / 3));
    dir.Write("garbage.replay", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    dir.Write("foreign.replay", "{\"cmd\":\"state\"}\n");
    for (const char* name : {"cut.replay", "garbage.replay", "foreign.replay", "missing.replay"}) {
        Outcome run = Play(dir, {"--headless", "--replay", dir / name});
        EXPECT_EQ(run.exit, 2) << name;
        EXPECT_EQ(run.err.rfind("dragons: replay " + (dir / name) + ": ", 0), 0u) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    }
}

TEST(ReplayProgramTest, AnotherBuildIsRefusedUnlessPlayedAnyway) {
    TempDir dir;
    std::string text = ReadBytes(Corpus("screens"));
    // The version is altered while the tables entry keeps its value, so a differing version alone
    // is enough for the refusal.
    text = std::regex_replace(text, std::regex("\"version\":\"[^\"]*\""), "\"version\":\"0.0-old\"");
    dir.Write("old.replay", text);
    Outcome refused = Play(dir, {"--headless", "--replay", dir / "old.replay"});
    EXPECT_EQ(refused.exit, 2);
    EXPECT_NE(refused.err.find("was recorded by build 0.0-old with tables"), std::string::npos)
        << refused.err;
    EXPECT_NE(refused.err.find("(--replay-anyway plays it all the same)"), std::string::npos) << refused.err;

    Outcome anyway = Play(dir, {"--headless", "--replay", dir / "old.replay", "--replay-anyway"});
    EXPECT_EQ(anyway.exit, 0) << anyway.err;
    // Compared as a prefix, so text may follow the counts. 701 frames hold 11 digests, the last at
    // frame 660.
    EXPECT_EQ(anyway.Summary().rfind("replay: 701 frames, 11 digests matched", 0), 0u) << anyway.Summary();
}

TEST(ReplayProgramTest, TheFirstChangedDigestStopsWithItsFrameAndDifference) {
    TempDir dir;
    std::string text = ReadBytes(Corpus("battle-won"));
    // This text starts the digest line of frame 540 and has to match the corpus byte for byte, so
    // recording battle-won again means copying its new values here.
    const std::string recorded =
        "[540,\"digest\",{\"board\":[5,5,3,-1,-1,54,2,7,52,-1,1,51,53,-1,6],\"enemyHp\":0,"
        "\"gold\":5008.0,";
    const size_t at = text.find(recorded);
    ASSERT_NE(at, std::string::npos) << "re-recorded: update this line";
    // The gold in the file becomes 5009.0 while the game still arrives at 5008.0. The message
    // names the game's value first and the file's second.
    text.replace(at, recorded.size(), std::regex_replace(recorded, std::regex("5008\\.0"), "5009.0"));
    dir.Write("changed.replay", text);
    Outcome run = Play(dir, {"--headless", "--replay", dir / "changed.replay"});
    // Status 1 means the replay ran and differed; a file that is refused gives 2.
    EXPECT_EQ(run.exit, 1);
    EXPECT_NE(run.err.find("replay: frame 540: gold is 5008.0, recorded 5009.0\n"), std::string::npos)
        << run.err;
}

TEST(ReplayProgramTest, LinesPastTheEndAreIgnoredWithALineAndThePlayersFolderIsNeverOpened) {
    TempDir dir;
    // The added event follows the corpus's end line, so it is counted as ignored and the length
    // stays 721.
    dir.Write("longer.replay", ReadBytes(Corpus("battle-won")) + "[99999,\"down\",10,10]\n");
    Outcome run = Play(dir, {"--headless", "--replay", dir / "longer.replay", "--data-dir", dir / "player"});
    EXPECT_EQ(run.exit, 0) << run.err;
    EXPECT_NE(run.err.find("replay: 1 events after the last recorded frame (721) are ignored\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.Summary(), "replay: 721 frames, 12 digests matched");
    EXPECT_FALSE(std::filesystem::exists(dir / "player")) << "the replay ran in a copy of its own save";
}
