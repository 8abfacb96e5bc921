/*
 * Turns queued pointer input into enter, exit, press, click and drag calls on game objects. The
 * Queue methods only append; the Input phase hook runs ProcessFrame, which sends the entries
 * through Process in order. There the overlay gets the first claim on a press, then RaycastAll
 * picks the front hit and the handlers are called from it. Each pointer id keeps its
 * PointerEventData between events, so drag and release build on what the press stored. Handlers
 * may destroy objects, so targets are held as Handles and tested again after calls.
 */
#include "engine/EventSystem.h"

#include <algorithm>
#include <functional>

#include <nlohmann/json.hpp>

#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Image.h"
#include "engine/JsonValue.h"
#include "engine/Overlay.h"
#include "engine/Physics.h"
#include "engine/RectTransform.h"
#include "engine/ScrollRectLayout.h"
#include "engine/Time.h"

namespace engine {

// -- PhysicsRaycaster --------------------------------------------------------------------------

void PhysicsRaycaster::Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) const {
    auto* cam = GetComponent<Camera>();
    // Without an active camera on the same object this raycaster adds no hits.
    if (!cam || !cam->isActiveAndEnabled()) return;
    Ray ray = cam->ScreenPointToRay({screenPoint.x, screenPoint.y, 0});
    // A layer must be in both masks, so what the camera does not draw cannot be hit: 0b0110 and
    // 0b0011 leave 0b0010.
    int mask = eventMask & cam->cullingMask;
    std::vector<RaycastHit> hits = Physics::RaycastAll(ray, maxDistance, mask);
    std::stable_sort(hits.begin(), hits.end(),
                     [](const RaycastHit& a, const RaycastHit& b) { return a.distance < b.distance; });
    for (const auto& h : hits) {
        if (!h.collider || !h.collider->gameObject()) continue;
        RaycastResult r;
        r.gameObject = h.collider->gameObject();
        r.camera = cam;
        r.distance = h.distance;
        r.worldPosition = h.point;
        r.screenPosition = screenPoint;
        results.push_back(r);
    }
}

void PhysicsRaycaster::Load(const nlohmann::json& d) {
    eventMask = JsonInt(d, "eventMask", eventMask);
    // If the key is absent, the present value stays.
    maxDistance = d.value("maxDistance", maxDistance);
}

// -- EventSystem -----------------------------------------------------------------------------

EventSystem::EventSystem(World& world) : world_(world) {
    // The lambda holds this, so the hook must not run once this object is gone.
    hook_ = world_.AddPhaseHook(FramePhase::Input, [this] { ProcessFrame(); });
}

EventSystem::~EventSystem() = default;

EventSystem& EventSystem::Current() {
    return World::Current().GetService<EventSystem>();
}

void EventSystem::QueuePointerMove(Vector2 p, int id) {
    queue_.push_back({PointerAction::Move, p, id});
}
void EventSystem::QueuePointerDown(Vector2 p, int id) {
    queue_.push_back({PointerAction::Down, p, id});
}
void EventSystem::QueuePointerUp(Vector2 p, int id) {
    queue_.push_back({PointerAction::Up, p, id});
}
// Both halves wait in the queue and are processed in the same frame, the press first.
void EventSystem::QueueTap(Vector2 p, int id) {
    QueuePointerDown(p, id);
    QueuePointerUp(p, id);
}

// Finds the pointer's state or creates it. Each state is its own allocation, so a returned
// reference stays valid when pointers_ grows.
PointerEventData& EventSystem::Data(int pointerId) {
    for (auto& [id, data] : pointers_)
        if (id == pointerId) return *data;
    auto data = std::make_unique<PointerEventData>();
    data->pointerId = pointerId;
    pointers_.emplace_back(pointerId, std::move(data));
    return *pointers_.back().second;
}

const PointerEventData* EventSystem::GetPointerData(int pointerId) const {
    for (auto& [id, data] : pointers_)
        if (id == pointerId) return data.get();
    return nullptr;
}

// Counts the overlay and UI hits, but not scene objects hit by a PhysicsRaycaster. A pointer that
// has had no event yet is over nothing.
bool EventSystem::IsPointerOverGameObject(int pointerId) const {
    const PointerEventData* d = GetPointerData(pointerId);
    if (!d) return false;
    if (auto* overlay = world_.FindService<Overlay>(); overlay && overlay->Covers(d->position)) return true;
    return d->pointerCurrentRaycast.isUI && d->pointerCurrentRaycast.gameObject != nullptr;
}

