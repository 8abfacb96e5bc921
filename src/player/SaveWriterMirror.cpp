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
            // In WAL mode FULL syncs the log at every commit. A connection that refuses
            // the setting is not trusted with the copy either.
            if (!Exec(durable ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL")) {
                std::string error = "the sync mode cannot be set: " + std::string(sqlite3_errmsg(db_));
                Close();
                return error + " " + path;
            }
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
        std::string error;
        db_ = engine::PlayerPrefs::OpenConnection(path, error);
        if (!db_) return error + " " + path;
        if (sqlite3_prepare_v2(db_, "INSERT OR REPLACE INTO prefs (key, value) VALUES (?1, ?2)", -1, &put_,
                               nullptr) != SQLITE_OK) {
            error = sqlite3_errmsg(db_) + std::string(" ") + path;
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

    bool Exec(const char* sql) { return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

    sqlite3* db_ = nullptr;
    sqlite3_stmt* put_ = nullptr;
    std::string path_;
    std::optional<bool> durable_;
};

} // namespace

std::unique_ptr<SaveWriter::Mirror> SaveWriter::Mirror::Create() {
    return std::make_unique<SqliteMirror>();
}
