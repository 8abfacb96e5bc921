#pragma once
// A UI rectangle: anchors in the parent's rectangle, a pivot, an anchored position and
// a size delta. Its local position is derived from those, so moving the anchors or
// resizing the parent moves it the way a layout would.

#include "engine/Transform.h"

namespace engine {

class Camera;

class RectTransform : public ComponentOf<RectTransform, Transform> {
public:
    static constexpr const char* kTypeName = "RectTransform";
    RectTransform() = default;

    Vector2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vector2 v) {
        anchorMin_ = v;
        MarkDirty();
    }
    Vector2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vector2 v) {
        anchorMax_ = v;
        MarkDirty();
    }
    Vector2 pivot() const { return pivot_; }
    void SetPivot(Vector2 v) {
        pivot_ = v;
        MarkDirty();
    }
    Vector2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vector2 v) {
        anchoredPosition_ = v;
        MarkDirty();
    }
    Vector2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vector2 v) {
        sizeDelta_ = v;
        MarkDirty();
    }
    void SetSizeWithCurrentAnchors(int axis, float size);

    /// The rectangle in local space, pivot at the origin.
    Rect rect() const;
    /// Corners in world space: bottom-left, top-left, top-right, bottom-right.
    void GetWorldCorners(Vector3 corners[4]) const;

    Vector3 localPosition() const override;
    void SetLocalPosition(Vector3 p) override;

    void Load(const nlohmann::json& data) override;

private:
    /// Where the anchors put the pivot in the parent's local space.
    Vector2 AnchorReference() const;
    Vector2 ParentSize() const;

    Vector2 anchorMin_{0.5f, 0.5f};
    Vector2 anchorMax_{0.5f, 0.5f};
    Vector2 pivot_{0.5f, 0.5f};
    Vector2 anchoredPosition_{};
    Vector2 sizeDelta_{100, 100};
};

/// Conversions between screen pixels and UI rectangles. A null camera means the
/// screen pixel is itself the world point (an overlay canvas); otherwise the pixel is
/// seen through the camera and meets the rectangle's plane.
class RectTransformUtility {
public:
    /// The screen pixel of a world point (the camera's projection, or the point's x, y).
    static Vector2 WorldToScreenPoint(const Camera* camera, Vector3 worldPoint);
    /// Where the screen pixel meets the rectangle's plane, in world space.
    static bool ScreenPointToWorldPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector3& worldPoint);
    /// Where the screen pixel meets the rectangle's plane, in its local space.
    static bool ScreenPointToLocalPointInRectangle(const RectTransform* rect, Vector2 screenPoint,
                                                   const Camera* camera, Vector2& localPoint);
    /// Whether the screen pixel falls inside the rectangle.
    static bool RectangleContainsScreenPoint(const RectTransform* rect, Vector2 screenPoint,
                                             const Camera* camera = nullptr);
};

} // namespace engine
