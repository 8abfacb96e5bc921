// The web program's calls into its page (web/page.js): the error message and the
// moment the game is ready. Linked into the program with --js-library.

mergeInto(LibraryManager.library, {
  web_page_fail: function(message) {
    var text = UTF8ToString(message);
    if (Module['pageFail']) Module['pageFail'](text);
    else err(text);
  },

  web_page_ready: function(game) {
    if (Module['pageReady']) Module['pageReady'](game);
  },
});
