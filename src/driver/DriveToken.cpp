/*
 * Makes, stores and compares the token of a port session. NewToken turns random bytes into hex
 * text, WriteTokenFile puts such a text and a newline into a file, and TokensEqual checks a given
 * token against the expected one. The first two report a failure through their error text.
 */
#include "driver/DriveToken.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <nettle/memops.h>

namespace driver {

std::optional<std::string> NewToken(std::string& error) {
    unsigned char bytes[32];
    size_t got = 0;
    while (got < sizeof bytes) {
        // A call may deliver fewer bytes than asked, so the loop goes on from got.
        ssize_t n = getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            error = std::string("cannot read the system's random source: ") + std::strerror(errno);
            return std::nullopt;
        }
        got += static_cast<size_t>(n);
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string token;
    for (unsigned char b : bytes) {
        // High half first: byte 0x3f becomes "3f".
        token.push_back(kHex[b >> 4]);
        token.push_back(kHex[b & 15]);
    }
    return token;
}

bool WriteTokenFile(const std::string& path, const std::string& token, std::string& error) {
    std::error_code ec;
    std::filesystem::path parent = std::filesystem::path(path).parent_path();
    // ec is not read: if the folder is still missing, the open below fails and gives the reason.
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    // No following a planted link, and the mode is set even on an older file.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    // Set before the token is written, because the mode given to open applies just to a newly
    // created file.
    bool ok = ::fchmod(fd, 0600) == 0;
    std::string text = token + "\n";
    size_t done = 0;
    while (ok && done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    if (!ok) error = "cannot write " + path + ": " + std::strerror(errno);
    // Closing can still report a failed write, but an earlier error keeps its own message.
    if (::close(fd) != 0 && ok) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        ok = false;
    }
    return ok;
}

// An empty expected token matches nothing, not even an empty given one.
bool TokensEqual(std::string_view expected, std::string_view given) {
    // The length is no secret (a token is 64 hex digits); the contents are.
    if (expected.size() != given.size() || expected.empty()) return false;
    return memeql_sec(expected.data(), given.data(), expected.size()) != 0;
}

} // namespace driver
