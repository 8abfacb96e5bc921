#pragma once
// The frame clocks of the current world: scaled game time, unscaled real time, the
// frame time and the frame count.

namespace engine {

class Time {
public:
    /// Game seconds since start-up as of the start of this frame (scaled).
    static float time();
    /// Game seconds of this frame (scaled); the fixed step inside FixedUpdate.
    static float deltaTime();
    static float unscaledTime();
    static float unscaledDeltaTime();
    /// Real seconds since start-up, read at the moment of the call.
    static float realtimeSinceStartup();
    static float fixedDeltaTime();
    static float fixedTime();
    static int frameCount();
    static float timeScale();
    static void SetTimeScale(float scale);
};

} // namespace engine
