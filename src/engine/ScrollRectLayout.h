#pragma once
// Helpers of scroll views: a grid that lays out a content rectangle's active children
// in rows from its top-left corner (and grows the content to fit them), and a
// rectangle mask that clips drawing and pointer hits of its subtree to its rectangle.
//
// Prefab entries:
//   { "type": "GridLayoutGroup", "cellSize": [300, 420], "spacing": [30, 30],
//     "padding": [left, top], "constraintCount": 3, "fitHeight": true }
//   { "type": "RectMask2D" }

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class RectTransform;

class GridLayoutGroup : public ComponentOf<GridLayoutGroup, Behaviour> {
public:
    static constexpr const char* kTypeName = "GridLayoutGroup";

    Vector2 cellSize{100, 100};
    Vector2 spacing{0, 0};
    /// Left and top padding.
    Vector2 padding{0, 0};
    /// Columns per row (at least 1).
    int constraintCount = 1;
    /// Sets the content's height to its rows (the content hangs from its top edge).
    bool fitHeight = true;

    /// Places the active children now (also done every frame before drawing).
    void SetLayout();

    void Load(const nlohmann::json& data) override;

protected:
    void OnEnable() override { SetLayout(); }
    void LateUpdate() override { SetLayout(); }
};

class RectMask2D : public ComponentOf<RectMask2D, Behaviour> {
public:
    static constexpr const char* kTypeName = "RectMask2D";
    /// Whether the screen pixel is inside the mask's rectangle.
    bool Contains(Vector2 screenPoint) const;
};

} // namespace engine
