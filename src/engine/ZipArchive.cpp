/*
 * Reads zip archives through libzip, from a file or from bytes in memory. Either way of opening
 * leaves a libzip handle in handle_, which the reading methods cast back to zip_t* and the
 * destructor releases. Callers pick an entry by index, found by counting or by name, and Read
 * copies it out whole.
 */
#include "engine/ZipArchive.h"

#include <zip.h>

#include <algorithm>
#include <cstdint>

namespace engine {
namespace {

// Copies the text before finishing the error, since libzip's string belongs to it. The caller must
// not finish the error again.
std::string ZipMessage(zip_error_t* error) {
    std::string text = zip_error_strerror(error);
    zip_error_fini(error);
    return text;
}

} // namespace

std::unique_ptr<ZipArchive> ZipArchive::OpenFile(const std::string& path, std::string& error) {
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!archive) {
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error = ZipMessage(&ze);
        return nullptr;
    }
    std::unique_ptr<ZipArchive> zip(new ZipArchive());
    zip->handle_ = archive;
    return zip;
}

std::unique_ptr<ZipArchive> ZipArchive::OpenMemory(std::vector<uint8_t> bytes, std::string& error) {
    std::unique_ptr<ZipArchive> zip(new ZipArchive());
    // The vector's buffer does not move when the vector itself is moved.
    zip->bytes_ = std::move(bytes);
    zip_error_t ze;
    zip_error_init(&ze);
    // The 0 leaves the buffer's ownership here: libzip reads bytes_ in place, so it must stay
    // unchanged while the archive is open.
    zip_source_t* source = zip_source_buffer_create(zip->bytes_.empty() ? nullptr : zip->bytes_.data(),
                                                    zip->bytes_.size(), 0, &ze);
    if (!source) {
        error = ZipMessage(&ze);
        return nullptr;
    }
    // Success hands the source to the archive; on failure it is still ours and must be freed.
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY | ZIP_CHECKCONS, &ze);
    if (!archive) {
        zip_source_free(source);
        error = ZipMessage(&ze);
        return nullptr;
    }
    zip_error_fini(&ze);
    zip->handle_ = archive;
    return zip;
}

ZipArchive::~ZipArchive() {
    // Runs before bytes_ is destroyed, so a memory archive never outlives its buffer. handle_ is
    // null after a failed OpenMemory.
    if (handle_) zip_discard(static_cast<zip_t*>(handle_));
}

int64_t ZipArchive::EntryCount() const {
    return zip_get_num_entries(static_cast<zip_t*>(handle_), 0);
}

std::string ZipArchive::EntryName(int64_t index) const {
    const char* name = zip_get_name(static_cast<zip_t*>(handle_), static_cast<zip_uint64_t>(index), 0);
    return name ? name : "";
}

int64_t ZipArchive::DeclaredSize(int64_t index) const {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(static_cast<zip_t*>(handle_), static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE))
        return -1;
    // Capped because a larger size would turn negative and could pass for the -1 above.
    return static_cast<int64_t>(std::min<zip_uint64_t>(st.size, INT64_MAX));
}

int64_t ZipArchive::Locate(std::string_view name) const {
    return zip_name_locate(static_cast<zip_t*>(handle_), std::string(name).c_str(), 0);
}

bool ZipArchive::Read(int64_t index, uint64_t maxBytes, std::vector<uint8_t>& out) const {
    auto* archive = static_cast<zip_t*>(handle_);
    out.clear();
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, static_cast<zip_uint64_t>(index), 0, &st) != 0 ||
        !(st.valid & ZIP_STAT_SIZE) || st.size > maxBytes)
        return false;
    zip_file_t* file = zip_fopen_index(archive, static_cast<zip_uint64_t>(index), 0);
    if (!file) return false;
    out.resize(static_cast<size_t>(st.size));
    zip_int64_t read = out.empty() ? 0 : zip_fread(file, out.data(), out.size());
    // A declared size that the data does not match is a damaged entry (libzip also
    // checks the CRC when the last byte is read).
    uint8_t extra = 0;
    // For a declared size of 10, the first read must give 10 and the next 0; an 11th byte gives 1
    // and an error -1, and both refuse the entry.
    bool exact = read == static_cast<zip_int64_t>(out.size()) && zip_fread(file, &extra, 1) == 0;
    zip_fclose(file);
    if (!exact) out.clear();
    return exact;
}

} // namespace engine
