/*
 * Spawns, moves and retires particles in world space. emitting_ lets a step add particles,
 * playing_ lets Update step at all, and paused_ marks a halt that Play can resume. Update hands
 * the frame time to Step, which first ages the live particles, then adds the cycle's burst and the
 * rate's share through Spawn, and clears playing_ once emission is off and the last particle is
 * gone.
 */
#include "engine/ParticleSystem.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace engine {

template <class F>
void ParticleSystem::ForSelfAndChildren(bool withChildren, F&& f) {
    // The child search has to return this system as well, since that branch never calls f on *this
    // itself.
    if (!withChildren || !gameObject()) {
        f(*this);
        return;
    }
    for (ParticleSystem* ps : gameObject()->GetComponentsInChildren<ParticleSystem>(true))
        f(*ps);
}

void ParticleSystem::Play(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        // Resuming keeps time_, the carry and the burst flag, so the cycle goes on where Pause
        // left it.
        if (ps.paused_) {
            ps.paused_ = false;
            ps.playing_ = true;
            return;
        }
        if (ps.playing_ && ps.emitting_) return;
        ps.playing_ = true;
        ps.emitting_ = true;
        ps.time_ = 0;
        ps.emitCarry_ = 0;
        ps.burstDone_ = false;
    });
}

void ParticleSystem::Stop(bool withChildren, ParticleSystemStopBehavior behavior) {
    ForSelfAndChildren(withChildren, [behavior](ParticleSystem& ps) {
        ps.emitting_ = false;
        ps.paused_ = false;
        if (behavior == ParticleSystemStopBehavior::StopEmittingAndClear) ps.particles_.clear();
        // Leftover particles keep playing_ on, so that Update still ages them until they die.
        ps.playing_ = !ps.particles_.empty();
        ps.time_ = 0;
    });
}

void ParticleSystem::Pause(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        if (!ps.playing_) return;
        ps.playing_ = false;
        ps.paused_ = true;
    });
}

void ParticleSystem::Clear(bool withChildren) {
    ForSelfAndChildren(withChildren, [](ParticleSystem& ps) {
        ps.particles_.clear();
        if (!ps.emitting_) ps.playing_ = false;
    });
}

void ParticleSystem::Emit(int count) {
    Spawn(count);
}

void ParticleSystem::Simulate(float t) {
    Step(t);
}

void ParticleSystem::Spawn(int count) {
    Vector3 origin = transform() ? transform()->position() : Vector3::zero();
    // Particles over the cap are dropped, not owed: Step takes them off emitCarry_ all the same.
    for (int i = 0; i < count && static_cast<int>(particles_.size()) < main.maxParticles; ++i) {
        // A uniform direction on the unit sphere.
        float z = Random::Range(-1.0f, 1.0f);
        float a = Random::Range(0.0f, 2 * Mathf::PI);
        // z = 0.6 gives r = 0.8, so dir has length 1; the max keeps a negative out of sqrt.
        float r = std::sqrt(std::max(0.0f, 1 - z * z));
        Vector3 dir{r * std::cos(a), r * std::sin(a), z};
        Particle p;
        p.position = origin + dir * shape.radius;
        p.velocity = dir * main.startSpeed;
        p.color = main.startColor;
        p.size = main.startSize;
        p.lifetime = main.startLifetime;
        particles_.push_back(p);
    }
    // Emit on a stopped system starts playback, or Update would not age the new particles; a
    // paused one stays paused.
    if (!particles_.empty()) playing_ = playing_ || !paused_;
}

void ParticleSystem::Step(float dt) {
    if (dt <= 0) return;
    // Age and move the live particles.
    Vector3 gravity{0, -9.81f * main.gravityModifier, 0};
    // Survivors slide down over the dead ones, which keeps their order without a second buffer.
    size_t w = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle p = particles_[i];
        p.age += dt;
        if (p.age >= p.lifetime) continue;
        p.velocity += gravity * dt;
        p.position += p.velocity * dt;
        particles_[w++] = p;
    }
    particles_.resize(w);
    if (emitting_) {
        if (!burstDone_) {
            burstDone_ = true;
            Spawn(emission.burstCount);
        }
        emitCarry_ += emission.rateOverTime * dt;
        // At 10 per second a step of 0.25 s owes 2.5: two spawn and 0.5 carries over, so the next
        // such step spawns three.
        int n = static_cast<int>(emitCarry_);
        emitCarry_ -= static_cast<float>(n);
        Spawn(n);
        time_ += dt;
        if (time_ >= main.duration) {
            if (main.loop) {
                // Keeps the overshoot: 1.25 s in a cycle of 1 s becomes 0.25. The lower bound on
                // the divisor keeps time_ from becoming NaN when duration is 0.
                time_ = std::fmod(time_, std::max(main.duration, 1e-3f));
                burstDone_ = false;
            } else {
                emitting_ = false;
            }
        }
    }
    if (!emitting_ && particles_.empty()) playing_ = false;
}

void ParticleSystem::Start() {
    if (main.playOnAwake && !playing_ && !paused_) Play(false);
}

void ParticleSystem::Update() {
    if (playing_) Step(Time::deltaTime());
}

void ParticleSystem::Load(const nlohmann::json& d) {
    // A missing key keeps the present value, so data may set just some of the settings.
    main.duration = d.value("duration", main.duration);
    main.loop = d.value("loop", main.loop);
    main.startLifetime = d.value("startLifetime", main.startLifetime);
    main.startSpeed = d.value("startSpeed", main.startSpeed);
    main.startSize = d.value("startSize", main.startSize);
    if (auto it = d.find("startColor"); it != d.end() && it->is_array() && it->size() >= 3)
        main.startColor = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                           it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
    main.maxParticles = d.value("maxParticles", main.maxParticles);
    main.playOnAwake = d.value("playOnAwake", main.playOnAwake);
    main.gravityModifier = d.value("gravityModifier", main.gravityModifier);
    emission.rateOverTime = d.value("rateOverTime", emission.rateOverTime);
    emission.burstCount = d.value("burstCount", emission.burstCount);
    shape.radius = d.value("radius", shape.radius);
}

} // namespace engine
