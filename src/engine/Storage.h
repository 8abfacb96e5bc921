#pragma once
// The store behind the persistent data folder. On the desktop the folder is on disk
// and every write is already kept. In the browser the folder lives in the page's
// memory and is carried to IndexedDB by a flush (asynchronous; a flush asked for while
// one runs follows it), loaded from there before the game starts; where the browser
// refuses IndexedDB (private mode, blocked storage) the game still runs and says once
// that its progress will not be kept. A flush the browser refuses (quota exceeded)
// writes one error line and leaves IndexedDB holding the last flush that succeeded.

namespace engine {

class Storage {
public:
    /// Whether what is written to the data folder outlives the session.
    static bool IsPersistent();
    /// Asks for everything written to the data folder so far to be kept; returns at once.
    static void RequestFlush();
};

} // namespace engine
