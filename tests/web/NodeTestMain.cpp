// The test programs' main() for the browser build's node runs: the engine's and the
// player's own tests, less those that need what a browser does not have. The list is
// appended to any filter given, so those tests are neither listed nor run.
#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kDesktopOnly =
    // The browser decodes sound itself: a clip there keeps the file, not samples
    // (WebSeamsTest reads the header instead).
    "AudioDecodeTest.WaveFormats:AudioDecodeTest.BadDataGivesNoClipAndAReason:"
    // Starting programs, and killing one halfway through a save.
    "BrowserTest.DesktopStartsTheRealOpenerFromTheSearchPathWithoutAShell:"
    "JsonToolsTest.KilledWhileReplacingTheFileLeavesTheOldSave:"
    // The store's file is SQLite's on the desktop (WebSeamsTest covers the browser's).
    "PlayerPrefsTest.UnreadableDatabaseIsKeptAsideAndReplaced:"
    "PlayerPrefsUnboundTest.BindsToThePersistentDataFolderOnFirstUse:"
    // Time zones set through TZ, which the page's clock does not read: it has the device's.
    "UserDataTimeTest.*:UserdataCtrlTest.RatingPromptIsDueOncePerDayEveryThirdGame";

} // namespace

int main(int argc, char** argv) {
    testing::InitGoogleTest(&argc, argv);
    std::string filter = testing::GTEST_FLAG(filter);
    filter += filter.find('-') == std::string::npos ? "-" : ":";
    testing::GTEST_FLAG(filter) = filter + kDesktopOnly;
    return RUN_ALL_TESTS();
}
