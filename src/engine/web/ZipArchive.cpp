#include "engine/ZipArchive.h"

#include <emscripten.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

namespace engine {
namespace {

// clang-format off
// The page bundles fflate as DragonsLibs.fflate (web/lib). An archive lives on the
// JavaScript side, its entries inflated once when it opens, under a number the
// ZipArchive keeps; a number of 0 means the archive could not be opened, with the
// reason in the out text.
EM_JS(int, dragons_zip_open, (const void* data, int size, double maxBytes, char** why), {
    const archives = Module.dragonsZipArchives || (Module.dragonsZipArchives = {next: 1, open: new Map()});
    try {
        const declared = new Map();
        const files = DragonsLibs.fflate.unzipSync(HEAPU8.slice(data, data + size), {
            filter: function (file) {
                if (file.originalSize > maxBytes) return false;
                declared.set(file.name, file.originalSize);
                return true;
            }
        });
        const names = Object.keys(files);
        for (const name of names)
            if (files[name].length !== declared.get(name)) files[name] = null; // damaged entry
        const id = archives.next++;
        archives.open.set(id, {names: names, files: files});
        return id;
    } catch (e) {
        const text = String(e && e.message ? e.message : e);
        const bytes = lengthBytesUTF8(text) + 1;
        const out = _malloc(bytes);
        stringToUTF8(text, out, bytes);
        HEAPU32[why >> 2] = out;
        return 0;
    }
});

EM_JS(void, dragons_zip_close, (int id), { Module.dragonsZipArchives.open.delete(id); });

EM_JS(int, dragons_zip_count, (int id), { return Module.dragonsZipArchives.open.get(id).names.length; });

// The name of entry i, malloc'd (the caller frees it).
EM_JS(char*, dragons_zip_name, (int id, int index), {
    const archive = Module.dragonsZipArchives.open.get(id);
    const name = archive.names[index];
    if (name === undefined) return 0;
    const bytes = lengthBytesUTF8(name) + 1;
    const out = _malloc(bytes);
    stringToUTF8(name, out, bytes);
    return out;
});

// The entry's size, or -1 when it was refused (too large, damaged) or is absent.
EM_JS(double, dragons_zip_size, (int id, int index), {
    const archive = Module.dragonsZipArchives.open.get(id);
    const name = archive.names[index];
    const file = name === undefined ? null : archive.files[name];
    return file ? file.length : -1;
});

EM_JS(void, dragons_zip_copy, (int id, int index, void* out), {
    const archive = Module.dragonsZipArchives.open.get(id);
    HEAPU8.set(archive.files[archive.names[index]], out);
});
// clang-format on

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
    // Entries larger than any the bundles may hold are refused when they are read.
    constexpr double kLargest = 1ull << 40;
    char* why = nullptr;
    const int id = dragons_zip_open(bytes.data(), static_cast<int>(bytes.size()), kLargest, &why);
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
    if (handle_) dragons_zip_close(static_cast<int>(reinterpret_cast<intptr_t>(handle_)));
}

int64_t ZipArchive::EntryCount() const {
    return dragons_zip_count(static_cast<int>(reinterpret_cast<intptr_t>(handle_)));
}

std::string ZipArchive::EntryName(int64_t index) const {
    char* name =
        dragons_zip_name(static_cast<int>(reinterpret_cast<intptr_t>(handle_)), static_cast<int>(index));
    if (!name) return {};
    std::string out = name;
    std::free(name);
    return out;
}

int64_t ZipArchive::Locate(std::string_view name) const {
    for (int64_t i = 0, n = EntryCount(); i < n; ++i)
        if (EntryName(i) == name) return i;
    return -1;
}

bool ZipArchive::Read(int64_t index, uint64_t maxBytes, std::vector<uint8_t>& out) const {
    out.clear();
    const int id = static_cast<int>(reinterpret_cast<intptr_t>(handle_));
    const double size = dragons_zip_size(id, static_cast<int>(index));
    if (size < 0 || size > static_cast<double>(maxBytes)) return false;
    out.resize(static_cast<size_t>(size));
    if (!out.empty()) dragons_zip_copy(id, static_cast<int>(index), out.data());
    return true;
}

} // namespace engine
