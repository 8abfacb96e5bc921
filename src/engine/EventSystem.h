#pragma once
// Pointer input for UI and scene objects.
//
// The front end (or a bot, or a test) queues pointer moves, presses and releases in
// screen pixels (origin bottom-left). In the Input phase of each frame the event
// system takes them in order and, for each, raycasts the pointer:
//   1. UI first: graphics that are raycast targets under the pointer, top-most first
//      by canvas sorting order, then by draw order (later siblings and children draw
//      on top). A raycast filter (ICanvasRaycastFilter) or a canvas group that does
//      not block raycasts on the graphic's object or above it lets the pointer through.
//   2. Then scene colliders, through every PhysicsRaycaster (a component on a scene
//      camera), nearest first.
// The first result is the object under the pointer. Events go to the first object at
// or above it that has a handler for them; enter and exit go to each object entered
// or left. A release goes to the object that took the press, and a click follows
// when the release happens over that same object and no drag began in between.
// Overlay items (engine/Overlay.h) sit above everything and take the pointer first.
//
// Handlers run on the main thread inside the Input phase; objects they create first
// receive events in the next raycast.

#include <functional>
#include <memory>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ListenerList.h"
#include "engine/Math.h"
#include "engine/World.h"

namespace engine {

class Camera;

// -- callbacks -------------------------------------------------------------------------------

/// An ordered list of listeners (a button's onClick); listeners may change the list
/// while it is being invoked: the invocation runs the list as it stood.
template <class... Args>
class UIEvent {
public:
    using Listener = std::function<void(Args...)>;
    /// The connection may be dropped when the listener lives no longer than the event's
    /// owner (a button's own panel), or kept in a Subscription.
    Connection AddListener(Listener listener) { return listeners_.Add(std::move(listener)); }
    void RemoveAllListeners() { listeners_.Clear(); }
    int GetListenerCount() const { return static_cast<int>(listeners_.size()); }
    void Invoke(Args... args) const { listeners_.Invoke(args...); }

private:
    ListenerList<Listener> listeners_;
};

// -- event data ------------------------------------------------------------------------------

struct RaycastResult {
    GameObject* gameObject = nullptr;
    /// The camera the hit was seen through; null for an overlay canvas.
    Camera* camera = nullptr;
    bool isUI = false;
    /// Scene hits: distance along the ray and the hit point.
    float distance = 0;
    Vector3 worldPosition{};
    /// UI hits: the canvas sorting order and the draw depth.
    int sortingOrder = 0;
    int depth = 0;
    Vector2 screenPosition{};
    bool isValid() const { return gameObject != nullptr; }
};

enum class InputButton { Left = 0, Right = 1, Middle = 2 };

/// One queued pointer event, in screen pixels (origin bottom-left).
enum class PointerAction { Move, Down, Up };
struct PointerInput {
    PointerAction action = PointerAction::Move;
    Vector2 position{};
    int pointerId = -1;
};

struct PointerEventData {
    /// -1 for the left mouse button (the primary pointer); touches use their finger id.
    int pointerId = -1;
    InputButton button = InputButton::Left;
    Vector2 position{};
    Vector2 delta{};
    Vector2 pressPosition{};
    RaycastResult pointerCurrentRaycast;
    RaycastResult pointerPressRaycast;
    /// The object the pointer is over (after the last enter).
    Handle<GameObject> pointerEnter;
    /// The object that took the press (and receives the release).
    Handle<GameObject> pointerPress;
    /// The object under the pointer at the press, handler or not.
    Handle<GameObject> rawPointerPress;
    Handle<GameObject> pointerDrag;
    std::vector<Handle<GameObject>> hovered;
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;
    int clickCount = 0;
    float clickTime = 0;
    /// An overlay item took the press; the release goes back to it.
    bool overlayCaptured = false;
    Camera* enterEventCamera() const { return pointerCurrentRaycast.camera; }
    Camera* pressEventCamera() const { return pointerPressRaycast.camera; }
};

// -- handler interfaces (implemented by components) -------------------------------------------

struct IEventSystemHandler {
    virtual ~IEventSystemHandler() = default;
};
struct IPointerEnterHandler : virtual IEventSystemHandler {
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
struct IPointerExitHandler : virtual IEventSystemHandler {
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
struct IPointerDownHandler : virtual IEventSystemHandler {
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
struct IPointerUpHandler : virtual IEventSystemHandler {
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
struct IPointerClickHandler : virtual IEventSystemHandler {
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
struct IInitializePotentialDragHandler : virtual IEventSystemHandler {
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
struct IBeginDragHandler : virtual IEventSystemHandler {
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
struct IDragHandler : virtual IEventSystemHandler {
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
struct IEndDragHandler : virtual IEventSystemHandler {
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
struct IDropHandler : virtual IEventSystemHandler {
    virtual void OnDrop(PointerEventData& eventData) = 0;
};

/// Implemented by a component on a graphic's object (or above it) to let some pointer
/// positions through: false means the graphic is not hit there.
struct ICanvasRaycastFilter {
    virtual ~ICanvasRaycastFilter() = default;
    virtual bool IsRaycastLocationValid(Vector2 screenPoint, Camera* eventCamera) const = 0;
};

/// Put on a scene camera: pointer raycasts also hit colliders seen through it.
class PhysicsRaycaster : public ComponentOf<PhysicsRaycaster, Behaviour> {
public:
    static constexpr const char* kTypeName = "PhysicsRaycaster";
    /// Layers the rays hit.
    int eventMask = -1;
    float maxDistance = 1000;
    /// Appends the collider hits under the screen point, nearest first.
    void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& results) const;
    void Load(const nlohmann::json& data) override;
};

// -- the event system ---------------------------------------------------------------------------

class EventSystem : public WorldService {
public:
    explicit EventSystem(World& world);
    ~EventSystem() override;

