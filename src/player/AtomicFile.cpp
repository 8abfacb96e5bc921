#include "player/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

std::string Describe(const char* what, const std::string& path, int err) {
    return std::string(what) + " " + path + ": " + std::strerror(err);
}

/// Syncs the folder holding path, so a rename inside it survives a power loss.
bool SyncFolder(const std::string& path, std::string& error) {
    std::string folder = std::filesystem::path(path).parent_path().string();
    if (folder.empty()) folder = ".";
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = Describe("open", folder, errno);
        return false;
    }
    const bool ok = ::fsync(fd) == 0;
    if (!ok) error = Describe("fsync", folder, errno);
    ::close(fd);
    return ok;
}

} // namespace

bool AtomicFile::Write(const std::string& path, std::string_view bytes, bool durable, std::string& error,
                       const std::function<void()>& beforeReplace) {
    const std::string temp = TempPath(path);
    // The temporary name is always a new file of our own: whatever stands there (a
    // temporary a kill left behind, or a link planted to make the save overwrite
    // another file) is removed, never opened. Removing a link leaves its target alone.
    constexpr int flags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
    int fd = ::open(temp.c_str(), flags, 0644);
    if (fd < 0 && errno == EEXIST) {
        if (::unlink(temp.c_str()) == 0)
            fd = ::open(temp.c_str(), flags, 0644);
        else
            errno = EEXIST; // a folder of that name: report what stopped the open
    }
    if (fd < 0) {
        error = Describe("open", temp, errno);
        return false;
    }
    bool ok = true;
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Describe("write", temp, errno);
            ok = false;
        } else {
            done += static_cast<std::size_t>(n);
        }
    }
    if (ok && durable && ::fsync(fd) != 0) {
        error = Describe("fsync", temp, errno);
        ok = false;
    }
    if (::close(fd) != 0 && ok) {
        error = Describe("close", temp, errno);
        ok = false;
    }
    if (ok && beforeReplace) beforeReplace();
    if (ok && ::rename(temp.c_str(), path.c_str()) != 0) {
        error = Describe("rename", temp, errno);
        ok = false;
    }
    if (!ok) {
        ::unlink(temp.c_str());
        return false;
    }
    // The new file is in place; a failed folder sync only weakens durability.
    return !durable || SyncFolder(path, error);
}

bool AtomicFile::Read(const std::string& path, std::string& bytes, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = Describe("open", path, errno);
        return false;
    }
    bytes.clear();
    char buffer[16384];
    bool ok = true;
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            error = Describe("read", path, errno);
            ok = false;
            break;
        }
        if (n == 0) break;
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

std::string AtomicFile::KeepAside(const std::string& path, std::string& error) {
    std::string kept = path + ".unreadable";
    struct stat st {};
    for (int i = 1; ::lstat(kept.c_str(), &st) == 0; ++i)
        kept = path + ".unreadable." + std::to_string(i);
    if (::rename(path.c_str(), kept.c_str()) != 0) {
        error = Describe("rename", path, errno);
        return {};
    }
    return kept;
}
