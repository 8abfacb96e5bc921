/*
 * Relays the engine's pointer callbacks to whichever subscriber a screen has assigned, passing the
 * relay's own game object and dropping the event data. RegisterListener finds or adds the
 * component first; an event whose callback is empty does nothing.
 */
#include "ui/UIEventListener.h"

UIEventListener* UIEventListener::RegisterListener(engine::GameObject* go) {
    if (engine::IsMissing(go)) return nullptr;
    if (auto* l = go->GetComponent<UIEventListener>()) return l;
    return go->AddComponent<UIEventListener>();
}

namespace {
void Call(const UIEventListener::EventHandle& h, engine::GameObject* go) {
    // Copy: the subscriber may replace itself.
    if (auto fn = h) fn(go);
}
} // namespace

void UIEventListener::OnPointerClick(engine::PointerEventData&) {
    Call(onClick, gameObject());
}
void UIEventListener::OnPointerEnter(engine::PointerEventData&) {
    Call(onPointerEnter, gameObject());
}
void UIEventListener::OnPointerExit(engine::PointerEventData&) {
    Call(onPointExit, gameObject());
}
void UIEventListener::OnPointerDown(engine::PointerEventData&) {
    Call(onPointDown, gameObject());
}
