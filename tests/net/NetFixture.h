#pragma once
// A fresh engine world, a temporary folder and frame stepping that lets real time
// pass, for tests that wait on real files and a real server.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <thread>

#include "common/TempDir.h"
#include "engine/World.h"

namespace testing_support {

class NetFixture : public ::testing::Test {
protected:
    /// Steps frames until the predicate holds or the seconds pass; true when it held.
    bool StepUntil(const std::function<bool()>& done, double seconds = 10) {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            world.Step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    void StepFor(double seconds) {
        StepUntil([] { return false; }, seconds);
    }

    engine::World world;
    TempDir dir;
};

} // namespace testing_support
