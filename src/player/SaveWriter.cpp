#include "player/SaveWriter.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/Crypto.h"
#include "engine/PlayerPrefs.h"
#include "player/AtomicFile.h"

// The preference store's connection belongs to the main thread, so the writer keeps
// a connection of its own to the same database. SQLite serialises the two writers; the
// busy wait matches the store's, so a commit of the main thread delays a save instead
// of failing it.
class SaveWriter::Mirror {
public:
    ~Mirror() { Close(); }

    /// Stores value under key and commits; empty on success, else the failure.
    std::string Put(const std::string& path, const std::string& key, const std::string& value, bool durable) {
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

SaveWriter::SaveWriter(WrittenHook onWritten)
    : onWritten_(std::move(onWritten)), mirror_(std::make_unique<Mirror>()), thread_([this] { Run(); }) {}

SaveWriter::~SaveWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    thread_.join(); // the thread writes what is pending before it leaves
}

std::uint64_t SaveWriter::Submit(Target target, UserData record) {
    std::uint64_t number;
    {
        std::lock_guard lock(mutex_);
        number = ++submitted_;
        pending_ = Job{number, std::move(target), std::move(record)};
    }
    wake_.notify_one();
    return number;
}

std::uint64_t SaveWriter::SubmitJson(Target target, std::string json) {
    std::uint64_t number;
    {
        std::lock_guard lock(mutex_);
        number = ++submitted_;
        pending_ = Job{number, std::move(target), UserData{}, std::move(json)};
    }
    wake_.notify_one();
    return number;
}

void SaveWriter::Flush() {
    std::unique_lock lock(mutex_);
    finished_.wait(lock, [this] { return finishedNumber_ >= submitted_; });
}

std::vector<std::string> SaveWriter::TakeErrors() {
    std::lock_guard lock(mutex_);
    return std::exchange(errors_, {});
}

std::uint64_t SaveWriter::Finished() const {
    std::lock_guard lock(mutex_);
    return finishedNumber_;
}

std::uint64_t SaveWriter::WriteCount() const {
    std::lock_guard lock(mutex_);
    return writeCount_;
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        if (!pending_) return; // stopping with nothing left to write
        Job job = std::move(*pending_);
        pending_.reset();
        lock.unlock();
        std::string error;
        try {
            error = Write(job);
        } catch (const std::exception& e) {
            error = std::string("the save writer failed: ") + e.what();
        } catch (...) {
            error = "the save writer failed";
        }
        if (onWritten_) onWritten_(job.number, error.empty());
        lock.lock();
        ++writeCount_;
        finishedNumber_ = job.number;
        if (!error.empty()) errors_.push_back(error);
        finished_.notify_all();
    }
}

std::string SaveWriter::Write(const Job& job) {
    const Target& t = job.target;
    std::string error;
    const std::string stored =
        Encode(job.json ? *job.json : job.record.ToJson(), t.cipherKey, t.cipherIv, error);
    if (stored.empty()) return "the save cannot be enciphered: " + error; // nothing is touched

    std::string fileError;
    std::error_code ec;
    std::filesystem::create_directories(t.folder, ec);
    if (ec) {
        fileError = "the save folder cannot be created: " + t.folder + ": " + ec.message();
    } else if (!WriteFile(t.filePath, stored, t.durable, error, t.beforeReplace)) {
        fileError = "the save file cannot be written: " + error;
    }
    // The mirror gets the text even when the file cannot, so a later launch that
    // cannot read the file still finds the newest record there. Without a permanent
    // store (no path) there is no mirror to keep.
    if (t.prefsPath.empty()) return fileError;
    const std::string mirrorError = mirror_->Put(t.prefsPath, t.prefsKey, stored, t.durable);
    if (mirrorError.empty()) return fileError;
    if (fileError.empty()) return "the preference copy of the save cannot be stored: " + mirrorError;
    return fileError + "; the preference copy cannot be stored either: " + mirrorError;
}

std::string SaveWriter::Encode(std::string_view json, const std::string& key, const std::string& iv,
                               std::string& error) {
    const auto cipher = engine::Crypto::DesCbcEncrypt(std::string(json), key, iv);
    if (!cipher.ok) {
        error = cipher.error;
        return {};
    }
    return engine::Crypto::Base64Encode(cipher.data);
}

bool SaveWriter::WriteFile(const std::string& path, std::string_view stored, bool durable, std::string& error,
                           const std::function<void()>& beforeReplace) {
    return AtomicFile::Write(path, engine::Crypto::WithUtf8Bom(stored), durable, error, beforeReplace);
}
