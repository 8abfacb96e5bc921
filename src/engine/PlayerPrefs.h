#pragma once
// The key-value preference store: text values by key in a SQLite database in the
// persistent data folder. Changes are visible at once to reads and become permanent
// when Save commits them; Save is durable (synced to disk) unless durable flushing is
// switched off. Used before Open, the store binds itself to
// Application::persistentDataPath(). Main thread only.

#include <string>
#include <string_view>

struct sqlite3;

namespace engine {

class PlayerPrefs {
public:
    /// Name of the database file inside the store's folder.
    static constexpr std::string_view FileName = "PlayerPrefs.sqlite";
    /// How long a connection waits for another that holds the database: long enough
    /// to outwait a process holding it for a few seconds (a backup, a second copy of
    /// the game starting), short enough not to hang the start for good.
    static constexpr int BusyTimeoutMs = 10000;

    // ---- lifecycle ----

    /// Binds the store to a folder (created if missing), committing and closing any
    /// store opened before. A database that SQLite cannot read is kept beside under
    /// another name and a fresh one is started, with one error line. One that cannot
    /// take a change (a read-only folder, a folder or a table of another layout in its
    /// place, a lock held past the busy wait) is replaced for this run by a store in
    /// memory holding what could still be read, with one error line; IsPersistent()
    /// then says so. Returns false, with one error line, if no store could be opened.
    static bool Open(const std::string& folder);

    /// Commits pending changes and closes the database. Each new World closes it.
    static void Close();

    static bool IsOpen();
    /// Open on a database in the folder: changes outlive the run (false when closed, or
    /// when the store had to fall back to memory).
    static bool IsPersistent();

    /// The folder the store is bound to (empty when closed).
    static const std::string& Folder();

    /// Opens a further connection on a store's database file with the store's own
    /// settings and table: the busy wait, the write-ahead log and the table created if
    /// missing (the save writer's copy of the save uses one). Null, with error filled
    /// and nothing left open, on failure. Any thread; the caller closes it. Desktop
    /// builds only: the browser's store keeps no database.
    static sqlite3* OpenConnection(const std::string& path, std::string& error);

    /// Whether Save waits until the commit is on disk (on by default). Off, a commit
    /// survives a crash of the game but not a power loss.
    static void SetDurable(bool durable);
    static bool IsDurable();

    // ---- queries ----

    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0.0f);
    static bool HasKey(std::string_view key);

    // ---- changes (permanent after Save) ----

    /// Returns false, with one error line, if the value could not be stored.
    static bool SetString(std::string_view key, std::string_view value);
    static bool SetInt(std::string_view key, int value);
    static bool SetFloat(std::string_view key, float value);
    /// Returns false, with one error line, if the key or the keys could not be removed.
    static bool DeleteKey(std::string_view key);
    static bool DeleteAll();

    /// Commits every change since the last Save. Returns false, with one error line,
    /// if the commit failed.
    static bool Save();
};

} // namespace engine
