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
//   reason       why the folder is not kept, when it is not
// Where the folder is not kept the page also shows a short note (#storage-note) the
// player can close; the game's log says it once with the reason.
var DRAGONS_DATA_DIR = '/data';
Module.dragonsStorage = { persistent: false, pending: false, failing: false, onflushed: null, reason: '',
                          flush: function () {} };

function dragonsStorageNotKept(reason) {
  Module.dragonsStorage.reason = reason;
  if (typeof document === 'undefined' || !document.body || document.getElementById('storage-note')) return;
  const note = document.createElement('div');
  note.id = 'storage-note';
  note.setAttribute('role', 'status');
  note.style.cssText = 'position:fixed;left:8px;right:8px;bottom:8px;z-index:10;padding:8px 12px;' +
    'border-radius:8px;background:rgba(20,20,30,0.85);color:#fff;font:14px sans-serif;text-align:center';
  note.textContent = 'Progress will not be kept: this browser does not let the page store data. (tap to close)';
  note.addEventListener('click', function () { note.remove(); });
  document.body.appendChild(note);
}
Module.preRun = Module.preRun || [];
Module.preRun.push(function () {
  const storage = Module.dragonsStorage;
  FS.mkdir(DRAGONS_DATA_DIR);
  ENV.DRAGONS_DATA_DIR = DRAGONS_DATA_DIR;
  if (ENVIRONMENT_IS_NODE) return;
  // Some pages may not even look: reading indexedDB throws in a sandboxed frame.
  let available = false;
  try {
    available = typeof indexedDB !== 'undefined' && indexedDB !== null;
    if (!available) dragonsStorageNotKept('no IndexedDB');
  } catch (e) {
    dragonsStorageNotKept(String(e && e.name || e));
  }
  if (!available) return;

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
            const size = lengthBytesUTF8(why) + 1;
            const text = _malloc(size);
            stringToUTF8(why, text, size);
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
        // The folder stays usable in memory for this session.
        try { FS.unmount(DRAGONS_DATA_DIR); } catch (e) {}
        dragonsStorageNotKept(String(error && (error.name || error.message) || error));
        ready(false);
        return;
      }
      ready(true);
    });
  } catch (e) {
    dragonsStorageNotKept(String(e && e.name || e));
    ready(false);
  }
});
