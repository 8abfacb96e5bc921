#pragma once
// The pointer relay: turns the engine's pointer events on a UI object into callbacks.
// Each callback holds at most one subscriber; a screen assigns it.

#include <functional>

#include "engine/EventSystem.h"

class UIEventListener : public engine::ComponentOf<UIEventListener, engine::Behaviour>,
                        public engine::IPointerClickHandler,
                        public engine::IPointerEnterHandler,
                        public engine::IPointerExitHandler,
                        public engine::IPointerDownHandler {
public:
    static constexpr const char* kTypeName = "UIEventListener";
    using EventHandle = std::function<void(engine::GameObject*)>;

    UIEventListener() = default;
    /// Clones keep no subscribers.
    UIEventListener(const UIEventListener& other) : ComponentOf(other) {}

    EventHandle onClick;
    EventHandle onPointerEnter;
    EventHandle onPointExit;
    EventHandle onPointDown;

    /// The object's relay, added first when it has none.
    static UIEventListener* RegisterListener(engine::GameObject* go);

    void OnPointerClick(engine::PointerEventData& eventData) override;
    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;
    void OnPointerDown(engine::PointerEventData& eventData) override;
};
