#pragma once
// A small particle emitter: rate over time and bursts at the start, lifetime, speed,
// size and colour, simulated in its Update; the front end draws the live particles as
// small sprites. Play, Stop and Clear act on the system and, by default, on the systems
// below it.

#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

enum class ParticleSystemStopBehavior { StopEmittingAndClear, StopEmitting };

class ParticleSystem : public ComponentOf<ParticleSystem, Behaviour> {
public:
    static constexpr const char* kTypeName = "ParticleSystem";

    struct Particle {
        Vector3 position;
        Vector3 velocity;
        Color color;
        float size = 1;
        float age = 0;
        float lifetime = 1;
    };

    /// The emitter's settings (prefab properties of the same names).
    struct MainModule {
        float duration = 1; // seconds of one emission cycle
        bool loop = true;
        float startLifetime = 1; // seconds
        float startSpeed = 5;    // units per second, along a random direction of the shape
        float startSize = 1;
        Color startColor = Color::white();
        int maxParticles = 1000;
        bool playOnAwake = true;
        float gravityModifier = 0;
    };
    struct EmissionModule {
        float rateOverTime = 10; // particles per second
        int burstCount = 0;      // particles at the start of each cycle
    };
    struct ShapeModule {
        float radius = 0; // emission sphere radius; directions are uniform on the sphere
    };

    MainModule main;
    EmissionModule emission;
    ShapeModule shape;

    // -- playback ------------------------------------------------------------------------
    void Play(bool withChildren = true);
    void Stop(bool withChildren = true,
              ParticleSystemStopBehavior behavior = ParticleSystemStopBehavior::StopEmitting);
    void Pause(bool withChildren = true);
    /// Removes every live particle.
    void Clear(bool withChildren = true);
    /// Emits count particles at once.
    void Emit(int count);
    /// Advances the simulation by t seconds (also while paused).
    void Simulate(float t);

    // -- state ---------------------------------------------------------------------------
    /// Playing: emitting or still showing live particles after Stop, until they die.
    bool isPlaying() const { return playing_; }
    bool isEmitting() const { return playing_ && emitting_; }
    bool isPaused() const { return paused_; }
    bool isStopped() const { return !playing_ && !paused_; }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    float time() const { return time_; }
    const std::vector<Particle>& particles() const { return particles_; }

    void Load(const nlohmann::json& data) override;

protected:
    void Start() override;
    void Update() override;

private:
    template <class F>
    void ForSelfAndChildren(bool withChildren, F&& f);
    void Step(float dt);
    void Spawn(int count);

    std::vector<Particle> particles_;
    bool playing_ = false;
    bool emitting_ = false;
    bool paused_ = false;
    float time_ = 0;      // into the current cycle
    float emitCarry_ = 0; // fractional particles owed by the rate
    bool burstDone_ = false;
};

} // namespace engine
