// The shared test main: every test starts in empty folders of its own, and a test that
// leaves files anywhere else fails by name. The leaving tests are disabled here and run
// in a child process of this executable.

#include <gtest/gtest.h>

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "common/TempDir.h"
#include "engine/Application.h"

namespace fs = std::filesystem;

namespace {

class TestMainFolders : public testing::TestWithParam<int> {};

// Each run writes a mark into its folders; every run finds them empty, in any order.
TEST_P(TestMainFolders, StartEmptyAndApartFromHome) {
    const fs::path data = engine::Application::persistentDataPath();
    const char* home = std::getenv("HOME");
    const char* tmp = std::getenv("TMPDIR");
    ASSERT_TRUE(home && tmp);
    EXPECT_EQ(std::getenv("XDG_DATA_HOME"), nullptr);
    EXPECT_STREQ(std::getenv("DRAGONS_DATA_DIR"), data.c_str()) << "programs a test starts use it too";
    for (const fs::path& folder : {data, fs::path(tmp), fs::path(home)}) {
        ASSERT_TRUE(fs::is_directory(folder)) << folder;
        EXPECT_TRUE(fs::is_empty(folder)) << folder;
    }
    EXPECT_EQ(data.parent_path(), fs::path(tmp).parent_path()) << "one folder per test";
    EXPECT_NE(fs::path(home).parent_path(), data.parent_path());
    std::ofstream(data / "mark") << GetParam();
}
INSTANTIATE_TEST_SUITE_P(Runs, TestMainFolders, testing::Values(1, 2, 3));

TEST(TestMainTest, DISABLED_LeavesATemporaryFolder) {
    new testing_support::TempDir; // never removed
}
TEST(TestMainTest, DISABLED_WritesUnderHome) {
    fs::create_directories(std::string(std::getenv("HOME")) + "/.local/share/dragons");
}
TEST(TestMainTest, DISABLED_WritesBesideItsOwnFolders) {
    // Where a later test's files went when the data path still named an earlier test's
    // folder, gone by then.
    const fs::path own = fs::path(engine::Application::persistentDataPath()).parent_path();
    fs::create_directories(own.parent_path() / "0" / "data");
}
TEST(TestMainTest, DISABLED_ChangesTheDataPathAndLeavesItSo) {
    engine::Application::SetPersistentDataPath("/no/such/folder");
}

TEST(TestMainTest, ALeavingTestFailsByNameAndTheNextStartsClean) {
    struct Case {
        const char* test;
        const char* message; ///< none: the test passes
    } cases[] = {
        {"LeavesATemporaryFolder", "the test left files in the temporary folder: dragons-test-"},
        {"WritesUnderHome", "the test wrote under HOME: .local"},
        {"WritesBesideItsOwnFolders", "the test wrote outside its own folders"},
        {"ChangesTheDataPathAndLeavesItSo", nullptr},
    };
    for (const Case& c : cases) {
        // The leaving test, then the folder check: the second must still pass.
        std::string command = "'" + fs::read_symlink("/proc/self/exe").string() +
                              "' --gtest_also_run_disabled_tests --gtest_filter=TestMainTest.DISABLED_" +
                              c.test + ":Runs/TestMainFolders.*/1 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        const int status = pclose(pipe);
        if (c.message) {
            EXPECT_NE(status, 0) << c.test;
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
            EXPECT_NE(out.find(std::string("[  FAILED  ] TestMainTest.DISABLED_") + c.test),
                      std::string::npos)
                << out;
        } else {
            EXPECT_EQ(status, 0) << out;
        }
        EXPECT_NE(out.find("[       OK ] Runs/TestMainFolders.StartEmptyAndApartFromHome/1"),
                  std::string::npos)
            << c.test << ":\n"
            << out;
    }
    // The child's session folder went with it.
    EXPECT_TRUE(fs::is_empty(std::getenv("TMPDIR")));
}

} // namespace
