/*
 * Runs the built tablegen program as a child process and judges it by exit code, output and error
 * text. Its build command turns the CSV sheets into .bytes files, dump prints one of those as CSV
 * again, and check applies the data rules to a folder of either form. Each test works in its own
 * temporary folder, so the source tables are read but not changed. The paths come from DRAGONS_
 * macros that the build has to define.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "common/TempDir.h"

namespace fs = std::filesystem;

namespace {

// Base names shared by both forms of a sheet; the tests add .csv or .bytes as needed.
const std::array<const char*, 6> kSheets{"monsterinfo", "pvelevel", "pvplevel", "cost", "platform", "dialog"};

struct ToolRun {
    int code = -1;
    std::string out, err;
};

// std::system returns just a status, so both streams are redirected to files in tmp and read back
// afterwards. A later run with the same tmp overwrites them. The arguments reach the shell
// unquoted, so paths must not contain spaces.
ToolRun Tablegen(const std::string& args, const testing_support::TempDir& tmp) {
    std::string out = tmp.str() + "/out.txt", err = tmp.str() + "/err.txt";
    std::string cmd =
        std::string(DRAGONS_BINARY_DIR) + "/tools/tablegen/tablegen " + args + " >" + out + " 2>" + err;
    int status = std::system(cmd.c_str());
    auto read = [](const std::string& path) {
        std::ifstream in(path);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    // On POSIX systems std::system returns a wait status, not the exit code itself: a tool that
    // exits with 1 typically yields 256, which WEXITSTATUS turns back into 1.
    return {WEXITSTATUS(status), read(out), read(err)};
}

// Binary mode keeps line endings and other bytes as they are, which the exact comparisons depend
// on.
std::string ReadFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

const std::string kTables = std::string(DRAGONS_SOURCE_DIR) + "/data/tables";

} // namespace

TEST(TablegenTest, DumpGivesBackTheWorkbookExactly) {
    testing_support::TempDir tmp;
    // An assertion, because the dumps below have nothing to read if the build failed.
    ASSERT_EQ(Tablegen("build " + kTables + " " + tmp.str() + "/Config", tmp).code, 0);
    for (const char* sheet : kSheets) {
        ToolRun r = Tablegen("dump " + tmp.str() + "/Config/" + sheet + ".bytes", tmp);
        EXPECT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(r.out, ReadFile(kTables + "/" + sheet + ".csv")) << sheet;
        // The build step packages the same bytes.
        EXPECT_EQ(
            ReadFile(tmp.str() + "/Config/" + sheet + ".bytes"),
            ReadFile(std::string(DRAGONS_BUILD_ASSETS_DIR) + "/StreamingAssets/Config/" + sheet + ".bytes"));
    }
}

TEST(TablegenTest, ShippedDataKeepsTheConventionsAndMatchesItsGenerator) {
    testing_support::TempDir tmp;
    ToolRun csv = Tablegen("check " + kTables, tmp);
    EXPECT_EQ(csv.code, 0) << csv.err;
    ToolRun bytes =
        Tablegen("check " + std::string(DRAGONS_BUILD_ASSETS_DIR) + "/StreamingAssets/Config", tmp);
    EXPECT_EQ(bytes.code, 0) << bytes.err;
    std::string cmd =
        "python3 " + std::string(DRAGONS_SOURCE_DIR) + "/tools/tablegen/gendata.py --check " + kTables;
    EXPECT_EQ(std::system(cmd.c_str()), 0);
}

TEST(TablegenTest, CheckNamesFileLineAndField) {
    // Each case damages one sheet and names the message that must result. The leading newline in
    // many patterns ties the match to the start of a row, so "\n5," finds row 5 and not row 15.
    struct Case {
        const char* sheet;
        std::string from, to; // first occurrence replaced
        std::string expected;
    };
    std::vector<Case> cases{
        {"monsterinfo", ",Player1,", ",Player99,",
         "monsterinfo.csv:2: poolType: 'Player99' is not a PoolType member"},
        {"monsterinfo", "\n2,幼龙 2级,3,", "\n2,幼龙 2级,-1,",
         "monsterinfo.csv:4: nextLevelId: id 3 is not on the dragon chain from id 1"},
        {"monsterinfo", "\n51,弓手 1级,52,Player13,40,2,", "\n51,弓手 1级,52,Player13,40,1,",
         "monsterinfo.csv:52: attackType: warriors (ids 51-100) attack from range (2)"},
        {"pvelevel", "\n5,", "\n5000,", "pvelevel.csv:1: levelId: level 5 has no line-up"},
        {"pvelevel", "\n1,-1;", "\n1,999;",
         "pvelevel.csv:2: bossArr: entry 0 names unit 999 which is not in monsterinfo"},
        {"pvelevel", "\n1,-1;", "\n1,-1;-1;",
         "pvelevel.csv:2: bossArr: 16 entries, more than the 15 spawn points"},
        {"pvplevel", "\n3,", "\n30,", "pvplevel.csv:1: levelId: the match keys must run 1..24: 3 is missing"},
        {"cost", "\n60,", "\n61,", "cost.csv:61: levelId: 61 is outside the purchase levels 1-60"},
        {"platform", "\n4,", "\n40,", "platform.csv:1: sceneId: scene 4 is missing"},
        {"dialog", ",3\n", ",4\n", "dialog.csv:21: type: 4 is not a tip group (1, 2 or 3)"},
        {"cost", "\n2,2.2,", "\n2,2.2x,",
         "cost.csv:3: attackCost: '2.2x' is not a valid value for this field"},
        {"cost", "levelId,", "level,", "cost.csv:1: levelId: the header column 1 is 'level'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected);
        testing_support::TempDir tmp;
        // The whole set is copied because rules reach across sheets: bossArr entries, for example,
        // are looked up in monsterinfo.
        for (const char* sheet : kSheets)
            fs::copy_file(kTables + "/" + sheet + ".csv", tmp.path() / (std::string(sheet) + ".csv"));
        fs::path target = tmp.path() / (std::string(c.sheet) + ".csv");
        std::string text = ReadFile(target);
        size_t at = text.find(c.from);
        // If the shipped data no longer contains the pattern, the case stops here instead of
        // checking an undamaged sheet.
        ASSERT_NE(at, std::string::npos);
        text.replace(at, c.from.size(), c.to);
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // the tool starts.
        std::ofstream(target, std::ios::binary) << text;
        ToolRun r = Tablegen("check " + tmp.str(), tmp);
        EXPECT_NE(r.code, 0);
        EXPECT_NE(r.err.find(tmp.str() + "/" + c.expected), std::string::npos) << r.err;
    }
}

TEST(TablegenTest, DumpReportsABrokenFile) {
    testing_support::TempDir tmp;
    ASSERT_EQ(Tablegen("build " + kTables + " " + tmp.str(), tmp).code, 0);
    // The count takes 2 bytes and each cost record 16, so 20 bytes hold the first record, ending
    // at 18, and two bytes of the second.
    fs::resize_file(tmp.path() / "cost.bytes", 20);
    ToolRun r = Tablegen("dump " + tmp.str() + "/cost.bytes", tmp);
    EXPECT_NE(r.code, 0);
    EXPECT_NE(r.err.find("cost.bytes:3: -: "), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "levelId,attackCost,longCost\n1,2,3\n");
}
