#include "player/SaveWriterMirror.h"

#include <sqlite3.h>

#include <optional>

#include "engine/PlayerPrefs.h"

namespace {

// The preference store's connection belongs to the main thread, so the writer keeps
// a connection of its own to the same database. SQLite serialises the two writers; the
// busy wait matches the store's, so a commit of the main thread delays a save instead
// of failing it.
class SqliteMirror : public SaveWriter::Mirror {
public:
    ~SqliteMirror() override { Close(); }

    std::string Put(const std::string& path, const std::string& key, const std::string& value,
                    bool durable) override {
        if (path != path_ || !db_) {
            Close();
            if (std::string error = Open(path); !error.empty()) return error;
        }
        if (durable != durable_) {
            // In WAL mode FULL syncs the log at every commit.
            Exec(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL");
            durable_ = durable;
        }
        sqlite3_reset(put_);
        sqlite3_bind_text(put_, 1, key.data(), static_cast<int>(key.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(put_, 2, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        const int rc = sqlite3_step(put_);
        sqlite3_reset(put_);
        if (rc == SQLITE_DONE) return {};
        std::string error = sqlite3_errmsg(db_);
        // A connection that failed once (a full disk, a removed folder) is opened
        // afresh next time rather than trusted.
        Close();
        return error + " " + path;
    }

private:
    std::string Open(const std::string& path) {
        int rc = sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
        if (rc == SQLITE_OK) {
            sqlite3_busy_timeout(db_, engine::PlayerPrefs::BusyTimeoutMs);
            rc = sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr);
        }
        if (rc == SQLITE_OK)
            rc = sqlite3_exec(
                db_, "CREATE TABLE IF NOT EXISTS prefs (key TEXT PRIMARY KEY NOT NULL, value TEXT NOT NULL)",
                nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK)
            rc = sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1,
                                    &put_, nullptr);
        if (rc != SQLITE_OK) {
            std::string error = (db_ ? sqlite3_errmsg(db_) : "out of memory") + std::string(" ") + path;
            Close();
            return error;
        }
        path_ = path;
        durable_ = std::nullopt;
        return {};
    }

    void Close() {
        sqlite3_finalize(put_);
        put_ = nullptr;
        sqlite3_close_v2(db_);
        db_ = nullptr;
        path_.clear();
    }

    void Exec(const char* sql) { sqlite3_exec(db_, sql, nullptr, nullptr, nullptr); }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    std::string path_;
    std::optional<bool> durable_;
};

} // namespace

std::unique_ptr<SaveWriter::Mirror> SaveWriter::Mirror::Create() {
    return std::make_unique<SqliteMirror>();
}
