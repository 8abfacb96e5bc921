#pragma once
// The screenshot hook: a front end that draws the screen installs a writer here, so
// tools above the game (the automation driver) can ask for a picture without knowing
// the front end. Headless, no writer is installed and a capture fails with a reason.

#include <functional>
#include <string>

#include "engine/World.h"

namespace engine {

class ScreenCapture : public WorldService {
public:
    /// Writes the last drawn frame to the file; false with a reason in `error`.
    using Writer = std::function<bool(const std::string& file, std::string& error)>;

    /// The capture service of the current world (created on first use).
    static ScreenCapture& Current() { return World::Current().GetService<ScreenCapture>(); }

    /// Installed by the front end once its window draws; an empty writer uninstalls.
    void Install(Writer writer) { writer_ = std::move(writer); }
    bool available() const { return static_cast<bool>(writer_); }

    /// Asks the installed writer for a picture; fails cleanly without one.
    bool Capture(const std::string& file, std::string& error) const {
        if (!writer_) {
            error = "screenshots need the window front end (this run draws nothing)";
            return false;
        }
        return writer_(file, error);
    }

private:
    Writer writer_;
};

} // namespace engine
