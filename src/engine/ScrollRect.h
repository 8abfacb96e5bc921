#pragma once
// A scroll view: dragging inside it moves its content rectangle, kept within the
// viewport (the content's edges never come inside the viewport's edges, unless the
// content is smaller, in which case it stays at its start edge). After a drag the
// content keeps moving with the release velocity and slows down (inertia).
//
// Prefab entry: { "type": "ScrollRect", "content": "Viewport/Content",
//   "viewport": "Viewport", "horizontal": false, "vertical": true,
//   "inertia": true, "decelerationRate": 0.135 }
// (paths are relative to the scroll view's object; empty viewport means itself).

#include <string>

#include "engine/EventSystem.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

class ScrollRect : public ComponentOf<ScrollRect, Behaviour>,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
public:
    static constexpr const char* kTypeName = "ScrollRect";

    RectTransform* content() const;
    void SetContent(RectTransform* content);
    RectTransform* viewport() const;
    void SetViewport(RectTransform* viewport);

    bool horizontal = true;
    bool vertical = true;
    bool inertia = true;
    /// Fraction of the velocity kept after one second.
    float decelerationRate = 0.135f;
    Vector2 velocity() const { return velocity_; }
    void StopMovement() { velocity_ = {}; }
    bool isDragging() const { return dragging_; }

    /// Where the view is in the scroll range: x 0 shows the content's left edge, y 1 its top.
    Vector2 normalizedPosition() const;
    void SetNormalizedPosition(Vector2 position);

    void OnInitializePotentialDrag(PointerEventData& eventData) override;
    void OnBeginDrag(PointerEventData& eventData) override;
    void OnDrag(PointerEventData& eventData) override;
    void OnEndDrag(PointerEventData& eventData) override;

    void Load(const nlohmann::json& data) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void LateUpdate() override;

private:
    /// The screen point in the viewport's local space (false if it misses the plane).
    bool ToViewportLocal(Vector2 screen, Camera* camera, Vector2& local) const;
    /// Moves the content to the anchored position, clamped to the scroll range.
    void SetContentAnchoredPosition(Vector2 position);
    /// Range of the content's anchored position per axis: min, max.
    void ScrollRange(Vector2& min, Vector2& max) const;

    Handle<RectTransform> content_, viewport_;
    std::string contentPath_, viewportPath_;
    Vector2 pointerStartLocal_{}, contentStartPosition_{}, prevPosition_{}, velocity_{};
    bool dragging_ = false;
};

} // namespace engine
