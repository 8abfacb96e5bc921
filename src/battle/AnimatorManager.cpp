/*
 * Selects a character's animation by integer parameter and swaps its clip set. The swap goes
 * through a list of pairs matched by clip name, which takes effect once it is applied to the
 * override controller.
 */
#include "battle/AnimatorManager.h"

#include "core/GameTools.h"
#include "engine/Debug.h"
#include "engine/Resources.h"

using namespace engine;

void AnimatorManager::PlayAnimation(PlayerAnimationState state) {
    Animator* a = animator.Get();
    if (!a) {
        Debug::LogError("the animatior is null");
        return;
    }
    switch (state) {
    case PlayerAnimationState::Idel:
        a->SetInteger("State", 0);
        break;
    case PlayerAnimationState::Jump:
        a->SetInteger("State", 1);
        break;
    case PlayerAnimationState::Fly:
        a->SetInteger("State", 2);
        break;
    case PlayerAnimationState::Fly_Rotate:
        a->SetInteger("State", 3);
        break;
    case PlayerAnimationState::None:
        break;
    }
}

void AnimatorManager::LoadPlayerByName(const std::string& name) {
    // Clearing first keeps the previous character's clips out of pairs the new set has no clip
    // for; those stay null.
    ClearAllClips();
    auto clips = GameTools::ResourceLoadAll<AnimationClip>("Animations/" + name);
    if (!clipOverrides) return;
    // A loaded clip whose name matches no base clip is skipped silently.
    for (const auto& clip : clips)
        clipOverrides->Set(clip->name(), clip);
    if (overrideController) overrideController->ApplyOverrides(*clipOverrides);
}

void AnimatorManager::ClearAllClips() {
    if (clipOverrides) {
        // The replacements go; the base clips stay, since the pairs are found by the base
        // clip's name and a pair without one could never take a clip again.
        for (auto& [base, clip] : *clipOverrides)
            clip.reset();
    }
    // Must follow the resets, which drop the pairs' references to the clips.
    Resources::UnloadUnusedAssets();
}

// Leaves the animator handle set, so PlayAnimation still works afterwards.
void AnimatorManager::Dispose() {
    ClearAllClips();
    overrideController.reset();
    clipOverrides.reset();
}
