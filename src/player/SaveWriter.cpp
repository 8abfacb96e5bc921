/*
 * Takes one save at a time from a single waiting slot through enciphering, the file and the
 * preference copy. Submit and SubmitJson fill the slot under the mutex, and WriteWaiting empties
 * it, called from Run on the writer thread or from Pump in a build without one. Numbers given at
 * submission tie the two sides together: Flush compares the last one submitted with the last one
 * finished.
 */
#include "player/SaveWriter.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "engine/Crypto.h"
#include "engine/Storage.h"
#include "player/AtomicFile.h"
#include "player/SaveWriterMirror.h"

#ifndef DRAGONS_SAVE_WRITER_THREAD
#define DRAGONS_SAVE_WRITER_THREAD 1
#endif

bool SaveWriter::Threaded() {
    return DRAGONS_SAVE_WRITER_THREAD != 0;
}

SaveWriter::SaveWriter(WrittenHook onWritten) : onWritten_(std::move(onWritten)), mirror_(Mirror::Create()) {
    if (Threaded()) thread_ = std::thread([this] { Run(); });
}

SaveWriter::~SaveWriter() {
    if (!Threaded()) {
        Pump();
        return;
    }
    {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so the change cannot slip between the thread's check of its wait
        // condition and its going to sleep, which would leave join waiting forever.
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
        // Overwrites a job still waiting, whose number then never finishes by itself: if 2 is
        // replaced by 3, finishedNumber_ goes from 1 straight to 3.
        pending_ = Job{number, std::move(target), std::move(record), std::nullopt};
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
    if (!Threaded()) {
        Pump();
        return;
    }
    std::unique_lock lock(mutex_);
    // At least, not equal to a given number, because replaced jobs leave gaps. The condition
    // rereads submitted_, so a record handed over during the wait is waited for too.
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

void SaveWriter::Pump() {
    if (Threaded()) return;
    std::unique_lock lock(mutex_);
    if (pending_) WriteWaiting(lock);
}

void SaveWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return pending_ || stopping_; });
        // Reached while stopping_ is set, but a waiting job is written first; the loop ends only
        // once the slot is empty.
        if (!pending_) return; // stopping with nothing left to write
        WriteWaiting(lock);
    }
}

void SaveWriter::WriteWaiting(std::unique_lock<std::mutex>& lock) {
    Job job = std::move(*pending_);
    // The slot is emptied before the lock is released, so a Submit during the write leaves its job
    // for the next round and does not disturb this one.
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
    // Called without the lock, so the hook may query the writer; Finished() does not include this
    // number yet.
    if (onWritten_) onWritten_(job.number, error.empty());
    lock.lock();
    ++writeCount_;
    finishedNumber_ = job.number;
    // Stored under the same lock as the finished number, so a caller returning from Flush finds
    // this write's error in TakeErrors.
    if (!error.empty()) errors_.push_back(error);
    finished_.notify_all();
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
    // A missing folder skips only the file step; the preference copy below is still tried.
    if (ec) {
        fileError = "the save folder cannot be created: " + t.folder + ": " + ec.message();
    } else if (!WriteFile(t.filePath, stored, t.durable, error, t.beforeReplace)) {
        fileError = "the save file cannot be written: " + error;
    }
    // The mirror gets the text even when the file cannot, so a later launch that
    // cannot read the file still finds the newest record there. Without a permanent
    // store (no path) there is no mirror to keep.
    engine::Storage::RequestFlush(); // the browser keeps the data folder only once flushed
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