// -- raycasts ---------------------------------------------------------------------------------

namespace {

/// Whether groups and filters at and above the graphic let the pointer hit it.
bool PassesFilters(const Graphic* g, Vector2 screen, Camera* cam) {
    // Becomes false once a group ignores its parents: groups further up are then skipped, while
    // filters and masks there still count.
    bool groupsApply = true;
    for (Transform* t = g->transform(); t; t = t->parent()) {
        GameObject* go = t->gameObject();
        bool isCanvasRoot = false;
        for (const auto& c : go->components()) {
            if (!c->IsAlive()) continue;
            // A disabled behaviour neither blocks nor clips, and a disabled canvas does not end
            // the walk.
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->enabled()) continue;
            if (auto* group = dynamic_cast<CanvasGroup*>(c.get())) {
                if (!groupsApply) continue;
                if (!group->blocksRaycasts) return false;
                if (group->ignoreParentGroups) groupsApply = false;
            }
            if (auto* filter = dynamic_cast<ICanvasRaycastFilter*>(c.get()))
                if (!filter->IsRaycastLocationValid(screen, cam)) return false;
            // Parts of a scroll view scrolled out of its mask cannot be hit.
            if (auto* clip = dynamic_cast<RectMask2D*>(c.get()))
                if (!clip->Contains(screen)) return false;
            if (auto* canvas = dynamic_cast<Canvas*>(c.get()))
                isCanvasRoot = canvas->isRootCanvas() || canvas->overrideSorting;
        }
        // Tested after the component loop, so everything on the canvas object has its say whatever
        // the component order. A nested canvas that overrides sorting ends the walk as well, which
        // keeps groups above it from blocking its graphics.
        if (isCanvasRoot) break;
    }
    return true;
}

} // namespace

void EventSystem::RaycastUI(Vector2 screen, std::vector<RaycastResult>& out) const {
    // Hits the caller already had in out keep their place; the sort below starts here.
    size_t first = out.size();
    for (Canvas* canvas : Canvas::ActiveCanvases()) {
        // Nested canvases are reached by the walk from their root; starting from them too would
        // report their graphics twice.
        if (!canvas->isRootCanvas()) continue;
        Camera* cam = canvas->eventCamera();
        int depth = 0;
        // Draw order: a parent before its children, earlier siblings first.
        std::function<void(Transform*, int)> visit = [&](Transform* t, int sorting) {
            GameObject* go = t->gameObject();
            // An inactive object hides its whole subtree from the pointer.
            if (!go->activeSelf()) return;
            // An enabled nested canvas sets the order for itself and its descendants. The value is
            // passed by copy, so siblings keep the outer order.
            if (auto* nested = go->GetComponent<Canvas>(); nested && nested != canvas && nested->enabled())
                sorting = nested->effectiveSortingOrder();
            for (Graphic* g : go->GetComponents<Graphic>()) {
                // Each graphic visited takes a number, even one that cannot be hit, so depth is
                // the place in the draw order and not among the hits.
                int d = depth++;
                if (!g->enabled() || !g->raycastTarget()) continue;
                if (!g->ContainsScreenPoint(screen) || !PassesFilters(g, screen, cam)) continue;
                RaycastResult r;
                r.gameObject = go;
                r.camera = cam;
                r.isUI = true;
                r.sortingOrder = sorting;
                r.depth = d;
                r.screenPosition = screen;
                r.worldPosition = canvas->ScreenToWorld(screen);
                out.push_back(r);
            }
            for (Transform* c : t->children())
                visit(c, sorting);
        };
        visit(canvas->transform(), canvas->sortingOrder);
    }
    // What is drawn last comes first: order 1 with depth 2 beats order 0 with depth 5, and within
    // one order the greater depth wins.
    std::stable_sort(out.begin() + static_cast<std::ptrdiff_t>(first), out.end(),
                     [](const RaycastResult& a, const RaycastResult& b) {
                         if (a.sortingOrder != b.sortingOrder) return a.sortingOrder > b.sortingOrder;
                         return a.depth > b.depth;
                     });
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) const {
    // UI hits go before all scene hits whatever the distance, so callers that take the front entry
    // get the scene only where no UI was hit.
    std::vector<RaycastResult> out;
    RaycastUI(screen, out);
    std::vector<RaycastResult> scene;
    for (GameObject* root : world_.roots())
        for (PhysicsRaycaster* r : root->GetComponentsInChildren<PhysicsRaycaster>())
            if (r->isActiveAndEnabled()) r->Raycast(screen, scene);
    // Each raycaster sorted its own hits; this merges those of several cameras by distance.
    std::stable_sort(scene.begin(), scene.end(),
                     [](const RaycastResult& a, const RaycastResult& b) { return a.distance < b.distance; });
    out.insert(out.end(), scene.begin(), scene.end());
    return out;
}

