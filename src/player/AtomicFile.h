#pragma once
// Whole-file reads and crash-safe whole-file replacement for the save: the new bytes
// go to a temporary file beside the target, are flushed, and replace the target by
// rename, so a crash or power loss leaves the old file or the new one, never a mix.

#include <functional>
#include <string>
#include <string_view>

class AtomicFile {
public:
    /// Replaces path with bytes. With durable set, the data and the rename are synced
    /// to disk before returning. On failure the old file is untouched, the temporary
    /// file is removed, and error describes the failure. beforeReplace, when given, runs
    /// after the new bytes are flushed to the temporary file and before they replace the
    /// target (a test stops a save at its most fragile moment there).
    static bool Write(const std::string& path, std::string_view bytes, bool durable, std::string& error,
                      const std::function<void()>& beforeReplace = {});

    /// Reads the whole file; on failure error describes it.
    static bool Read(const std::string& path, std::string& bytes, std::string& error);

    /// Renames path to a name beside it that no file has yet (path.unreadable,
    /// path.unreadable.1, ...), so a damaged file is kept and never overwritten.
    /// Returns the new path, or empty with error filled.
    static std::string KeepAside(const std::string& path, std::string& error);

    /// The temporary file a Write of path goes through.
    static std::string TempPath(const std::string& path) { return path + ".tmp"; }
};
