#pragma once
// Replays pooled effects by kind: the first idle wrapper of the kind plays again, and
// a new one is made only when every wrapper is busy. Also the result screen's coin
// flight.

#include <map>
#include <memory>
#include <vector>

#include "core/CallBack.h"
#include "core/Singleton.h"
#include "engine/Math.h"
#include "engine/Transform.h"
#include "pool/Effect.h"

class EffectCtrl : public Singleton<EffectCtrl> {
public:
    void Init() override {}

    void PlayEffect(EffectPoolType effectType, engine::Vector3 position, float duration);
    void PlayEffect(EffectPoolType effectType, engine::Vector3 position, float duration, engine::Color color);
    /// Plays after delay seconds of real (unscaled) time.
    void PlayEffect(EffectPoolType effectType, engine::Vector3 position, float duration, float delay);
    void StopEffect(EffectPoolType effectType);
    /// Five to nine coins burst from the parent and fly to the target; the sound "coin"
    /// plays; the done callback runs 0.8 s after the call.
    void PlayDiamondEffect(engine::Transform* parent, engine::Vector3 targetPos, const CallBack& callBack);
    void Dispose() override;

    /// The wrappers of a kind, in creation order (tests, diagnostics).
    size_t WrapperCount(EffectPoolType effectType) const;
    Effect* Wrapper(EffectPoolType effectType, size_t index) const;

private:
    /// The first wrapper of the kind that is not playing; starts the kind's list.
    Effect* IdleWrapper(EffectPoolType effectType);
    std::map<EffectPoolType, std::vector<std::unique_ptr<Effect>>> effectDic;
};
