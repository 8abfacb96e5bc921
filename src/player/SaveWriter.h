#pragma once
// The one thread that puts the player's save on storage, so a save never holds up a
// frame. The main thread hands over a copy of the record; the thread converts and
// enciphers it, replaces the save file atomically (AtomicFile) and commits the
// preference copy. A record handed over while a write runs waits; a newer one
// replaces it, so a burst of changes ends in one write of the newest record. The owner
// joins the thread when it goes, after the last handed-over record is written.
//
// Every save takes this one path (the changes of play, the first launch's record and
// a recovered record put back in place): Encode and WriteFile are the one stored form
// and the one file step, also used by the tools. The writer reads only what was handed
// to it; an exception inside a write is caught and reported like a failed save, and
// the writer goes on with the next record.
//
// A build without threads (the browser's) writes on the main thread instead: Pump,
// which the owner calls between frames, writes the newest record handed over, so a
// burst within a frame still ends in one write.

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "player/UserData.h"

class SaveWriter {
public:
    /// Where one save goes; filled on the main thread, only read by the writer.
    struct Target {
        std::string folder;    ///< the save folder, created if missing
        std::string filePath;  ///< the save file
        std::string prefsPath; ///< the preference database that mirrors the text; empty: none
        std::string prefsKey;  ///< the mirror's key
        std::string cipherKey; ///< the DES key and IV, read from the settings by the main thread
        std::string cipherIv;
        bool durable = true; ///< sync the file, its folder and the commit to disk
        /// Run after the new bytes are flushed and before they replace the file; lets a
        /// test stop a save at its most fragile moment. Empty in the game.
        std::function<void()> beforeReplace = {};
    };
    /// Called on the writing thread after each write with the number of the record it
    /// wrote and whether it succeeded (benchmarks time a change to its durable write).
    using WrittenHook = std::function<void(std::uint64_t number, bool ok)>;
    /// The copy of each save in the preference store (SaveWriterMirror.h).
    class Mirror;

    // ---- lifecycle ----

    explicit SaveWriter(WrittenHook onWritten = {});
    /// Waits for the last handed-over text, then stops the thread.
    ~SaveWriter();
    SaveWriter(const SaveWriter&) = delete;
    SaveWriter& operator=(const SaveWriter&) = delete;

    // ---- main thread ----

    /// Hands over the newest record; returns its number (1, 2, ...). A record handed
    /// over earlier and not yet started is dropped in its favour.
    std::uint64_t Submit(Target target, UserData record);
    /// The same for a record already converted to JSON text.
    std::uint64_t SubmitJson(Target target, std::string json);
    /// Blocks until every record handed over so far is written or has failed.
    void Flush();
    /// Without a writer thread, writes the record still waiting (if any) now; with
    /// one, does nothing.
    void Pump();
    /// Whether this build writes on a thread of its own.
    static bool Threaded();
    /// One description per failed save since the last call, oldest first.
    std::vector<std::string> TakeErrors();

    // ---- queries (any thread) ----

    /// Number of the newest record whose write has finished (0 before the first).
    std::uint64_t Finished() const;
    /// Number of writes the thread has made (coalesced records are not counted).
    std::uint64_t WriteCount() const;

    // ---- the stored form (any thread) ----

    /// JSON text to stored text: DES-CBC under the key and IV, then Base64. Empty with
    /// error on failure.
    static std::string Encode(std::string_view json, const std::string& key, const std::string& iv,
                              std::string& error);
    /// Puts stored text in the save file: byte-order mark, then the text, replacing the
    /// file atomically. False with error on failure; the old file is then untouched.
    static bool WriteFile(const std::string& path, std::string_view stored, bool durable, std::string& error,
                          const std::function<void()>& beforeReplace = {});

private:
    struct Job {
        std::uint64_t number = 0;
        Target target;
        UserData record;
        std::optional<std::string> json; // set: written as it is instead of the record
    };

    void Run();
    /// With the lock held and a record waiting: writes it (unlocked meanwhile) and
    /// records the outcome.
    void WriteWaiting(std::unique_lock<std::mutex>& lock);
    /// Writes one job; empty on success, else the failure in one line.
    std::string Write(const Job& job);

    const WrittenHook onWritten_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;     // a job arrived or the owner is leaving
    std::condition_variable finished_; // a write finished
    std::optional<Job> pending_;
    std::uint64_t submitted_ = 0;
    std::uint64_t finishedNumber_ = 0;
    std::uint64_t writeCount_ = 0;
    bool stopping_ = false;
    std::vector<std::string> errors_;
    std::unique_ptr<Mirror> mirror_; // the writer's own copy into the preference store; writer only
    std::thread thread_;             // last: starts once the state above exists (if Threaded)
};
