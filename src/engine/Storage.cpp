#include "engine/Storage.h"

namespace engine {

// Files of the data folder are on disk once written; the writers sync them themselves.
bool Storage::IsPersistent() {
    return true;
}

void Storage::RequestFlush() {}

} // namespace engine
