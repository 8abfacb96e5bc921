#pragma once
// Pictures of the screen on request (the automation driver's screenshot command). The
// engine draws nothing itself: a front end that draws installs the writer; without one
// Capture says so.

#include <functional>
#include <string>

#include "engine/World.h"

namespace engine {

class Screenshot : public WorldService {
public:
    /// Writes a PNG of the screen as last drawn to the path; false with the reason.
    using Writer = std::function<bool(const std::string& path, std::string& error)>;

    /// The screenshot service of the current world (created on first use).
    static Screenshot& Current();
    /// Installs the front end's writer; an empty one removes it.
    void SetWriter(Writer writer) { writer_ = std::move(writer); }
    bool available() const { return static_cast<bool>(writer_); }
    /// Writes a PNG of the screen to the path; false with the reason when no front
    /// end draws or the file could not be written.
    bool Capture(const std::string& path, std::string& error);

private:
    Writer writer_;
};

} // namespace engine
