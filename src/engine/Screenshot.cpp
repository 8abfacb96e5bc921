/*
 * Passes a capture request to the writer held by the current world's service, or fails with a
 * reason.
 */
#include "engine/Screenshot.h"

namespace engine {

Screenshot& Screenshot::Current() {
    return World::Current().GetService<Screenshot>();
}

bool Screenshot::Capture(const std::string& path, std::string& error) {
    if (!writer_) {
        error = "no front end draws the screen";
        return false;
    }
    return writer_(path, error);
}

} // namespace engine
