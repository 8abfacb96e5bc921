#include "engine/PlayerPrefs.h"

#include <sqlite3.h>

#include <cctype>
#include <charconv>
#include <filesystem>
#include <system_error>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/World.h"

namespace engine {

namespace {

namespace fs = std::filesystem;

struct Store {
    sqlite3* db = nullptr;
    sqlite3_stmt* get = nullptr;
    sqlite3_stmt* put = nullptr;
    sqlite3_stmt* remove = nullptr;
    std::string folder;
    bool inTransaction = false; // changes since the last Save are held in one open transaction
    bool durable = true;
    bool lazy = false;        // bound by first use to the persistent data folder, not by Open
    std::string failedFolder; // a lazy bind that failed is not retried (and re-logged) on every call
    bool memoryOnly = false;  // the folder's database cannot be written: values last for this run
};

Store& S();

std::string ErrorText(sqlite3* db) {
    return db ? sqlite3_errmsg(db) : "out of memory";
}

void Finalize(Store& s) {
    sqlite3_finalize(s.get);
    sqlite3_finalize(s.put);
    sqlite3_finalize(s.remove);
    s.get = s.put = s.remove = nullptr;
}

void CloseHandle(Store& s) {
    Finalize(s);
    sqlite3_close_v2(s.db);
    s.db = nullptr;
    s.inTransaction = false;
}

bool Exec(sqlite3* db, const char* sql) {
    return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK;
}

void ApplySynchronous(Store& s) {
    if (!s.db) return;
    // In WAL mode FULL syncs the log at every commit; NORMAL only at checkpoints,
    // which still never corrupts the database.
    if (!Exec(s.db, s.durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL"))
        Debug::LogError("the preference store cannot set its sync mode (" + ErrorText(s.db) + ") " +
                        s.folder);
}

/// The one way a connection on a store's database starts: the busy wait, the log
/// mode and the table. On failure returns the SQLite result code, fills error and
/// leaves *db closed.
int OpenDatabase(const std::string& path, sqlite3** db, std::string& error) {
    int rc = sqlite3_open_v2(path.c_str(), db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_busy_timeout(*db, PlayerPrefs::BusyTimeoutMs);
        // journal_mode answers a row; the table creation reads the header, so an
        // unreadable file shows up here rather than at the first save.
        rc = sqlite3_exec(*db, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_exec(
            *db, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
            nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) {
        error = ErrorText(*db);
        sqlite3_close_v2(*db);
        *db = nullptr;
    }
    return rc;
}

/// Opens the database file and prepares the statements; on failure returns the
/// SQLite result code and fills error, leaving nothing open.
int OpenFile(Store& s, const std::string& path, std::string& error) {
    int rc = OpenDatabase(path, &s.db, error);
    if (rc != SQLITE_OK) return rc;
    rc = sqlite3_prepare_v2(s.db, "SELECT value FROM prefs WHERE key = ?1", -1, &s.get, nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(s.db, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &s.put,
                                nullptr);
    if (rc == SQLITE_OK)
        rc = sqlite3_prepare_v2(s.db, "DELETE FROM prefs WHERE key = ?1", -1, &s.remove, nullptr);
    if (rc != SQLITE_OK) {
        error = ErrorText(s.db);
        CloseHandle(s);
    }
    return rc;
}

/// Whether the opened database takes a change: a read-only file or folder, a table of
/// another layout, or a lock that outlasts the busy wait all show up here, at the
/// start, rather than as a failure of every later change. The probe is rolled back.
int ProbeWrite(Store& s, std::string& error) {
    if (sqlite3_db_readonly(s.db, "main") == 1) {
        error = "the database is read-only";
        return SQLITE_READONLY;
    }
    int rc = sqlite3_exec(s.db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
    if (rc == SQLITE_OK) {
        sqlite3_bind_text(s.put, 1, "", 0, SQLITE_STATIC);
        sqlite3_bind_text(s.put, 2, "", 0, SQLITE_STATIC);
        rc = sqlite3_step(s.put) == SQLITE_DONE ? SQLITE_OK : sqlite3_errcode(s.db);
        if (rc != SQLITE_OK) error = ErrorText(s.db);
        sqlite3_reset(s.put);
        sqlite3_clear_bindings(s.put);
        Exec(s.db, "ROLLBACK");
    } else {
        error = ErrorText(s.db);
    }
    return rc;
}

/// A path as an SQLite file URI, every byte but the plain ones percent-encoded.
std::string FileUri(const std::string& path, const char* query) {
    static const char* hex = "0123456789ABCDEF";
    std::string uri = "file:";
    for (unsigned char c : path) {
        if (std::isalnum(c) || c == '/' || c == '-' || c == '_' || c == '.') {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri + "?" + query;
}

/// Copies the values the folder's database still lets us read into the store that
/// replaces it for this run. A database whose log cannot be opened in a read-only
/// folder is read as it stands on disk.
void CopyReadable(Store& s, const std::string& path) {
    for (const char* query : {"mode=ro", "immutable=1"}) {
        sqlite3* from = nullptr;
        sqlite3_stmt* rows = nullptr;
        const std::string uri = FileUri(path, query);
        bool ok = sqlite3_open_v2(uri.c_str(), &from, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr) ==
                      SQLITE_OK &&
                  sqlite3_prepare_v2(from, "SELECT key, value FROM prefs", -1, &rows, nullptr) == SQLITE_OK;
        int rc = SQLITE_ERROR;
        while (ok && (rc = sqlite3_step(rows)) == SQLITE_ROW) {
            sqlite3_bind_value(s.put, 1, sqlite3_column_value(rows, 0));
            sqlite3_bind_value(s.put, 2, sqlite3_column_value(rows, 1));
            sqlite3_step(s.put);
            sqlite3_reset(s.put);
            sqlite3_clear_bindings(s.put);
        }
        sqlite3_finalize(rows);
        sqlite3_close_v2(from);
        if (ok && rc == SQLITE_DONE) return;
        Exec(s.db, "DELETE FROM prefs"); // a partial read: try the next way from scratch
    }
}

/// A name beside path that no file has yet: path.unreadable, path.unreadable.1, ...
fs::path FreeName(const fs::path& path) {
    fs::path candidate = path.string() + ".unreadable";
    std::error_code ec;
    for (int i = 1; fs::exists(candidate, ec); ++i)
        candidate = path.string() + ".unreadable." + std::to_string(i);
    return candidate;
}

/// Commits the open transaction, if any.
bool Commit(Store& s) {
    if (!s.inTransaction) return true;
    if (!Exec(s.db, "COMMIT")) {
        Debug::LogError("the preference store cannot commit (" + ErrorText(s.db) + ") " + s.folder);
        // A commit that SQLite could not finish may leave the transaction open; then
        // the changes stay pending and the next Save tries again.
        s.inTransaction = !sqlite3_get_autocommit(s.db);
        return false;
    }
    s.inTransaction = false;
    return true;
}

// Each world binds its own store and closes it (committing) when it ends, so no world
// sees another's open database. Tools that run without a world share one store.
struct WorldStore {
    Store store;
    ~WorldStore() {
        if (!store.db) return;
        Commit(store);
        CloseHandle(store);
    }
};

Store& S() {
    if (World::HasCurrent()) return WorldLocal<WorldStore>().store;
    static WorldStore outside;
    return outside.store;
}

bool Begin(Store& s) {
    if (s.inTransaction) return true;
    if (!Exec(s.db, "BEGIN")) return false;
    s.inTransaction = true;
    return true;
}

void BindKey(sqlite3_stmt* stmt, std::string_view key) {
    sqlite3_bind_text(stmt, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
}

/// Binds a closed store to the persistent data folder on first use, and follows that
/// folder if the program moves it.
bool EnsureOpen() {
    Store& s = S();
    const std::string& folder = Application::persistentDataPath();
    if (s.db && (!s.lazy || s.folder == folder)) return true;
    if (folder.empty() || folder == s.failedFolder) return s.db != nullptr;
    if (!PlayerPrefs::Open(folder)) {
        s.failedFolder = folder;
        return false;
    }
    s.lazy = true;
    return true;
}

bool Ready(std::string_view what, std::string_view key) {
    if (EnsureOpen()) return true;
    std::string line = "the preference store is not open, cannot " + std::string(what);
    if (!key.empty()) line += " " + std::string(key);
    Debug::LogError(line);
    return false;
}

} // namespace

sqlite3* PlayerPrefs::OpenConnection(const std::string& path, std::string& error) {
    sqlite3* db = nullptr;
    OpenDatabase(path, &db, error);
    return db;
}

bool PlayerPrefs::Open(const std::string& folder) {
    Store& s = S();
    Close();
    s.lazy = false;
    s.failedFolder.clear();

    std::error_code ec;
    fs::create_directories(folder, ec);
    const fs::path path = fs::path(folder) / FileName;
    std::string error;
    int rc = OpenFile(s, path.string(), error);
    if (rc == SQLITE_NOTADB || rc == SQLITE_CORRUPT) {
        // Keep what the player had; a fresh store is better than none.
        const fs::path kept = FreeName(path);
        fs::rename(path, kept, ec);
        for (const char* suffix : {"-wal", "-shm"}) {
            std::error_code ignored;
            fs::rename(path.string() + suffix, kept.string() + suffix, ignored);
        }
        Debug::LogError("the preference store is unreadable (" + error + "), kept as " + kept.string());
        if (ec)
            error = "it cannot be moved aside: " + ec.message();
        else
            rc = OpenFile(s, path.string(), error);
    }
    if (rc == SQLITE_OK) {
        rc = ProbeWrite(s, error);
        if (rc != SQLITE_OK) CloseHandle(s);
    }
    if (rc != SQLITE_OK) {
        // The game goes on without a permanent store: what the file still holds is
        // read into one in memory, and every change lives until the run ends.
        std::string memoryError;
        if (OpenFile(s, ":memory:", memoryError) != SQLITE_OK) {
            Debug::LogError("the preference store cannot be opened (" + error + ") " + path.string());
            return false;
        }
        CopyReadable(s, path.string());
        Debug::LogError("the preference store cannot be kept (" + error + ") " + path.string() +
                        ": preferences last until the game ends");
        s.memoryOnly = true;
    }
    s.folder = folder;
    ApplySynchronous(s);
    return true;
}

void PlayerPrefs::Close() {
    Store& s = S();
    if (!s.db) return;
    Commit(s);
    CloseHandle(s);
    s.folder.clear();
    s.memoryOnly = false;
}

bool PlayerPrefs::IsPersistent() {
    return S().db != nullptr && !S().memoryOnly;
}

bool PlayerPrefs::IsOpen() {
    return S().db != nullptr;
}

const std::string& PlayerPrefs::Folder() {
    return S().folder;
}

void PlayerPrefs::SetDurable(bool durable) {
    S().durable = durable;
    ApplySynchronous(S());
}

bool PlayerPrefs::IsDurable() {
    return S().durable;
}

std::string PlayerPrefs::GetString(std::string_view key, std::string_view defaultValue) {
    Store& s = S();
    if (!EnsureOpen()) return std::string(defaultValue);
    BindKey(s.get, key);
    std::string value(defaultValue);
    if (sqlite3_step(s.get) == SQLITE_ROW) {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(s.get, 0));
        value.assign(text ? text : "", static_cast<std::size_t>(sqlite3_column_bytes(s.get, 0)));
    }
    sqlite3_reset(s.get);
    sqlite3_clear_bindings(s.get);
    return value;
}

float PlayerPrefs::GetFloat(std::string_view key, float defaultValue) {
    const std::string text = GetString(key);
    float value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty() ? value : defaultValue;
}

bool PlayerPrefs::HasKey(std::string_view key) {
    Store& s = S();
    if (!EnsureOpen()) return false;
    BindKey(s.get, key);
    const bool found = sqlite3_step(s.get) == SQLITE_ROW;
    sqlite3_reset(s.get);
    sqlite3_clear_bindings(s.get);
    return found;
}

bool PlayerPrefs::SetString(std::string_view key, std::string_view value) {
    if (!Ready("store", key)) return false;
    Store& s = S();
    bool ok = Begin(s);
    if (ok) {
        BindKey(s.put, key);
        sqlite3_bind_text(s.put, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        ok = sqlite3_step(s.put) == SQLITE_DONE;
        sqlite3_reset(s.put);
        sqlite3_clear_bindings(s.put);
    }
    if (!ok)
        Debug::LogError("the preference store cannot store (" + ErrorText(s.db) + ") " + std::string(key));
    return ok;
}

bool PlayerPrefs::SetFloat(std::string_view key, float value) {
    char buffer[32];
    auto [end, ec] =
        std::to_chars(buffer, buffer + sizeof buffer, value); // shortest text that reads back exactly
    return SetString(key, std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

bool PlayerPrefs::DeleteKey(std::string_view key) {
    if (!Ready("delete", key)) return false;
    Store& s = S();
    bool ok = Begin(s);
    if (ok) {
        BindKey(s.remove, key);
        ok = sqlite3_step(s.remove) == SQLITE_DONE;
        sqlite3_reset(s.remove);
        sqlite3_clear_bindings(s.remove);
    }
    if (!ok)
        Debug::LogError("the preference store cannot delete (" + ErrorText(s.db) + ") " + std::string(key));
    return ok;
}

bool PlayerPrefs::DeleteAll() {
    if (!Ready("delete", "every key")) return false;
    Store& s = S();
    const bool ok = Begin(s) && Exec(s.db, "DELETE FROM prefs");
    if (!ok) Debug::LogError("the preference store cannot delete (" + ErrorText(s.db) + ") every key");
    return ok;
}

bool PlayerPrefs::Save() {
    if (!Ready("save", "")) return false;
    return Commit(S());
}

} // namespace engine