    /// The event system of the current world (created on first use).
    static EventSystem& Current();

    // -- input (queued; handled in the next Input phase, in order) -----------------------
    void QueuePointerMove(Vector2 screenPosition, int pointerId = -1);
    void QueuePointerDown(Vector2 screenPosition, int pointerId = -1);
    void QueuePointerUp(Vector2 screenPosition, int pointerId = -1);
    /// Press and release at one point (a tap), handled in the same frame.
    void QueueTap(Vector2 screenPosition, int pointerId = -1);
    void Queue(const PointerInput& input) { queue_.push_back(input); }
    /// Drops what is queued for the next Input phase (a replay shuts out live input).
    void DiscardQueued() { queue_.clear(); }
    /// Called with every queued event as the Input phase takes it, in order, whether or
    /// not it is delivered (a session recorder listens here); empty to stop.
    void SetInputObserver(std::function<void(const PointerInput&)> observer) {
        observer_ = std::move(observer);
    }

    // -- queries ---------------------------------------------------------------------------
    /// The primary pointer's last position in screen pixels.
    Vector2 pointerPosition() const { return pointerPosition_; }
    /// Whether the primary pointer (left button or first finger) is held down.
    bool IsPrimaryButtonHeld() const { return primaryHeld_; }
    /// Whether the primary pointer went down / up during this frame's Input phase.
    bool GetPrimaryButtonDown() const { return downFrame_ == currentFrame_; }
    bool GetPrimaryButtonUp() const { return upFrame_ == currentFrame_; }
    /// Whether the pointer is over a UI object (or an overlay) right now.
    bool IsPointerOverGameObject(int pointerId = -1) const;
    /// Every hit under the screen point, in the order events use (UI top-most first,
    /// then scene hits nearest first).
    std::vector<RaycastResult> RaycastAll(Vector2 screenPosition) const;
    /// The event state of a pointer (null before its first event).
    const PointerEventData* GetPointerData(int pointerId = -1) const;

    /// Pixels the pointer must travel before a drag begins.
    float dragThreshold = 10;
    /// Off: queued input is dropped and nothing is delivered.
    bool enabled = true;

    // -- event delivery (usable by components that forward events) -------------------------
    /// The first object at or above `go` with a component implementing H.
    template <class H>
    static GameObject* GetEventHandler(GameObject* go);
    /// Calls `fn` on every enabled component of `go` implementing H; false if none.
    template <class H, class F>
    static bool Execute(GameObject* go, F&& fn);
    /// Execute on the first object at or above `go` that handles H; returns it.
    template <class H, class F>
    static GameObject* ExecuteHierarchy(GameObject* go, F&& fn);

private:
    void ProcessFrame();
    void Process(const PointerInput& q);
    PointerEventData& Data(int pointerId);
    void HandleEnterExit(PointerEventData& data, GameObject* newEnter);
    void ProcessMove(PointerEventData& data);
    void ProcessPress(PointerEventData& data);
    void ProcessRelease(PointerEventData& data);
    void ProcessDrag(PointerEventData& data);
    void RaycastUI(Vector2 screenPosition, std::vector<RaycastResult>& out) const;

    World& world_;
    Subscription hook_;
    Handle<GameObject> lastPress_; // for counting double taps
    std::vector<PointerInput> queue_;
    std::function<void(const PointerInput&)> observer_;
    std::vector<std::pair<int, std::unique_ptr<PointerEventData>>> pointers_;
    Vector2 pointerPosition_{};
    bool primaryHeld_ = false;
    bool pointerSeen_ = false;
    int currentFrame_ = -1, downFrame_ = -2, upFrame_ = -2;
};

// -- templates ---------------------------------------------------------------------------------

template <class H, class F>
bool EventSystem::Execute(GameObject* go, F&& fn) {
    if (IsMissing(go) || !go->activeInHierarchy()) return false;
    // Gather first: a handler may add or remove components.
    std::vector<Handle<Component>> targets;
    for (const auto& c : go->components()) {
        if (!c->IsAlive() || !dynamic_cast<H*>(c.get())) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
        targets.emplace_back(c.get());
    }
    for (auto& h : targets)
        if (Component* c = h.Get()) fn(*dynamic_cast<H*>(c));
    return !targets.empty();
}

template <class H>
GameObject* EventSystem::GetEventHandler(GameObject* go) {
    if (IsMissing(go)) return nullptr;
    for (Transform* t = go->transform(); t; t = t->parent()) {
        GameObject* g = t->gameObject();
        for (const auto& c : g->components()) {
            if (!c->IsAlive() || !dynamic_cast<H*>(c.get())) continue;
            if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && !b->isActiveAndEnabled()) continue;
            return g;
        }
    }
    return nullptr;
}

template <class H, class F>
GameObject* EventSystem::ExecuteHierarchy(GameObject* go, F&& fn) {
    GameObject* handler = GetEventHandler<H>(go);
    if (handler) Execute<H>(handler, std::forward<F>(fn));
    return handler;
}

} // namespace engine
