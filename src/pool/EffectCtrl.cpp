/*
 * Plays effects by kind through wrappers kept in effectDic. A play first asks IdleWrapper for one
 * that is not playing; if there is none, a new Effect is stored, whose constructor takes an object
 * from GamePoolCtrl and plays it. Wrappers stay in their list until Dispose. The coin flight
 * bypasses the wrappers and moves pool objects with tweens.
 */
#include "pool/EffectCtrl.h"

#include "core/CommonCtrl.h"
#include "core/ConstValue.h"
#include "core/Timer.h"
#include "engine/GameObject.h"
#include "engine/Random.h"
#include "pool/GamePoolCtrl.h"
#include "services/AudioCtrl.h"
#include "tween/Tween.h"

using namespace engine;

Effect* EffectCtrl::IdleWrapper(EffectPoolType effectType) {
    for (auto& e : effectDic[effectType])
        if (!e->IsPlaying()) return e.get();
    return nullptr;
}

void EffectCtrl::PlayEffect(EffectPoolType effectType, Vector3 position, float duration) {
    // Timers hold a pointer to the Effect, so the list stores unique_ptrs: growing it moves the
    // pointers and leaves the effects in place.
    if (Effect* e = IdleWrapper(effectType))
        e->PlayParticleState(true, position, duration);
    else
        effectDic[effectType].push_back(std::make_unique<Effect>(effectType, position, duration));
}

void EffectCtrl::PlayEffect(EffectPoolType effectType, Vector3 position, float duration, Color color) {
    if (Effect* e = IdleWrapper(effectType))
        e->PlayParticleState(true, position, duration, color);
    else
        effectDic[effectType].push_back(std::make_unique<Effect>(effectType, position, duration, color));
}

void EffectCtrl::PlayEffect(EffectPoolType effectType, Vector3 position, float duration, float delay) {
    // The callback holds copies of the arguments and looks the controller up when the delay ends,
    // so the wrapper is chosen then, not now.
    Timer::Register(delay, CallBack([effectType, position, duration] {
                        EffectCtrl::Instance()->PlayEffect(effectType, position, duration);
                    }),
                    {}, false, true);
}

void EffectCtrl::StopEffect(EffectPoolType effectType) {
    auto it = effectDic.find(effectType);
    if (it == effectDic.end()) return;
    for (auto& e : it->second)
        e->StopParticle();
}

void EffectCtrl::PlayDiamondEffect(Transform* parent, Vector3 targetPos, const CallBack& callBack) {
    int n = Random::Range(5, 10);
    Vector3 centre = parent ? parent->position() : Vector3::zero();
    for (int i = 0; i < n; ++i) {
        GameObject* coin = GamePoolCtrl::Instance()->GetEffectObjByType(EffectPoolType::GoldEffect);
        if (!coin) continue;
        Transform* t = coin->transform();
        t->SetParent(parent);
        // GetEffectObjByType takes an object near the hide position as free, so the coin has to
        // leave it before the next pass asks for another.
        t->SetLocalPosition({1, 1, 1});
        t->SetLocalScale(Vector3::one());
        Vector3 burst = centre + Vector3::right() * Random::Range(-0.5f, 0.5f) +
                        Vector3::up() * Random::Range(0.0f, 1.0f);
        Handle<Transform> coinTrans(t);
        // Coin i starts after i * 0.1 s and lands 0.8 s later: 0.2 s burst, 0.1 s wait, 0.5 s
        // flight. With nine coins the last lands at 1.6 s. The handle is looked up again in each
        // step because the coin may be destroyed in between.
        tween::DOMove(t, burst, 0.2f)
            .SetDelay(static_cast<float>(i) * 0.1f)
            .OnComplete([coinTrans, targetPos] {
                Transform* c = coinTrans.Get();
                if (!c) return;
                tween::DOMove(c, targetPos, 0.5f).SetDelay(0.1f).OnComplete([coinTrans] {
                    // Parked back under the container at the hide position, so the coin is
                    // free for the next flight instead of piling up below the parent.
                    Transform* c = coinTrans.Get();
                    if (!c) return;
                    c->SetParent(CommonCtrl::ContainerTrans());
                    c->SetPosition(ConstValue::HideVec);
                });
            });
    }
    AudioCtrl::Instance()->PlayAudio("coin");
    if (callBack) {
        auto value = std::make_shared<int>(0);
        CallBack done = callBack;
        // The tween serves as a clock and its value drives nothing: 0.3 s delay plus 0.5 s makes
        // 0.8 s, when the first coin lands.
        tween::DOTween::To([value] { return *value; }, [value](int v) { *value = v; }, 100, 0.5f)
            .SetDelay(0.3f)
            .OnComplete([done] { done(); });
    }
}

void EffectCtrl::Dispose() {
    for (auto& [type, list] : effectDic)
        for (auto& e : list)
            e->Dispose();
    effectDic.clear();
}

size_t EffectCtrl::WrapperCount(EffectPoolType effectType) const {
    auto it = effectDic.find(effectType);
    return it == effectDic.end() ? 0 : it->second.size();
}

Effect* EffectCtrl::Wrapper(EffectPoolType effectType, size_t index) const {
    auto it = effectDic.find(effectType);
    return it == effectDic.end() || index >= it->second.size() ? nullptr : it->second[index].get();
}
