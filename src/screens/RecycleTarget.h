#pragma once
// The main screen's recycle target on the bottom bar: a unit dragged from the board and
// released over it is offered for recycling. The release itself goes to the pressed
// cell, as every board release does; this target only tells the battle controller that
// the pointer stands over it (as a cell's entry does), and grows a little meanwhile.
//
// Frame rules: entries and exits arrive in the Input phase from the event system.

#include "engine/Component.h"
#include "engine/EventSystem.h"

class RecycleTarget : public engine::ComponentOf<RecycleTarget, engine::Behaviour>,
                      public engine::IPointerEnterHandler,
                      public engine::IPointerExitHandler {
public:
    static constexpr const char* kTypeName = "RecycleTarget";
    /// The scale of the target while a dragged unit is over it.
    static constexpr float kHoverScale = 1.1f;

    void OnPointerEnter(engine::PointerEventData& eventData) override;
    void OnPointerExit(engine::PointerEventData& eventData) override;

protected:
    void OnDisable() override;
};
