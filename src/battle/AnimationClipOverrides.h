#pragma once
// (base clip, replacement clip) pairs, read and written by the base clip's name.

#include <memory>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/Animator.h"

class AnimationClipOverrides : public std::vector<engine::AnimatorOverrideController::ClipPair> {
public:
    explicit AnimationClipOverrides(size_t capacity) { reserve(capacity); }

    /// The replacement of the first pair whose base clip has the name; null if none.
    std::shared_ptr<engine::AnimationClip> Get(std::string_view name) const {
        for (const auto& [base, clip] : *this)
            if (base && base->name() == name) return clip;
        return nullptr;
    }
    /// Replaces the replacement of the first pair whose base clip has the name; no pair,
    /// no change.
    void Set(std::string_view name, std::shared_ptr<engine::AnimationClip> clip) {
        for (auto& [base, replacement] : *this)
            if (base && base->name() == name) {
                replacement = std::move(clip);
                return;
            }
    }
};