// -- frame processing -----------------------------------------------------------------------------

void EventSystem::ProcessFrame() {
    currentFrame_ = world_.clock().frameCount;
    // The queue is emptied before any callback runs. Input queued by the observer or a handler
    // therefore waits for the next frame and cannot disturb the loop over this one.
    auto queued = std::move(queue_);
    queue_.clear();
    // The observer sees input even while the system is disabled; in that case the entries are then
    // dropped, not kept for later.
    if (observer_)
        for (const auto& q : queued)
            observer_(q);
    if (!enabled) return;
    // Canvases follow the screen size and their cameras before anything is hit.
    for (Canvas* c : Canvas::ActiveCanvases())
        if (c->isRootCanvas()) c->UpdateLayout();
    std::vector<int> handled;
    for (const auto& q : queued) {
        Process(q);
        handled.push_back(q.pointerId);
    }
    // The scene may move under a still pointer: refresh what it is over.
    for (auto& [id, data] : pointers_) {
        if (std::find(handled.begin(), handled.end(), id) != handled.end()) continue;
        // Id -1 is present from its first event on. Other pointers count only while they press or
        // drag something, so a lifted finger does not hover again.
        bool present = id == -1 ? pointerSeen_ : static_cast<bool>(data->pointerPress || data->pointerDrag);
        if (!present || data->overlayCaptured) continue;
        // The pointer itself did not move. This path only updates enter and exit and never
        // advances a drag.
        data->delta = {};
        auto hits = RaycastAll(data->position);
        data->pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
        ProcessMove(*data);
    }
}

void EventSystem::Process(const PointerInput& q) {
    PointerEventData& data = Data(q.pointerId);
    // Ids -1 and 0 both drive the shared position, held flag and press and release frames; further
    // fingers leave these alone.
    bool primary = q.pointerId == -1 || q.pointerId == 0;
    data.delta = q.position - data.position;
    data.position = q.position;
    if (primary) {
        pointerPosition_ = q.position;
        pointerSeen_ = true;
    }
    Overlay* overlay = world_.FindService<Overlay>();
    if (q.action == PointerAction::Down) {
        if (primary) {
            primaryHeld_ = true;
            downFrame_ = currentFrame_;
        }
        // A press the overlay takes captures the pointer until its release. What was hovered gets
        // its exit now, and no object sees the press.
        if (overlay && overlay->PointerDown(q.position)) {
            data.overlayCaptured = true;
            HandleEnterExit(data, nullptr);
            return;
        }
    } else if (q.action == PointerAction::Up && primary) {
        primaryHeld_ = false;
        upFrame_ = currentFrame_;
    }
    // While captured, moves are swallowed and the release goes to the overlay alone, even if it
    // happens outside it.
    if (data.overlayCaptured) {
        if (q.action == PointerAction::Up) {
            data.overlayCaptured = false;
            overlay = world_.FindService<Overlay>();
            if (overlay) overlay->PointerUp(q.position);
        }
        return;
    }

    auto hits = RaycastAll(q.position);
    data.pointerCurrentRaycast = hits.empty() ? RaycastResult{} : hits.front();
    // Clearing the hit makes a move over the overlay leave the objects beneath. A release keeps
    // its hit, so a press begun outside the overlay can still end in a click or drop.
    if (overlay && overlay->Covers(q.position) && q.action == PointerAction::Move)
        data.pointerCurrentRaycast = {};

    // Handlers may destroy what the pointer is over: forget it then.
    Handle<GameObject> hit(data.pointerCurrentRaycast.gameObject);
    auto forgetDestroyed = [&] {
        if (!hit) data.pointerCurrentRaycast = RaycastResult{};
    };
    switch (q.action) {
    case PointerAction::Move:
        ProcessMove(data);
        ProcessDrag(data);
        break;
    case PointerAction::Down:
        // A finger can land without a move before it, so the object is entered before it is
        // pressed.
        ProcessMove(data);
        forgetDestroyed();
        ProcessPress(data);
        break;
    case PointerAction::Up:
        ProcessRelease(data);
        forgetDestroyed();
        // A lifted finger leaves everything; a mouse keeps hovering.
        if (q.pointerId >= 0)
            HandleEnterExit(data, nullptr);
        else
            ProcessMove(data);
        break;
    }
    forgetDestroyed();
}

