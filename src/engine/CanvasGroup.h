#pragma once
// Group alpha and input switches for a UI subtree: the renderer multiplies the alpha
// of every graphic below by the group's alpha; a group that does not block raycasts
// lets the pointer through its subtree; a non-interactable group disables its buttons.
//
// Prefab entry: { "type": "CanvasGroup", "alpha": 1, "interactable": true,
//                 "blocksRaycasts": true, "ignoreParentGroups": false }

#include "engine/Component.h"

namespace engine {

class GameObject;

class CanvasGroup : public ComponentOf<CanvasGroup, Behaviour> {
public:
    static constexpr const char* kTypeName = "CanvasGroup";

    float alpha() const { return alpha_; }
    /// Clamped to 0..1.
    void SetAlpha(float alpha);
    bool interactable = true;
    bool blocksRaycasts = true;
    /// Groups above this one do not apply to its subtree.
    bool ignoreParentGroups = false;

    /// The product of the alphas of the enabled groups at and above the object.
    static float EffectiveAlpha(const GameObject* go);
    /// False when an enabled group at or above the object does not block raycasts.
    static bool BlocksRaycasts(const GameObject* go);
    /// False when an enabled group at or above the object is not interactable.
    static bool IsInteractable(const GameObject* go);

    void Load(const nlohmann::json& data) override;

private:
    float alpha_ = 1;
};

} // namespace engine
