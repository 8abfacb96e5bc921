/*
 * Places a rectangle's active children in a grid, and tests whether a screen point lies in a
 * mask's rectangle. The grid rewrites each active child's anchors, size and position on every
 * pass, then can resize its own rectangle to the rows it counted. The mask takes the point through
 * the nearest canvas into its own local space before comparing.
 */
#include "engine/ScrollRectLayout.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/JsonValue.h"
#include "engine/RectTransform.h"

namespace engine {

void GridLayoutGroup::SetLayout() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return;
    int columns = std::max(1, constraintCount);
    int n = 0;
    for (Transform* t : rt->children()) {
        auto* child = dynamic_cast<RectTransform*>(t);
        if (!child || !child->gameObject()->activeSelf()) continue;
        int row = n / columns, col = n % columns;
        child->SetAnchorMin({0, 1});
        child->SetAnchorMax({0, 1});
        child->SetSizeDelta(cellSize);
        Vector2 pv = child->pivot();
        // y is negative because it runs down from the top-left anchor. With 300 x 420 cells, 30
        // spacing, no padding, 3 columns and centred pivots, n = 4 lands at (480, -660).
        child->SetAnchoredPosition({padding.x + col * (cellSize.x + spacing.x) + pv.x * cellSize.x,
                                    -(padding.y + row * (cellSize.y + spacing.y) + (1 - pv.y) * cellSize.y)});
        ++n;
    }
    if (fitHeight) {
        // Rounds up: 5 children in 3 columns take (5 + 2) / 3 = 2 rows.
        int rows = (n + columns - 1) / columns;
        float h = padding.y * 2 + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
        rt->SetSizeWithCurrentAnchors(1, h);
    }
}

void GridLayoutGroup::Load(const nlohmann::json& d) {
    auto v2 = [&](const char* key, Vector2& out) {
        auto it = d.find(key);
        if (it != d.end() && it->is_array() && it->size() == 2)
            out = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    };
    v2("cellSize", cellSize);
    v2("spacing", spacing);
    v2("padding", padding);
    constraintCount = JsonInt(d, "constraintCount", constraintCount);
    fitHeight = d.value("fitHeight", fitHeight);
}

bool RectMask2D::Contains(Vector2 screenPoint) const {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return true;
    Canvas* canvas = nullptr;
    for (Transform* t = transform(); t && !canvas; t = t->parent())
        canvas = t->gameObject()->GetComponent<Canvas>();
    // Without a canvas the point can't be converted, so nothing is clipped.
    if (!canvas) return true;
    // A mask scaled to nothing shows nothing.
    Vector3 scale = rt->lossyScale();
    if (scale.x == 0 || scale.y == 0) return false;
    Vector3 local = rt->InverseTransformPoint(canvas->ScreenToWorld(screenPoint));
    Rect r = rt->rect();
    return local.x >= r.x && local.x <= r.x + r.width && local.y >= r.y && local.y <= r.y + r.height;
}

} // namespace engine
