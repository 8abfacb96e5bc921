#pragma once
// SIGTERM and SIGINT as a request to stop: the program's loop sees it between frames
// and shuts down as on "quit" (the save written, the writer flushed, the driver's
// token removed), so an ordinary stop loses nothing. A second signal while that runs
// ends the program at once, as it would without this.

class StopSignals {
public:
    /// Installs the handlers; call first in main, before any thread or window starts.
    static bool Install();
    /// A stop signal has arrived.
    static bool Received();
    /// A descriptor that turns readable once a stop signal has arrived (and stays so),
    /// for a loop that waits on input; -1 before Install.
    static int WakeFd();
};
