/*
 * Turns what the world does into replay lines that live in memory and, while a file is open, in
 * that file too. Listeners, the Input hook and the Render hook all pass finished lines to Add,
 * which mirrors, stores and, past the limit, trims. Irregular frame times are the exception: they
 * wait in a batch that has to be flushed before a digest, an end line or a full write. Trim moves
 * start_ along with the lines it drops, so a header written later still describes what is left.
 */
#include "replay/SessionRecorder.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/ApplicationEvents.h"
#include "engine/Crypto.h"
#include "engine/EventSystem.h"
#include "player/JsonTools.h"
#include "player/UserdataCtrl.h"
#include "replay/StateDigest.h"

namespace replay {

namespace {

constexpr size_t kFrameTimesPerLine = 60;
constexpr size_t kSnapshotsKept = 3;

} // namespace

// Encodes the live player record instead of reading the file, so progress not yet saved is
// included. An empty encoding counts as no save, and the error text is dropped.
std::optional<std::string> CurrentSaveBytes() {
    if (!UserdataCtrl::HasInstance()) return std::nullopt;
    std::string error;
    const std::string stored = JsonTools::EncodeText(UserdataCtrl::Instance()->UserData.ToJson(), error);
    if (stored.empty()) return std::nullopt;
    return engine::Crypto::WithUtf8Bom(stored);
}

namespace {

std::filesystem::path SavePath(const std::string& dataFolder) {
    // The save lives in the data folder's "data" folder under the manager's file name.
    return std::filesystem::path(dataFolder) / "data" / UserdataCtrl().fileName;
}

} // namespace

std::optional<std::string> SaveFileBytes(const std::string& dataFolder) {
    const auto path = SavePath(dataFolder);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

bool PlaceSaveFile(const std::string& dataFolder, const std::string& bytes, std::string& error) {
    const auto path = SavePath(dataFolder);
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so a late write failure shows in the stream state tested next.
    // ec stays clear when the folder already existed.
    out.close();
    if (ec || !out) {
        error = "cannot write the replay's save to " + path.string();
        return false;
    }
    return true;
}

SessionRecorder::SessionRecorder(engine::World& world) : world_(world) {}

// The file is ended first, while the world can still give the frame number. The hooks and the
// observer capture this, so they must be gone before the object is.
SessionRecorder::~SessionRecorder() {
    if (file_) StopFile();
    if (!begun_) return;
    inputHook_.Reset();
    renderHook_.Reset();
    if (auto* events = world_.FindService<engine::EventSystem>()) events->SetInputObserver({});
}

SessionRecorder* SessionRecorder::Find() {
    if (!engine::World::HasCurrent()) return nullptr;
    auto* recorder = engine::World::Current().FindService<SessionRecorder>();
    // A recorder that exists but has not begun counts as none.
    return recorder && recorder->begun_ ? recorder : nullptr;
}

// Only the first call has an effect. The caller's frameTime and startFrame are overwritten with
// the world's own values. ReplayPlayer creates the two services in the same order as here, so keep
// both in step.
void SessionRecorder::Begin(StartState start) {
    if (begun_) return;
    begun_ = true;
    start_ = std::move(start);
    start_.frameTime = world_.frameTime();
    start_.startFrame = Frame();
    world_.GetService<engine::EventSystem>().SetInputObserver(
        [this](const engine::PointerInput& input) { Add(Frame(), PointerLine(Frame(), input)); });
    // The front end reports these between steps: they belong to the next one.
    auto& app = world_.GetService<engine::ApplicationEvents>();
    // With step 120 done, Frame() is still 120; the pause is filed under 121, and BeforeStep feeds
    // it just before step 121.
    applicationEvents_ += app.onPause.AddListener(
        [this](bool paused) { Add(Frame() + 1, ApplicationLine(Frame() + 1, EventKind::Pause, paused)); });
    applicationEvents_ += app.onFocus.AddListener(
        [this](bool focused) { Add(Frame() + 1, ApplicationLine(Frame() + 1, EventKind::Focus, focused)); });
    inputHook_ = world_.AddPhaseHook(engine::FramePhase::Input, [this] { OnInputPhase(); });
    renderHook_ = world_.AddPhaseHook(engine::FramePhase::Render, [this] { OnRenderPhase(); });
}

// -- the frame ------------------------------------------------------------------------------

void SessionRecorder::OnInputPhase() {
    const float delta = world_.clock().stepDelta;
    // The comparison is exact because a replay steps every unlisted frame with frameTime. A
    // regular frame also ends the batch, since a line names only its first frame and the rest must
    // be consecutive.
    if (delta == start_.frameTime) {
        FlushFrameTimes();
        return;
    }
    // A batch from frame 10 with three entries covers 10 to 12, so it can only be continued by
    // frame 13.
    if (!frameTimes_.empty() && frameTimesFrom_ + static_cast<long>(frameTimes_.size()) != Frame())
        FlushFrameTimes();
    if (frameTimes_.empty()) frameTimesFrom_ = Frame();
    frameTimes_.push_back(FrameTimeMicros(delta));
    if (frameTimes_.size() >= kFrameTimesPerLine) FlushFrameTimes();
}

void SessionRecorder::OnRenderPhase() {
    const long frame = Frame();
    if (frame % kDigestFrames != 0) return;
    // Ending the batch here keeps a frame-times line from spanning a digest frame. Window starts
    // are multiples of 3600, hence of 60, so Trim never needs to split a line.
    FlushFrameTimes();
    Add(frame, DigestLine(frame, Digest()));
    if (frame % kWindowFrames == 0) {
        if (auto save = CurrentSaveBytes()) snapshots_.push_back({frame, std::move(*save)});
        while (snapshots_.size() > kSnapshotsKept)
            snapshots_.pop_front();
    }
}

void SessionRecorder::FlushFrameTimes() {
    if (frameTimes_.empty()) return;
    std::string line = FrameTimesLine(frameTimesFrom_, frameTimes_);
    frameTimes_.clear();
    Add(frameTimesFrom_, std::move(line));
}

// The file gets the line before any trimming, so trimming memory takes nothing from it. The extra
// byte is the newline, which keeps bytes_ equal to what WriteAll writes after the header.
void SessionRecorder::Add(long frame, std::string line) {
    if (file_) {
        std::fputs(line.c_str(), file_);
        std::fputc('\n', file_);
        std::fflush(file_);
    }
    bytes_ += line.size() + 1;
    lines_.emplace_back(frame, std::move(line));
    if (bytes_ > keepBytes_) Trim();
}

void SessionRecorder::Trim() {
    // The newest minute's save that still leaves a whole minute after it.
    const Snapshot* base = nullptr;
    // Snapshots are in frame order, so the last match is the newest. At frame 9000 with saves from
    // 3600 and 7200 the limit is 5400, and 3600 is chosen.
    for (const Snapshot& s : snapshots_)
        if (s.frame <= Frame() - kWindowFrames) base = &s;
    long from = 0;
    if (base) {
        from = base->frame;
        start_.save = base->save;
    } else if (!UserdataCtrl::HasInstance() && Frame() > kWindowFrames) {
        // No player record, so no save to start from: the window is the last minute.
        from = (Frame() - kWindowFrames) / kWindowFrames * kWindowFrames;
        start_.save.reset();
    } else {
        return; // the first minute's save is not a minute old yet
    }
    // Stops when the window would not move. Without a player record, frame 7199 rounds down to 0
    // and drops nothing, while 7200 gives 3600.
    if (from <= start_.startFrame) return;
    start_.startFrame = from;
    while (!lines_.empty() && lines_.front().first <= from) {
        bytes_ -= lines_.front().second.size() + 1;
        lines_.pop_front();
    }
}

// -- files ---------------------------------------------------------------------------------

bool SessionRecorder::WriteAll(std::FILE* out) const {
    std::fputs(HeaderLine(start_).c_str(), out);
    std::fputc('\n', out);
    for (const auto& [frame, line] : lines_) {
        std::fputs(line.c_str(), out);
        std::fputc('\n', out);
    }
    // The single writes go unchecked; the stream's error flag remembers any that failed.
    return std::fflush(out) == 0 && !std::ferror(out);
}

bool SessionRecorder::StartFile(const std::string& path, std::string& error) {
    if (file_) {
        error = "a recording is already running";
        return false;
    }
    // Flushed while file_ is still null, so the pending times reach the file once, through
    // WriteAll, and not a second time through Add.
    FlushFrameTimes();
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        error = "cannot write " + path;
        return false;
    }
    if (!WriteAll(out)) {
        std::fclose(out);
        error = "cannot write " + path;
        return false;
    }
    file_ = out;
    return true;
}

long SessionRecorder::StopFile() {
    if (!file_) return Frame();
    // Pending frame times have to come before the end line, which closes the recording.
    FlushFrameTimes();
    std::fputs((EndLine(Frame()) + "\n").c_str(), file_);
    std::fclose(file_);
    file_ = nullptr;
    return Frame();
}

bool SessionRecorder::Keep(const std::string& path, std::string& error) {
    FlushFrameTimes();
    const std::string partial = path + ".part";
    std::FILE* out = std::fopen(partial.c_str(), "wb");
    bool ok = out && WriteAll(out);
    if (ok) {
        std::fputs((EndLine(Frame()) + "\n").c_str(), out);
        ok = std::fflush(out) == 0 && !std::ferror(out);
    }
    // fclose stands first in the condition so the file is closed even when a write has already
    // failed.
    if (out) ok = std::fclose(out) == 0 && ok;
    std::error_code ec;
    if (ok) std::filesystem::rename(partial, path, ec);
    if (!ok || ec) {
        std::filesystem::remove(partial, ec);
        error = "cannot write " + path;
        return false;
    }
    return true;
}

} // namespace replay
