#include "battle/AnimatorManager.h"

#include "engine/Debug.h"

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
    ClearAllClips();
    std::string path = "Animations/" + name;
    auto clips = AnimationClip::LoadAll(path);
    if (clips.empty()) Debug::LogError("the resources obj is null,check the path" + path);
    if (!clipOverrides) return;
    for (const auto& clip : clips)
        clipOverrides->Set(clip->name(), clip);
    if (overrideController) overrideController->ApplyOverrides(*clipOverrides);
}

void AnimatorManager::ClearAllClips() {
    if (!clipOverrides) return;
    for (auto& [base, clip] : *clipOverrides) {
        base.reset();
        clip.reset();
    }
}

void AnimatorManager::Dispose() {
    ClearAllClips();
    overrideController.reset();
    clipOverrides.reset();
}
