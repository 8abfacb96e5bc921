#pragma once
// Whether the board takes the player's drags. A popup, a notice or the new-unit panel
// over the board locks it; the cells read the lock before every press, entry and
// release. One switch, not a count: the last screen to set it decides.

class BoardInputLock {
public:
    static void SetLocked(bool locked);
    /// False in a world where nothing has locked the board yet (never creates state).
    static bool IsLocked();
};
