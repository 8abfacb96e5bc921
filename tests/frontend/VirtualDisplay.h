#pragma once
// A private Xvfb display for the tests of the window: started once per test program,
// set as DISPLAY, stopped at the end.

#include <string>

namespace testing_support {

class VirtualDisplay {
public:
    /// Starts Xvfb on a free display number; empty name() when Xvfb cannot run.
    VirtualDisplay();
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;
    /// ":N", or empty.
    const std::string& name() const { return name_; }
    const std::string& error() const { return error_; }

private:
    int pid_ = -1;
    std::string name_, error_;
};

} // namespace testing_support
