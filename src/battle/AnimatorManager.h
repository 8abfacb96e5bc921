#pragma once
// Drives one animated character: its integer "State" parameter and clip sets loaded by
// character name into an override controller. Nothing in the game assigns the
// animator or the override controller; tools and tests do.

#include <memory>
#include <string>

#include "battle/AnimationClipOverrides.h"
#include "battle/PlayerAnimationState.h"
#include "core/Singleton.h"
#include "engine/Animator.h"

class AnimatorManager : public Singleton<AnimatorManager> {
public:
    void Init() override {}
    /// Idel 0, Jump 1, Fly 2, Fly_Rotate 3; None writes nothing. Without an animator:
    /// the error line "the animatior is null".
    void PlayAnimation(PlayerAnimationState state);
    /// Loads every clip under "Animations/<name>" into the overrides by clip name and
    /// applies them to the override controller.
    void LoadPlayerByName(const std::string& name);
    /// Drops the replacement clip of every pair (keeping the base clips the pairs are
    /// found by), then unloads the clips nothing holds any more.
    void ClearAllClips();
    void Dispose() override;

    engine::Handle<engine::Animator> animator;
    std::shared_ptr<engine::AnimatorOverrideController> overrideController;
    std::unique_ptr<AnimationClipOverrides> clipOverrides;
};
