#pragma once
// A zip archive opened for reading, as asset bundles are stored: entries listed in
// archive order and read whole, one at a time, each only after its declared size was
// checked. libzip reads it on the desktop (checking each entry's CRC), a JavaScript
// library in the browser. Entries are never extracted to disk, so entry names never
// become file paths.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class ZipArchive {
public:
    /// The archive in the file; null (and the reason in error) when it is missing or
    /// is not a zip archive.
    static std::unique_ptr<ZipArchive> OpenFile(const std::string& path, std::string& error);
    /// The archive in the bytes, which it keeps; null (and the reason) when not one.
    static std::unique_ptr<ZipArchive> OpenMemory(std::vector<uint8_t> bytes, std::string& error);

    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    /// Entries, in archive order.
    int64_t EntryCount() const;
    /// The name of entry i; empty when there is none.
    std::string EntryName(int64_t index) const;
    /// The size entry i says it expands to; -1 when it declares none (it is never read).
    int64_t DeclaredSize(int64_t index) const;
    /// The position of the entry of exactly that name, or -1.
    int64_t Locate(std::string_view name) const;
    /// The whole entry, refused when it is larger than maxBytes or its data does not
    /// match what the archive declares; out is empty then.
    bool Read(int64_t index, uint64_t maxBytes, std::vector<uint8_t>& out) const;

private:
    ZipArchive() = default;

    void* handle_ = nullptr;     // the library's archive
    std::vector<uint8_t> bytes_; // backs an archive opened from memory
};

} // namespace engine
