#pragma once
// One pooled effect object and its particle systems, played at a position for a while
// and parked at the hide position when the play ends.

#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ParticleSystem.h"
#include "engine/Transform.h"
#include "pool/EffectPoolType.h"

class Timer;

class Effect {
public:
    /// Takes a free effect object of the kind and plays it at once.
    Effect(EffectPoolType effectType, engine::Vector3 position, float duration);
    Effect(EffectPoolType effectType, engine::Vector3 position, float duration, engine::Color color);
    ~Effect();
    Effect(const Effect&) = delete;
    Effect& operator=(const Effect&) = delete;

    /// Moves the object to the position, stops and clears every system and, when state
    /// is true, restarts them; a positive duration ends the play by a game-time timer,
    /// a duration of 0 or less plays until StopParticle.
    void PlayParticleState(bool state, engine::Vector3 position, float duration);
    /// As above with the systems' start colour set first; a play always gets a timer
    /// (a duration of 0 or less ends it at the next timer step).
    void PlayParticleState(bool state, engine::Vector3 position, float duration, engine::Color color);
    /// Ends a play at once and parks the object.
    void StopParticle();
    /// The play's timer expired: ends the play and parks the object.
    void OnTimeDone();
    /// Forgets the particle systems and ends the play.
    void Dispose();

    bool IsPlaying() const { return isPlaying; }
    engine::Transform* EffectTrans() const { return effectTrans.Get(); }

private:
    void CollectParticles();
    /// Moves the object, sets the start colour if given, stops and clears every system
    /// and, when state is true, restarts them; false when there is no system.
    bool Restart(bool state, engine::Vector3 position, const engine::Color* color);
    void StartTimer(float duration);
    void CancelTimer();

    engine::Handle<engine::Transform> effectTrans;
    std::vector<engine::Handle<engine::ParticleSystem>> particles;
    bool particlesFound = false;
    bool isPlaying = false;
    /// The pending end of the current play; replaced by the next play so that a stale
    /// timer never cuts a later play short.
    std::shared_ptr<Timer> timer;
};