void EventSystem::ProcessMove(PointerEventData& data) {
    HandleEnterExit(data, data.pointerCurrentRaycast.gameObject);
}

void EventSystem::HandleEnterExit(PointerEventData& data, GameObject* newEnter) {
    // Exit handlers run before the target is used, and one of them may destroy it.
    Handle<GameObject> target(newEnter);
    // Covers leaving everything and the case where the entered object has been destroyed. Then all
    // that is still hovered gets its exit, and a new target's whole chain is entered afresh.
    if (!newEnter || !data.pointerEnter) {
        // Moved out first, so the list in data is already empty when the exit handlers run.
        auto hovered = std::move(data.hovered);
        data.hovered.clear();
        // Deepest first: up the chain of the entered object, then anything left.
        std::vector<Handle<GameObject>> order;
        if (GameObject* old = data.pointerEnter.Get())
            for (Transform* t = old->transform(); t; t = t->parent())
                for (auto& h : hovered)
                    if (h.Get() == t->gameObject()) order.push_back(h);
        // Picks up hovered objects no longer above the entered one, for example after a change of
        // parent or when that object is gone.
        for (auto& h : hovered)
            if (std::find(order.begin(), order.end(), h) == order.end()) order.push_back(h);
        for (auto& h : order)
            Execute<IPointerExitHandler>(h.Get(), [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
        // True when there was no new object or an exit handler has just destroyed it.
        if (!target) {
            data.pointerEnter = nullptr;
            return;
        }
    }
    if (data.pointerEnter.Get() == target.Get()) return;
    // The deepest object both chains share receives neither exit nor enter.
    GameObject* common = nullptr;
    // Finds the nearest shared ancestor: going from A to B inside one panel exits A and enters B,
    // while the panel stays hovered throughout.
    if (GameObject* old = data.pointerEnter.Get())
        for (Transform* a = old->transform(); a && !common; a = a->parent())
            for (Transform* b = target->transform(); b; b = b->parent())
                if (a == b) {
                    common = a->gameObject();
                    break;
                }
    if (GameObject* old = data.pointerEnter.Get()) {
        for (Transform* t = old->transform(); t; t = t->parent()) {
            GameObject* go = t->gameObject();
            if (go == common) break;
            Execute<IPointerExitHandler>(go, [&](IPointerExitHandler& x) { x.OnPointerExit(data); });
            // Also drops handles whose objects have died in the meantime.
            std::erase_if(data.hovered, [go](const Handle<GameObject>& h) { return h.Get() == go || !h; });
        }
    }
    // Set before the enter calls, so handlers already find the new object in pointerEnter.
    data.pointerEnter = target;
    if (!target) return;
    // Collected before any handler runs, because one may destroy or move parts of the chain.
    // Objects that died are then skipped, and the innermost is entered first.
    std::vector<Handle<GameObject>> chain;
    for (Transform* t = target->transform(); t; t = t->parent()) {
        if (t->gameObject() == common) break;
        chain.emplace_back(t->gameObject());
    }
    for (auto& h : chain) {
        GameObject* go = h.Get();
        if (!go) continue;
        Execute<IPointerEnterHandler>(go, [&](IPointerEnterHandler& x) { x.OnPointerEnter(data); });
        data.hovered.push_back(h);
    }
}

void EventSystem::ProcessPress(PointerEventData& data) {
    GameObject* go = data.pointerCurrentRaycast.gameObject;
    Handle<GameObject> current(go);
    data.eligibleForClick = true;
    data.delta = {};
    data.dragging = false;
    // Reset by each press. While it is false, ProcessDrag begins the drag at the first movement,
    // however small.
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;

    GameObject* pressed =
        ExecuteHierarchy<IPointerDownHandler>(go, [&](IPointerDownHandler& h) { h.OnPointerDown(data); });
    // With no taker for the press itself, the click handler becomes the pressed object, so
    // something that handles only clicks still works.
    if (!pressed) pressed = GetEventHandler<IPointerClickHandler>(current.Get());
    float now = world_.clock().unscaledTime;
    // Measured from the previous press, not the first: presses of one object at 1.00, 1.25 and
    // 1.60 seconds count 1, 2 and 1. lastPress_ is shared by all pointers, so another finger
    // pressing elsewhere restarts the count.
    if (pressed && pressed == lastPress_.Get() && now - data.clickTime < 0.3f)
        ++data.clickCount;
    else
        data.clickCount = 1;
    data.clickTime = now;
    lastPress_ = Handle<GameObject>(pressed);

    data.pointerPress = Handle<GameObject>(pressed);
    data.rawPointerPress = current;
    // The drag target is looked up separately and may differ from the pressed object, as with a
    // button inside a draggable list.
    data.pointerDrag = Handle<GameObject>(GetEventHandler<IDragHandler>(current.Get()));
    if (GameObject* drag = data.pointerDrag.Get())
        Execute<IInitializePotentialDragHandler>(
            drag, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::ProcessRelease(PointerEventData& data) {
    GameObject* go = data.pointerCurrentRaycast.gameObject;
    Handle<GameObject> current(go);
    // Copies, because the fields in data are cleared below while both objects are still needed.
    Handle<GameObject> press = data.pointerPress;
    Handle<GameObject> drag = data.pointerDrag;
    if (press) Execute<IPointerUpHandler>(press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
    GameObject* upHandler = GetEventHandler<IPointerClickHandler>(current.Get());
    // A click needs the release to lead to the same click handler that was pressed. A drop is
    // tried only when there is no click, and goes to what lies under the pointer, not to the
    // dragged object.
    if (press && press.Get() == upHandler && data.eligibleForClick)
        Execute<IPointerClickHandler>(press.Get(), [&](IPointerClickHandler& h) { h.OnPointerClick(data); });
    else if (drag && data.dragging)
        ExecuteHierarchy<IDropHandler>(current.Get(), [&](IDropHandler& h) { h.OnDrop(data); });
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    // The drag ends after any drop, and dragging is still true while OnEndDrag runs; only then is
    // it cleared.
    if (drag && data.dragging)
        Execute<IEndDragHandler>(drag.Get(), [&](IEndDragHandler& h) { h.OnEndDrag(data); });
    data.dragging = false;
    data.pointerDrag = nullptr;
}

void EventSystem::ProcessDrag(PointerEventData& data) {
    Handle<GameObject> drag = data.pointerDrag;
    if (!drag) return;
    // A move to the same position neither starts nor continues a drag.
    if (data.delta.sqrMagnitude() <= 0) return;
    if (!data.dragging) {
        // Compares squares to avoid a root: with a threshold of 10, an offset of (6, 8) gives 100
        // and just starts the drag. The offset is taken from the press position, so slow small
        // steps add up.
        bool far = (data.pressPosition - data.position).sqrMagnitude() >= dragThreshold * dragThreshold;
        if (data.useDragThreshold && !far) return;
        Execute<IBeginDragHandler>(drag.Get(), [&](IBeginDragHandler& h) { h.OnBeginDrag(data); });
        // Set after the call, so OnBeginDrag still sees dragging as false.
        data.dragging = true;
    }
    // A drag ends the press of another object: it gets its release, never a click.
    if (data.pointerPress && data.pointerPress.Get() != drag.Get()) {
        // Held apart from data, whose field is cleared below. If the pressed object is also the
        // dragged one, this block is skipped and the object stays eligible for a click.
        Handle<GameObject> press = data.pointerPress;
        Execute<IPointerUpHandler>(press.Get(), [&](IPointerUpHandler& h) { h.OnPointerUp(data); });
        data.eligibleForClick = false;
        data.pointerPress = nullptr;
        data.rawPointerPress = nullptr;
    }
    // Tested again because the handlers above may have destroyed the object. The move that begins
    // a drag also delivers its first OnDrag.
    if (drag) Execute<IDragHandler>(drag.Get(), [&](IDragHandler& h) { h.OnDrag(data); });
}

} // namespace engine
