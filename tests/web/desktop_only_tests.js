// The browser build's node test programs run the engine's and the player's own tests,
// less those that need what a browser does not have. The list is gtest's filter from
// the environment, so these tests are neither listed for ctest nor run whole; a
// --gtest_filter given on the command line still takes over.
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  ENV.GTEST_FILTER = '-' + [
    // The browser decodes sound itself: a clip there keeps the file, not samples
    // (WebSeamsTest reads the header instead).
    'AudioDecodeTest.WaveFormats', 'AudioDecodeTest.BadDataGivesNoClipAndAReason',
    // Starting programs, and killing one halfway through a save.
    'BrowserTest.DesktopStartsTheRealOpenerFromTheSearchPathWithoutAShell',
    'JsonToolsTest.KilledWhileReplacingTheFileLeavesTheOldSave',
    // Time zones set through TZ, which the page's clock does not read: it has the device's.
    'UserDataTimeTest.*', 'UserdataCtrlTest.RatingPromptIsDueOncePerDayEveryThirdGame',
  ].join(':');
});
