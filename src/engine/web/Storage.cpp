// The browser's side of the data folder's store: web/lib/storage.js mounts IndexedDB
// at the data folder before the game starts and runs the flushes; this side asks for
// them and turns their outcome into the game's log lines.

#include "engine/Storage.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "engine/Debug.h"

namespace engine {
namespace {

// clang-format off
EM_JS(int, dragons_storage_persistent, (),
      { return Module.dragonsStorage && Module.dragonsStorage.persistent ? 1 : 0; });
EM_JS(void, dragons_storage_flush, (), {
    if (Module.dragonsStorage) Module.dragonsStorage.flush();
});
// Why the folder is not kept, malloc'd (the caller frees it).
EM_JS(char*, dragons_storage_reason, (), {
    const text = Module.dragonsStorage && Module.dragonsStorage.reason || 'no storage';
    const size = lengthBytesUTF8(text) + 1;
    const out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});
// clang-format on

bool toldNotKept = false; // the player hears once per page that progress is not kept

} // namespace

bool Storage::IsPersistent() {
    return dragons_storage_persistent() != 0;
}

void Storage::RequestFlush() {
    if (IsPersistent()) {
        dragons_storage_flush();
    } else if (!toldNotKept) {
        toldNotKept = true;
        char* reason = dragons_storage_reason();
        Debug::LogWarning(
            std::string("progress will not be kept: this browser does not let the page store data (") +
            reason + ")");
        std::free(reason);
    }
}

} // namespace engine

// Called by storage.js when a flush fails after the last one succeeded, and when
// flushing works again.
extern "C" EMSCRIPTEN_KEEPALIVE void dragons_storage_flush_failed(const char* why) {
    engine::Debug::LogError(std::string("the game could not be stored in the browser (") + why +
                            "); the last stored progress is kept");
}
