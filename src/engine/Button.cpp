/*
 * Turns pointer events into click listener calls and tracks a pressed flag for drawing. A left
 * click goes through Press, which also serves calls from code, so both pass the same active,
 * interactable and canvas group checks before the listeners run.
 */
#include "engine/Button.h"

#include <nlohmann/json.hpp>

#include "engine/CanvasGroup.h"
#include "engine/GameObject.h"

namespace engine {

// pressed_ is left out of the initialisers, so a clone made during a press starts unpressed.
Button::Button(const Button& other)
    : ComponentOf(other), interactable(other.interactable), targetGraphic_(other.targetGraphic_),
      targetGraphicPath_(other.targetGraphicPath_) {}

Graphic* Button::targetGraphic() const {
    if (Graphic* g = targetGraphic_.Get()) return g;
    if (!gameObject()) return nullptr;
    // A path that finds nothing falls through to the button's own object, but a found child
    // without a Graphic gives null.
    if (!targetGraphicPath_.empty())
        if (Transform* t = transform()->Find(targetGraphicPath_))
            return t->gameObject()->GetComponent<Graphic>();
    return gameObject()->GetComponent<Graphic>();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !interactable || !CanvasGroup::IsInteractable(gameObject())) return;
    onClick_.Invoke();
}

void Button::OnPointerClick(PointerEventData& eventData) {
    if (eventData.button != InputButton::Left) return;
    Press();
}

void Button::OnPointerDown(PointerEventData& eventData) {
    pressed_ = interactable;
}
void Button::OnPointerUp(PointerEventData& eventData) {
    pressed_ = false;
}
void Button::OnPointerExit(PointerEventData& eventData) {
    pressed_ = false;
}

void Button::Load(const nlohmann::json& d) {
    interactable = d.value("interactable", interactable);
    targetGraphicPath_ = d.value("targetGraphic", targetGraphicPath_);
    SetEnabled(d.value("enabled", enabled()));
}

void Button::RemapReferences(const CloneMap& map) {
    if (auto it = map.find(targetGraphic_.Get()); it != map.end())
        targetGraphic_ = Handle<Graphic>(static_cast<Graphic*>(it->second));
}

} // namespace engine
