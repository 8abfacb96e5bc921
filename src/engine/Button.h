#pragma once
// A clickable UI button: click listeners run when the pointer is pressed and
// released over the button (see EventSystem), while the button is interactable.
//
// Prefab entry: { "type": "Button", "interactable": true, "targetGraphic": "" }
// ("targetGraphic" names a child path whose Graphic shows the pressed look; empty
// means the Graphic on the button's own object).

#include <string>

#include "engine/EventSystem.h"
#include "engine/Image.h"

namespace engine {

class Button : public ComponentOf<Button, Behaviour>,
               public IPointerClickHandler,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerExitHandler {
public:
    static constexpr const char* kTypeName = "Button";
    Button() = default;
    Button(const Button& other);

    using ButtonClickedEvent = UIEvent<>;
    /// Listeners run in the order they were added.
    ButtonClickedEvent& onClick() { return onClick_; }

    bool interactable = true;
    /// Whether the pointer is held down on the button (for the pressed look).
    bool isPressed() const { return pressed_; }
    /// The graphic that shows the button's state.
    Graphic* targetGraphic() const;
    void SetTargetGraphic(Graphic* graphic) { targetGraphic_ = Handle<Graphic>(graphic); }

    /// Runs the click listeners as a tap would (if active, enabled and interactable).
    void Press();

    void OnPointerClick(PointerEventData& eventData) override;
    void OnPointerDown(PointerEventData& eventData) override;
    void OnPointerUp(PointerEventData& eventData) override;
    void OnPointerExit(PointerEventData& eventData) override;

    void Load(const nlohmann::json& data) override;
    void RemapReferences(const CloneMap& map) override;

private:
    ButtonClickedEvent onClick_; // listeners are not copied to clones
    Handle<Graphic> targetGraphic_;
    std::string targetGraphicPath_;
    bool pressed_ = false;
};

} // namespace engine
