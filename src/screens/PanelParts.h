#pragma once
// Small helpers of the screens' views: weak handles to named parts, the button on a
// part's object, and button binding.

#include <functional>
#include <string>

#include "engine/Button.h"
#include "engine/GameObject.h"
#include "ui/PanelContainer.h"

namespace PanelParts {

/// The named part of the kind as a weak handle (empty, with the registry's error line,
/// when it is missing or of another kind).
template <class T>
engine::Handle<T> Find(const PanelContainer* container, const std::string& name) {
    if (!container) return {};
    return engine::Handle<T>(container->Get<T>(name));
}

/// The button on the object of a component (a rectangle "carrying a button"), or null.
inline engine::Button* ButtonOn(engine::Component* part) {
    if (!part || !part->IsAlive()) return nullptr;
    return part->gameObject()->GetComponent<engine::Button>();
}

/// Adds the click handler to the button; nothing for a missing button.
inline void Bind(engine::Button* button, std::function<void()> handler) {
    if (button) button->onClick().AddListener(std::move(handler));
}

/// Shows or hides the object of a part; nothing for a missing part.
inline void SetShown(engine::Component* part, bool shown) {
    if (part && part->IsAlive()) part->gameObject()->SetActive(shown);
}
inline bool IsShown(const engine::Component* part) {
    return part && part->IsAlive() && part->gameObject()->activeSelf();
}

} // namespace PanelParts
