// The shared test main: every test starts in empty folders of its own, and a test that
// leaves files anywhere else fails by name. The leaving tests run in a child process of
// this executable.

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

/// Tests that leave something behind, with the failure line each must get (none: the
/// test passes, its change is simply undone).
struct Leaving {
    const char* name;
    void (*body)();
    const char* message;
};
const Leaving kLeaving[] = {
    {"ATemporaryFolder", [] { new testing_support::TempDir; }, // never removed
     "the test left files in the temporary folder: dragons-test-"},
    {"AFolderUnderHome",
     [] { fs::create_directories(std::string(std::getenv("HOME")) + "/.local/share/dragons"); },
     "the test wrote under HOME: .local"},
    // Where a later test's files went when the data path still named an earlier test's
    // folder, gone by then.
    {"AFolderBesideItsOwn",
     [] {
         const fs::path own = fs::path(engine::Application::persistentDataPath()).parent_path();
         fs::create_directories(own.parent_path() / "0" / "data");
     },
     "the test wrote outside its own folders"},
    {"TheDataPathChanged", [] { engine::Application::SetPersistentDataPath("/no/such/folder"); }, nullptr},
};

class LeavingTest : public testing::Test {
public:
    explicit LeavingTest(void (*body)()) : body_(body) {}
    void TestBody() override { body_(); }

private:
    void (*body_)();
};

// The leaving tests exist only in the child process the next test starts, so no other
// run lists them.
const bool kLeavingRegistered = [] {
    if (!std::getenv("DRAGONS_LEAVING_TESTS")) return false;
    for (const Leaving& l : kLeaving)
        testing::RegisterTest("Leaves", l.name, nullptr, nullptr, __FILE__, __LINE__,
                              [body = l.body]() -> testing::Test* { return new LeavingTest(body); });
    return true;
}();

TEST(TestMainTest, ALeavingTestFailsByNameAndTheNextStartsClean) {
    for (const Leaving& c : kLeaving) {
        // The leaving test, then the folder check: the second must still pass.
        std::string command = "DRAGONS_LEAVING_TESTS=1 '" + fs::read_symlink("/proc/self/exe").string() +
                              "' --gtest_filter=Leaves." + c.name + ":Runs/TestMainFolders.*/1 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        const int status = pclose(pipe);
        if (c.message) {
            EXPECT_NE(status, 0) << c.name;
            EXPECT_NE(out.find(c.message), std::string::npos) << out;
            EXPECT_NE(out.find(std::string("[  FAILED  ] Leaves.") + c.name), std::string::npos) << out;
        } else {
            EXPECT_EQ(status, 0) << out;
        }
        EXPECT_NE(out.find("[       OK ] Runs/TestMainFolders.StartEmptyAndApartFromHome/1"),
                  std::string::npos)
            << c.name << ":\n"
            << out;
    }
    // The child's session folder went with it.
    EXPECT_TRUE(fs::is_empty(std::getenv("TMPDIR")));
}

} // namespace
