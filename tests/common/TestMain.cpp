// The main of every test executable. Each test runs with folders of its own, and a test
// that leaves files outside its own data folder fails, so no test can touch a player's
// real save or lean on what an earlier test wrote.
//
// Per process, a session folder in the system's temporary folder holds an empty HOME
// (XDG_DATA_HOME unset, so a default derived from HOME lands there and is seen) and the
// caches of libraries that follow XDG_CACHE_HOME. Per test, <session>/<n>/data is the
// persistent data folder (also DRAGONS_DATA_DIR, for programs a test starts) and
// <session>/<n>/tmp is TMPDIR, where every TempDir is made. After the test, tmp and HOME
// must be empty and nothing else may have appeared in the session folder; then the
// test's folder goes, and the next test starts from these settings again whatever the
// last one changed.

#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "engine/Application.h"

namespace fs = std::filesystem;

namespace {

void SetEnv(const char* name, const std::optional<std::string>& value) {
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

/// The names below a folder, one level deep, for failure lines.
std::vector<std::string> Entries(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(folder, ec))
        names.push_back(e.path().filename().string());
    return names;
}

std::string Join(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& n : names)
        out += (out.empty() ? "" : ", ") + n;
    return out;
}

class Sandbox : public testing::EmptyTestEventListener {
public:
    explicit Sandbox(fs::path root) : root_(std::move(root)) {
        home_ = root_ / "home";
        cache_ = root_ / "cache";
        fs::create_directories(home_);
        fs::create_directories(cache_);
        env_ = {{"HOME", home_.string()},
                {"XDG_DATA_HOME", std::nullopt},
                {"XDG_CACHE_HOME", cache_.string()},
                {"DRAGONS_DATA_DIR", std::nullopt},
                {"TMPDIR", std::nullopt}};
        for (const auto& [name, value] : env_)
            SetEnv(name, value);
        // The installation folders as the process found them, given back to every test.
        streaming_ = engine::Application::streamingAssetsPath();
        resources_ = engine::Application::resourcesPath();
    }

    void OnTestStart(const testing::TestInfo&) override {
        test_ = root_ / std::to_string(++count_);
        data_ = (test_ / "data").string();
        tmp_ = (test_ / "tmp").string();
        fs::create_directories(data_);
        fs::create_directories(tmp_);
        Give("DRAGONS_DATA_DIR", data_);
        Give("TMPDIR", tmp_);
        // Whatever the test before changed (and cleared away) is set afresh: a folder
        // setting left behind can send no later test's files anywhere.
        for (const auto& [name, value] : env_)
            SetEnv(name, value);
        engine::Application::SetPersistentDataPath(data_);
        engine::Application::SetStreamingAssetsPath(streaming_);
        engine::Application::SetResourcesPath(resources_);
    }

    // Runs before the result printer's OnTestEnd (end events go in reverse order), so a
    // failure here is reported with the test.
    void OnTestEnd(const testing::TestInfo&) override {
        if (auto left = Entries(tmp_); !left.empty())
            ADD_FAILURE() << "the test left files in the temporary folder: " << Join(left);
        if (auto left = Entries(home_); !left.empty())
            ADD_FAILURE() << "the test wrote under HOME: " << Join(left);
        std::error_code ec;
        fs::remove_all(home_, ec);
        fs::create_directories(home_, ec);
        fs::remove_all(test_, ec);
        if (auto left = Strays(); !left.empty())
            ADD_FAILURE() << "the test wrote outside its own folders (into " << root_.string()
                          << "): " << Join(left);
    }

    /// Whatever appeared in the session folder besides HOME, the caches and the test
    /// under way (a later write into a finished test's folder, say); removed once told.
    std::vector<std::string> Strays() {
        std::vector<std::string> strays;
        std::error_code ec;
        for (const auto& e : fs::directory_iterator(root_, ec)) {
            if (e.path() == home_ || e.path() == cache_) continue;
            strays.push_back(e.path().filename().string());
            fs::remove_all(e.path(), ec);
        }
        return strays;
    }

private:
    void Give(const char* name, const std::string& value) {
        for (auto& [n, v] : env_)
            if (std::string(n) == name) v = value;
    }

    fs::path root_, home_, cache_, test_;
    std::string data_, tmp_, streaming_, resources_;
    std::vector<std::pair<const char*, std::optional<std::string>>> env_;
    int count_ = 0;
};

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleMock(&argc, argv);
    std::string pattern = (fs::temp_directory_path() / "dragons-tests-XXXXXX").string();
    if (!mkdtemp(pattern.data())) {
        std::perror("cannot make the tests' session folder");
        return 1;
    }
    const fs::path root = pattern;
    auto* sandbox = new Sandbox(root);
    testing::UnitTest::GetInstance()->listeners().Append(sandbox); // the listener list owns it
    int result = RUN_ALL_TESTS();
    if (auto left = sandbox->Strays(); !left.empty()) {
        std::fprintf(stderr, "files were written outside the tests' folders after the last test: %s\n",
                     Join(left).c_str());
        result = 1;
    }
    std::error_code ec;
    fs::remove_all(root, ec);
    return result;
}
