#include "engine/ZipArchive.h"

#include <emscripten.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// The page bundles fflate as DragonsLibs.fflate (web/lib). An archive lives on the
// JavaScript side under a number the ZipArchive keeps: its bytes and its entries'
// names and declared sizes, read from the central directory without inflating
// anything; an entry is inflated only when it is read, after its size was checked.
// A number of 0 means the archive could not be opened, with the reason in the out text.
// clang-format off
EM_JS(int, dragons_zip_open, (const void* data, int size, char** why), {
    const archives = Module.dragonsZipArchives || (Module.dragonsZipArchives = {next: 1, open: new Map()});
    try {
        const bytes = HEAPU8.slice(data, data + size);
        const entries = [];
        DragonsLibs.fflate.unzipSync(bytes, {
            filter: function (file) {
                entries.push({name: file.name, size: file.originalSize});
                return false;
            }
        });
        const id = archives.next++;
        archives.open.set(id, {bytes: bytes, entries: entries});
        return id;
    } catch (e) {
        const text = String(e && e.message ? e.message : e);
        const length = lengthBytesUTF8(text) + 1;
        const out = _malloc(length);
        stringToUTF8(text, out, length);
        HEAPU32[why >> 2] = out;
        return 0;
    }
});

EM_JS(void, dragons_zip_close, (int id), { Module.dragonsZipArchives.open.delete(id); });

EM_JS(int, dragons_zip_count, (int id), { return Module.dragonsZipArchives.open.get(id).entries.length; });

// The name of entry i, malloc'd (the caller frees it).
EM_JS(char*, dragons_zip_name, (int id, int index), {
    const entry = Module.dragonsZipArchives.open.get(id).entries[index];
    if (entry === undefined) return 0;
    const length = lengthBytesUTF8(entry.name) + 1;
    const out = _malloc(length);
    stringToUTF8(entry.name, out, length);
    return out;
});

EM_JS(double, dragons_zip_declared, (int id, int index), {
    const entry = Module.dragonsZipArchives.open.get(id).entries[index];
    return entry === undefined || typeof entry.size !== 'number' ? -1 : entry.size;
});

// Inflates entry i into a buffer malloc'd for it (the caller frees it) and gives its
// length in *size; null when it does not inflate to exactly its declared size.
EM_JS(void*, dragons_zip_read, (int id, int index, double* size), {
    const archive = Module.dragonsZipArchives.open.get(id);
    const entry = archive.entries[index];
    let data = null;
    try {
        let seen = 0;
        const files = DragonsLibs.fflate.unzipSync(archive.bytes, {
            filter: function (file) { return file.name === entry.name && seen++ === 0; }
        });
        data = files[entry.name];
    } catch (e) {
        data = null;
    }
    if (!data || data.length !== entry.size) return 0;
    const out = _malloc(Math.max(1, data.length));
    HEAPU8.set(data, out);
    HEAPF64[size >> 3] = data.length;
    return out;
});
// clang-format on

int Id(void* handle) {
    return static_cast<int>(reinterpret_cast<intptr_t>(handle));
}

} // namespace

std::unique_ptr<ZipArchive> ZipArchive::OpenFile(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = "No such file";
        return nullptr;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return OpenMemory(std::move(bytes), error);
}

std::unique_ptr<ZipArchive> ZipArchive::OpenMemory(std::vector<uint8_t> bytes, std::string& error) {
    char* why = nullptr;
    const int id = dragons_zip_open(bytes.data(), static_cast<int>(bytes.size()), &why);
    if (id == 0) {
        error = why ? why : "not a zip archive";
        std::free(why);
        return nullptr;
    }
    std::unique_ptr<ZipArchive> zip(new ZipArchive());
    zip->handle_ = reinterpret_cast<void*>(static_cast<intptr_t>(id));
    return zip;
}

ZipArchive::~ZipArchive() {
    if (handle_) dragons_zip_close(Id(handle_));
}

int64_t ZipArchive::EntryCount() const {
    return dragons_zip_count(Id(handle_));
}

std::string ZipArchive::EntryName(int64_t index) const {
    char* name = dragons_zip_name(Id(handle_), static_cast<int>(index));
    if (!name) return {};
    std::string out = name;
    std::free(name);
    return out;
}

int64_t ZipArchive::DeclaredSize(int64_t index) const {
    return static_cast<int64_t>(dragons_zip_declared(Id(handle_), static_cast<int>(index)));
}

int64_t ZipArchive::Locate(std::string_view name) const {
    for (int64_t i = 0, n = EntryCount(); i < n; ++i)
        if (EntryName(i) == name) return i;
    return -1;
}

bool ZipArchive::Read(int64_t index, uint64_t maxBytes, std::vector<uint8_t>& out) const {
    out.clear();
    const int64_t declared = DeclaredSize(index);
    if (declared < 0 || static_cast<uint64_t>(declared) > maxBytes) return false; // never inflated
    double size = 0;
    auto* data = static_cast<uint8_t*>(dragons_zip_read(Id(handle_), static_cast<int>(index), &size));
    if (!data) return false;
    out.assign(data, data + static_cast<size_t>(size));
    std::free(data);
    return true;
}

} // namespace engine
