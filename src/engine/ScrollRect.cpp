/*
 * Turns left-button drags into a clamped anchored position for the content rectangle, then lets it
 * coast. Begin-drag records where the pointer and content started, each drag event places the
 * content relative to that start, and LateUpdate measures the speed during the drag and spends it
 * as inertia afterwards. Drags, inertia and normalized positions all move the content through
 * SetContentAnchoredPosition, which clamps to the limits ScrollRange works out from the current
 * rectangles.
 */
#include "engine/ScrollRect.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"

namespace engine {

namespace {
RectTransform* FindRect(const Transform* from, const std::string& path) {
    if (!from) return nullptr;
    Transform* t = path.empty() ? const_cast<Transform*>(from) : from->Find(path);
    return t ? dynamic_cast<RectTransform*>(t) : nullptr;
}

/// Bounds of a rectangle in another transform's local space.
void BoundsIn(const RectTransform* rect, const Transform* space, Vector2& min, Vector2& max) {
    Vector3 c[4];
    rect->GetWorldCorners(c);
    min = {1e30f, 1e30f};
    max = {-1e30f, -1e30f};
    for (auto& w : c) {
        Vector3 l = space->InverseTransformPoint(w);
        min = {std::min(min.x, l.x), std::min(min.y, l.y)};
        max = {std::max(max.x, l.x), std::max(max.y, l.y)};
    }
}
} // namespace

// A handle that gives null is looked up again by path and the result kept, so the content object
// need not exist yet when the path is loaded.
RectTransform* ScrollRect::content() const {
    if (RectTransform* c = content_.Get()) return c;
    if (contentPath_.empty()) return nullptr;
    RectTransform* c = FindRect(transform(), contentPath_);
    const_cast<ScrollRect*>(this)->content_ = Handle<RectTransform>(c);
    return c;
}

void ScrollRect::SetContent(RectTransform* content) {
    content_ = Handle<RectTransform>(content);
    // Otherwise content() would go back to the loaded path whenever the handle gives null, for
    // example after SetContent(nullptr).
    contentPath_.clear();
    velocity_ = {};
}

RectTransform* ScrollRect::viewport() const {
    if (RectTransform* v = viewport_.Get()) return v;
    RectTransform* v = FindRect(transform(), viewportPath_);
    if (!viewportPath_.empty()) const_cast<ScrollRect*>(this)->viewport_ = Handle<RectTransform>(v);
    return v;
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    viewport_ = Handle<RectTransform>(viewport);
    viewportPath_.clear();
}

void ScrollRect::ScrollRange(Vector2& lo, Vector2& hi) const {
    lo = hi = {};
    RectTransform* c = content();
    RectTransform* v = viewport();
    if (!c || !v) return;
    Rect view = v->rect();
    Vector2 cMin, cMax;
    BoundsIn(c, v, cMin, cMax);
    Vector2 pos = c->anchoredPosition();
    // Per axis, the anchored positions at which the content's edges meet the view's.
    auto axis = [&](float vMin, float vMax, float mn, float mx, float p, bool pinMax, float& outLo,
                    float& outHi) {
        if (mx - mn <= vMax - vMin) {
            // Content that fits has a single allowed position: x pins its min (left) edge, y its
            // max (top) edge.
            float at = pinMax ? p + (vMax - mx) : p + (vMin - mn);
            outLo = outHi = at;
        } else {
            // Each limit is the current position plus the gap left to that edge. With a view of 0
            // to 100, content at -50 to 250 and p = -50, lo is -50 + (100 - 250) = -200 and hi is
            // -50 + (0 + 50) = 0.
            outLo = p + (vMax - mx);
            outHi = p + (vMin - mn);
        }
    };
    axis(view.x, view.x + view.width, cMin.x, cMax.x, pos.x, false, lo.x, hi.x);
    axis(view.y, view.y + view.height, cMin.y, cMax.y, pos.y, true, lo.y, hi.y);
}

void ScrollRect::SetContentAnchoredPosition(Vector2 position) {
    RectTransform* c = content();
    if (!c) return;
    Vector2 cur = c->anchoredPosition();
    // A disabled axis keeps its current position and is left out of the clamp too.
    if (!horizontal) position.x = cur.x;
    if (!vertical) position.y = cur.y;
    Vector2 lo, hi;
    ScrollRange(lo, hi);
    if (horizontal) position.x = Mathf::Clamp(position.x, lo.x, hi.x);
    if (vertical) position.y = Mathf::Clamp(position.y, lo.y, hi.y);
    c->SetAnchoredPosition(position);
}

Vector2 ScrollRect::normalizedPosition() const {
    RectTransform* c = content();
    if (!c) return {};
    Vector2 lo, hi;
    ScrollRange(lo, hi);
    Vector2 p = c->anchoredPosition();
    // The largest anchored position shows the content's left edge (x 0) and the
    // smallest its top edge (y 1).
    auto n = [](float v, float a, float b) {
        // With a = -200, b = 0 and v = -50 this gives 50 / 200 = 0.25. A range of almost nothing
        // gives 0 rather than dividing by it.
        return b - a > 1e-4f ? Mathf::Clamp01((b - v) / (b - a)) : 0.0f;
    };
    return {n(p.x, lo.x, hi.x), n(p.y, lo.y, hi.y)};
}

void ScrollRect::SetNormalizedPosition(Vector2 v) {
    RectTransform* c = content();
    if (!c) return;
    Vector2 lo, hi;
    ScrollRange(lo, hi);
    Vector2 p{hi.x - Mathf::Clamp01(v.x) * (hi.x - lo.x), hi.y - Mathf::Clamp01(v.y) * (hi.y - lo.y)};
    SetContentAnchoredPosition(p);
    velocity_ = {};
}

bool ScrollRect::ToViewportLocal(Vector2 screen, Camera* camera, Vector2& local) const {
    RectTransform* v = viewport();
    return v && RectTransformUtility::ScreenPointToLocalPointInRectangle(v, screen, camera, local);
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& e) {
    velocity_ = {};
}

void ScrollRect::OnBeginDrag(PointerEventData& e) {
    if (e.button != InputButton::Left || !isActiveAndEnabled() || !content()) return;
    if (!ToViewportLocal(e.position, e.pressEventCamera(), pointerStartLocal_)) return;
    contentStartPosition_ = content()->anchoredPosition();
    prevPosition_ = contentStartPosition_;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
    if (!dragging_ || e.button != InputButton::Left || !content()) return;
    Vector2 local;
    if (!ToViewportLocal(e.position, e.pressEventCamera(), local)) return;
    // Measured from the drag's start rather than the last event, so movement lost to clamping
    // doesn't build up and the content lines up with the pointer again once that is back within
    // range.
    SetContentAnchoredPosition(contentStartPosition_ + (local - pointerStartLocal_));
}

void ScrollRect::OnEndDrag(PointerEventData& e) {
    dragging_ = false;
}

void ScrollRect::LateUpdate() {
    RectTransform* c = content();
    if (!c) return;
    // Unscaled time keeps scrolling independent of the game's time scale; the check after it
    // protects the division by dt.
    float dt = Time::unscaledDeltaTime();
    if (dt <= 0) return;
    Vector2 pos = c->anchoredPosition();
    if (dragging_) {
        Vector2 v = (pos - prevPosition_) / dt;
        // Smooths the speed across frames: at dt 0.02 it moves 20% of the way to the newest
        // measurement, so one jerky frame doesn't decide the release speed.
        velocity_ = Vector2::Lerp(velocity_, v, dt * 10);
    } else if (inertia && velocity_.sqrMagnitude() > 1e-2f) {
        Vector2 target = pos + velocity_ * dt;
        SetContentAnchoredPosition(target);
        Vector2 now = c->anchoredPosition();
        // Stop on an edge rather than pushing into it.
        if (std::fabs(now.x - target.x) > 1e-3f) velocity_.x = 0;
        if (std::fabs(now.y - target.y) > 1e-3f) velocity_.y = 0;
        // The power makes the decay independent of frame rate: at 0.135, half a second keeps about
        // 0.37 of the speed.
        velocity_ = velocity_ * std::pow(decelerationRate, dt);
        if (velocity_.sqrMagnitude() < 1) velocity_ = {};
    } else if (!inertia) {
        velocity_ = {};
    }
    prevPosition_ = c->anchoredPosition();
}

void ScrollRect::Load(const nlohmann::json& d) {
    contentPath_ = d.value("content", contentPath_);
    viewportPath_ = d.value("viewport", viewportPath_);
    horizontal = d.value("horizontal", horizontal);
    vertical = d.value("vertical", vertical);
    inertia = d.value("inertia", inertia);
    decelerationRate = d.value("decelerationRate", decelerationRate);
}

void ScrollRect::RemapReferences(const CloneMap& map) {
    // References found in the map move to their clones; others keep pointing at the same object.
    if (auto it = map.find(content_.Get()); it != map.end())
        content_ = Handle<RectTransform>(static_cast<RectTransform*>(it->second));
    if (auto it = map.find(viewport_.Get()); it != map.end())
        viewport_ = Handle<RectTransform>(static_cast<RectTransform*>(it->second));
}

} // namespace engine
