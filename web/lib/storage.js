// The persistent data folder of the page: IndexedDB mounted at /data before the game
// starts (its contents loaded first), the game's writes carried back by flushes. A
// browser that refuses IndexedDB (private mode, blocked storage, or node for the
// headless runs) leaves the folder in memory: the game runs and says once that its
// progress will not be kept (engine::Storage).
//
// Module.dragonsStorage:
//   persistent   whether the folder is backed by IndexedDB
//   flush()      carries the folder to IndexedDB; one at a time, a flush asked for
//                while one runs follows it. The game asks after every save; the page
//                asks on visibilitychange to hidden and on pagehide.
//   pending      whether a flush runs or waits
//   onflushed    optional callback(error or null) after each flush
var DRAGONS_DATA_DIR = '/data';
Module.dragonsStorage = { persistent: false, pending: false, failing: false, onflushed: null, flush: function () {} };
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const storage = Module.dragonsStorage;
  FS.mkdir(DRAGONS_DATA_DIR);
  ENV.DRAGONS_DATA_DIR = DRAGONS_DATA_DIR;
  if (typeof indexedDB === 'undefined' || ENVIRONMENT_IS_NODE) return;

  let running = false;
  let again = false;
  storage.flush = function () {
    if (!storage.persistent) return;
    if (running) {
      again = true;
      storage.pending = true;
      return;
    }
    running = true;
    storage.pending = true;
    FS.syncfs(false, function (error) {
      running = false;
      if (error) {
        // One line for a run of failures (a full quota stays full); IndexedDB keeps
        // what the last good flush carried, as one transaction either lands or not.
        if (!storage.failing) {
          const why = String(error && (error.name || error.message) || error);
          if (Module._dragons_storage_flush_failed) {
            const text = stringToNewUTF8(why);
            Module._dragons_storage_flush_failed(text);
            _free(text);
          } else {
            console.error('the game could not be stored in the browser (' + why + ')');
          }
        }
        storage.failing = true;
      } else {
        storage.failing = false;
      }
      if (storage.onflushed) storage.onflushed(error || null);
      if (again) {
        again = false;
        storage.flush();
      } else {
        storage.pending = false;
      }
    });
  };

  addRunDependency('dragons-storage');
  const ready = function (persistent) {
    storage.persistent = persistent;
    removeRunDependency('dragons-storage');
  };
  try {
    FS.mount(IDBFS, {}, DRAGONS_DATA_DIR);
    FS.syncfs(true, function (error) {
      if (error) {
        console.warn('the browser storage could not be read (' + error + '): progress will not be kept');
        // The folder stays usable in memory for this session.
        try { FS.unmount(DRAGONS_DATA_DIR); } catch (e) {}
        ready(false);
        return;
      }
      ready(true);
    });
  } catch (e) {
    console.warn('the browser storage could not be opened (' + e + '): progress will not be kept');
    ready(false);
  }
});
