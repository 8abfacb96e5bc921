/*
 * Plays one pooled effect object: moves it to a position, restarts its particle systems and parks
 * it at the hide position when the play ends. Both constructors take the object first and then
 * play. A play ends through StopParticle or through the timer and OnTimeDone, and both run the
 * play path again with state false. The isPlaying flag and the pending timer carry the state
 * between these calls.
 */
#include "pool/Effect.h"

#include "core/ConstValue.h"
#include "core/Timer.h"
#include "engine/GameObject.h"
#include "pool/GamePoolCtrl.h"

using namespace engine;

namespace {
Transform* TakeEffectObj(EffectPoolType effectType) {
    GameObject* obj = GamePoolCtrl::Instance()->GetEffectObjByType(effectType);
    return obj ? obj->transform() : nullptr;
}
} // namespace

Effect::Effect(EffectPoolType effectType, Vector3 position, float duration)
    : effectTrans(TakeEffectObj(effectType)) {
    // Playing moves the object away from the hide position, which is how the pool sees that it is
    // taken.
    PlayParticleState(true, position, duration);
}

Effect::Effect(EffectPoolType effectType, Vector3 position, float duration, Color color)
    : effectTrans(TakeEffectObj(effectType)) {
    PlayParticleState(true, position, duration, color);
}

Effect::~Effect() {
    // May run while the process resets its singletons, outside any world: only drop
    // the callback so a pending timer can never reach this wrapper.
    if (timer) timer->Dispose();
}

void Effect::CollectParticles() {
    // The flag is set even when nothing is found, so the children are searched once until Dispose
    // clears it.
    if (particlesFound) return;
    particlesFound = true;
    if (Transform* t = effectTrans.Get())
        for (ParticleSystem* ps : t->gameObject()->GetComponentsInChildren<ParticleSystem>(true))
            particles.emplace_back(ps);
}

void Effect::StartTimer(float duration) {
    // With 2 s plays begun at 0 s and 1 s, the first timer would otherwise end the second play at
    // 2 s instead of 3 s.
    CancelTimer();
    timer = Timer::Register(duration, CallBack::Bind(this, &Effect::OnTimeDone));
}

void Effect::CancelTimer() {
    if (timer) {
        timer->Dispose();
        timer->Cancel();
    }
    timer.reset();
}

bool Effect::Restart(bool state, Vector3 position, const Color* color) {
    CollectParticles();
    if (Transform* t = effectTrans.Get()) t->SetPosition(position);
    bool any = false;
    for (auto& h : particles) {
        ParticleSystem* ps = h.Get();
        if (!ps) continue;
        any = true;
        if (color) ps->main.startColor = *color;
        ps->Stop(true, ParticleSystemStopBehavior::StopEmittingAndClear);
        ps->Clear();
        if (state) {
            // Set where a live system restarts, so a wrapper whose systems are all gone does not
            // become busy.
            isPlaying = true;
            ps->Play();
        }
    }
    return any;
}

void Effect::PlayParticleState(bool state, Vector3 position, float duration) {
    bool any = Restart(state, position, nullptr);
    if (state && any && duration > 0) StartTimer(duration);
}

void Effect::PlayParticleState(bool state, Vector3 position, float duration, Color color) {
    Restart(state, position, &color);
    if (state) StartTimer(duration);
}

void Effect::StopParticle() {
    if (!isPlaying) return;
    isPlaying = false;
    CancelTimer();
    if (effectTrans) PlayParticleState(false, ConstValue::HideVec, -1);
}

void Effect::OnTimeDone() {
    isPlaying = false;
    // The timer has already fired, so its reference is dropped without a cancel.
    timer.reset();
    if (effectTrans) PlayParticleState(false, ConstValue::HideVec, -1);
}

void Effect::Dispose() {
    CancelTimer();
    particles.clear();
    particlesFound = false;
    isPlaying = false;
}
