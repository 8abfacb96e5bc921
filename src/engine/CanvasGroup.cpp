/*
 * Combines the canvas groups at and above an object into one alpha or one yes/no answer. The three
 * static queries share ForEachGroup and differ in the visitor: alpha multiplies through the whole
 * walk, while the two switches stop at the first group that says no. Without groups, or for a null
 * object, the result is 1 or true.
 */
#include "engine/CanvasGroup.h"

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"

namespace engine {

void CanvasGroup::SetAlpha(float alpha) {
    alpha_ = Mathf::Clamp01(alpha);
}

namespace {
/// Walks the enabled groups from the object up, stopping after one that ignores its
/// parents; `visit` returns false to stop early.
template <class F>
void ForEachGroup(const GameObject* go, F&& visit) {
    if (!go) return;
    for (Transform* t = go->transform(); t; t = t->parent()) {
        bool stop = false;
        for (CanvasGroup* g : t->gameObject()->GetComponents<CanvasGroup>()) {
            if (!g->enabled()) continue;
            if (!visit(*g)) return;
            // Takes effect after the inner loop, so other groups on the same object still count.
            stop = stop || g->ignoreParentGroups;
        }
        if (stop) return;
    }
}
} // namespace

float CanvasGroup::EffectiveAlpha(const GameObject* go) {
    float a = 1;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        // A group at 0.5 below one at 0.8 gives 0.4, or 0.5 if the lower one ignores its parents.
        a *= g.alpha();
        return true;
    });
    return a;
}

bool CanvasGroup::BlocksRaycasts(const GameObject* go) {
    bool blocks = true;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        blocks = g.blocksRaycasts;
        return blocks;
    });
    return blocks;
}

bool CanvasGroup::IsInteractable(const GameObject* go) {
    bool on = true;
    ForEachGroup(go, [&](const CanvasGroup& g) {
        on = g.interactable;
        return on;
    });
    return on;
}

void CanvasGroup::Load(const nlohmann::json& d) {
    SetAlpha(d.value("alpha", alpha_));
    interactable = d.value("interactable", interactable);
    blocksRaycasts = d.value("blocksRaycasts", blocksRaycasts);
    ignoreParentGroups = d.value("ignoreParentGroups", ignoreParentGroups);
}

} // namespace engine
