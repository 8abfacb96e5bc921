// The pointer event system: hit order, release to the pressed object, enter and exit,
// raycast filters, scene colliders behind the UI and overlay items on top.

#include <gtest/gtest.h>

#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Overlay.h"
#include "engine/Physics.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

using namespace engine;

namespace {

/// Records every pointer event its object receives as "<name>:<event>".
class Recorder : public ComponentOf<Recorder, Behaviour>,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IPointerEnterHandler,
                 public IPointerExitHandler {
public:
    static constexpr const char* kTypeName = "Recorder";
    // Has to be set before the first event arrives, since Add writes through it unchecked.
    std::vector<std::string>* log = nullptr;
    void OnPointerDown(PointerEventData&) override { Add("down"); }
    void OnPointerUp(PointerEventData&) override { Add("up"); }
    void OnPointerClick(PointerEventData&) override { Add("click"); }
    void OnPointerEnter(PointerEventData&) override { Add("enter"); }
    void OnPointerExit(PointerEventData&) override { Add("exit"); }

private:
    void Add(const char* what) { log->push_back(name() + ":" + what); }
};

/// Lets the pointer through the left half of the screen.
class LeftHalfFilter : public ComponentOf<LeftHalfFilter, Behaviour>, public ICanvasRaycastFilter {
public:
    static constexpr const char* kTypeName = "LeftHalfFilter";
    // True means the hit counts. 540 is half of the 1080-pixel width, so points to the left of it
    // are rejected and fall through to whatever lies behind.
    bool IsRaycastLocationValid(Vector2 p, Camera*) const override { return p.x >= 540; }
};

// Valid only for objects made with CreateUI, whose transform is a RectTransform; the cast itself
// does not check.
RectTransform* Rt(GameObject* go) {
    return static_cast<RectTransform*>(go->transform());
}

// Holds the world, the shared event log and helpers for building a scene. Widgets and the scene
// cell write into the same log, so its order shows who received what first.
class EventsTest : public ::testing::Test {
protected:
    GameObject* Canvas_(const char* name, int order) {
        GameObject* go = GameObject::CreateUI(name);
        go->AddComponent<CanvasScaler>();
        go->AddComponent<Canvas>()->sortingOrder = order;
        return go;
    }
    /// A UI rectangle centred at the screen pixel (canvas at reference resolution).
    GameObject* Widget(GameObject* parent, const char* name, Vector2 center, Vector2 size,
                       bool record = true) {
        GameObject* go = GameObject::CreateUI(name);
        go->transform()->SetParent(parent->transform(), false);
        // Positions are measured from the parent's centre, and 540, 1170 is the middle of a 1080 x
        // 2340 screen. Pixel (200, 1170) thus becomes (-340, 0). Under a parent that is not
        // centred this sum does not hold.
        Rt(go)->SetAnchoredPosition({center.x - 540, center.y - 1170});
        Rt(go)->SetSizeDelta(size);
        // The image is what the pointer can hit; the rectangle alone has no graphic.
        go->AddComponent<Image>();
        if (record) go->AddComponent<Recorder>()->log = &log;
        return go;
    }
    /// A scene camera looking down +z at a unit box at the origin, with a raycaster.
    GameObject* SceneCell(const char* name) {
        GameObject* camGo = GameObject::Create("SceneCamera");
        camGo->transform()->SetPosition({0, 0, -10});
        auto* cam = camGo->AddComponent<Camera>();
        cam->orthographic = true;
        // Lets the event system find colliders through this camera, in addition to UI graphics.
        camGo->AddComponent<PhysicsRaycaster>();
        GameObject* cell = GameObject::Create(name);
        // Two units a side, so the face towards the camera is at z = -1, 9 units away from it.
        cell->AddComponent<BoxCollider>()->size = {2, 2, 2};
        cell->AddComponent<Recorder>()->log = &log;
        return cell;
    }
    // Queued input is delivered only when the world steps, so both calls are needed.
    void Tap(Vector2 p) {
        EventSystem::Current().QueueTap(p);
        world.Step();
    }

    World world;
    std::vector<std::string> log;
    const Vector2 centre{540, 1170};
};

} // namespace

TEST_F(EventsTest, PopupOverTheBoardTakesThePress) {
    SceneCell("Cell");
    GameObject* layer = Canvas_("SecondLayer", 0);
    GameObject* mask = Widget(layer, "Mask", centre, {1080, 2340});
    Tap(centre);
    // A single step delivers the whole tap. The cell behind the mask receives nothing.
    EXPECT_EQ(log, (std::vector<std::string>{"Mask:enter", "Mask:down", "Mask:up", "Mask:click"}));
    EXPECT_TRUE(EventSystem::Current().IsPointerOverGameObject());

    // Cleared so that the next check sees only what the cell receives.
    log.clear();
    mask->SetActive(false);
    Tap(centre);
    EXPECT_EQ(log, (std::vector<std::string>{"Cell:enter", "Cell:down", "Cell:up", "Cell:click"}));
    // Only UI counts for this question, so it is false even though the cell has just been clicked.
    EXPECT_FALSE(EventSystem::Current().IsPointerOverGameObject());
    auto hits = EventSystem::Current().RaycastAll(centre);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FALSE(hits[0].isUI);
    // The face is 10 - 1 = 9 from the camera, and the ray starts 0.3 further on, which leaves 8.7.
    EXPECT_NEAR(hits[0].distance, 10 - 1 - 0.3f, 1e-3f); // from the near plane
}

TEST_F(EventsTest, TopMostByCanvasOrderThenDrawOrder) {
    GameObject* first = Canvas_("FirstLayer", 0);
    GameObject* second = Canvas_("SecondLayer", 1);
    Widget(second, "Popup", centre, {200, 200});
    GameObject* a = Widget(first, "A", centre, {200, 200});
    GameObject* b = Widget(first, "B", centre, {200, 200});
    // Casts again at every call, so changes to order or state show without a world step.
    auto top = [&] { return EventSystem::Current().RaycastAll(centre).front().gameObject->name(); };
    EXPECT_EQ(top(), "Popup");
    // Now below the first canvas, whose order is 0.
    second->GetComponent<Canvas>()->sortingOrder = -1;
    EXPECT_EQ(top(), "B"); // the later sibling draws on top
    b->transform()->SetAsFirstSibling();
    EXPECT_EQ(top(), "A");
    GameObject* child = Widget(b, "BChild", {0 + 540, 1170}, {50, 50});
    // The helper places widgets relative to the screen centre; this puts the child squarely on its
    // parent.
    Rt(child)->SetAnchoredPosition({0, 0});
    b->transform()->SetAsLastSibling();
    EXPECT_EQ(top(), "BChild"); // children draw over their parent
    // Three ways to leave the hit test: not being a raycast target, a disabled image and an
    // inactive object. With all three widgets out, the popup is hit despite its lower order.
    a->GetComponent<Image>()->SetRaycastTarget(false);
    b->GetComponent<Image>()->SetEnabled(false);
    child->SetActive(false);
    EXPECT_EQ(top(), "Popup");
}

TEST_F(EventsTest, ReleaseGoesToThePressedObjectAndClickNeedsTheSameObject) {
    GameObject* layer = Canvas_("FirstLayer", 0);
    // Covers x from 100 to 300, and the other widget from 700 to 900, so the move below leaves one
    // and lands on the other.
    Widget(layer, "Left", {200, 1170}, {200, 200});
    Widget(layer, "Right", {800, 1170}, {200, 200});
    auto& events = EventSystem::Current();
    events.QueuePointerDown({200, 1170});
    world.Step();
    EXPECT_TRUE(events.IsPrimaryButtonHeld());
    // The held state lasts as long as the press, while the down and up states are checked in the
    // frame of their event.
    EXPECT_TRUE(events.GetPrimaryButtonDown());
    events.QueuePointerMove({800, 1170});
    world.Step();
    EXPECT_TRUE(events.IsPrimaryButtonHeld());
    EXPECT_EQ(events.pointerPosition(), Vector2(800, 1170));
    events.QueuePointerUp({800, 1170});
    world.Step();
    EXPECT_FALSE(events.IsPrimaryButtonHeld());
    EXPECT_TRUE(events.GetPrimaryButtonUp());
    // The release goes to Left, where the press began, although the pointer is over Right. No
    // click follows, because press and release were over different objects.
    EXPECT_EQ(log,
              (std::vector<std::string>{"Left:enter", "Left:down", "Left:exit", "Right:enter", "Left:up"}));
}

TEST_F(EventsTest, EnterAndExitSkipTheSharedParent) {
    GameObject* layer = Canvas_("FirstLayer", 0);
    GameObject* panel = Widget(layer, "Panel", centre, {1000, 1000});
    GameObject* a = Widget(panel, "A", {0, 0}, {100, 100});
    GameObject* b = Widget(panel, "B", {0, 0}, {100, 100});
    // Replaces the helper's position, so A is centred at x = 540 - 200 = 340 and B at 740.
    Rt(a)->SetAnchoredPosition({-200, 0});
    Rt(b)->SetAnchoredPosition({200, 0});
    auto& events = EventSystem::Current();
    // All three moves are queued for one step and handled one after another; if only the last one
    // counted, no enter or exit would be seen. The last point lies outside the panel, whose left
    // edge is at x = 40.
    events.QueuePointerMove({340, 1170});
    events.QueuePointerMove({740, 1170});
    events.QueuePointerMove({10, 10});
    world.Step();
    // Panel is entered once and left once, since moving from A to B stays inside it. On both ways
    // the child is reported before its parent.
    EXPECT_EQ(log, (std::vector<std::string>{"A:enter", "Panel:enter", "A:exit", "B:enter", "B:exit",
                                             "Panel:exit"}));
}

TEST_F(EventsTest, FiltersAndGroupsLetThePointerThrough) {
    SceneCell("Cell");
    GameObject* layer = Canvas_("ThirdLayer", 0);
    GameObject* mask = Widget(layer, "Mask", centre, {1080, 2340});
    mask->AddComponent<LeftHalfFilter>();
    auto top = [&](Vector2 p) {
        auto hits = EventSystem::Current().RaycastAll(p);
        return hits.empty() ? std::string("none") : hits.front().gameObject->name();
    };
    // At x = 600 the filter accepts the hit, while at 500 the pointer passes through to the scene.
    EXPECT_EQ(top({600, 1170}), "Mask");
    EXPECT_EQ(top({500, 1170}), "Cell");
    // A filter on a parent applies to its children too.
    GameObject* inner = Widget(mask, "Inner", {0, 0}, {1080, 2340});
    Rt(inner)->SetAnchoredPosition({0, 0});
    EXPECT_EQ(top({500, 1170}), "Cell");
    // The point at 600 is one the filter accepts, so reaching the cell there is the group's doing.
    // Set on the layer, it applies to all widgets below it.
    layer->AddComponent<CanvasGroup>()->blocksRaycasts = false;
    EXPECT_EQ(top({600, 1170}), "Cell");
}

TEST_F(EventsTest, ButtonClickAndDestroyedObjectsDuringEvents) {
    GameObject* layer = Canvas_("FirstLayer", 0);
    // Made without a recorder, as only the button's own listener is of interest.
    GameObject* go = Widget(layer, "Btn", centre, {300, 300}, false);
    int clicks = 0;
    go->AddComponent<Button>()->onClick().AddListener([&] {
        ++clicks;
        // The object goes away while its click is still being delivered, so the event system must
        // cope with a target that vanishes in the middle of an event.
        Object::DestroyImmediate(go); // a button that closes its own panel
    });
    Tap(centre);
    EXPECT_EQ(clicks, 1);
    Tap(centre); // nothing left to hit
    EXPECT_EQ(clicks, 1);
}

TEST_F(EventsTest, OverlayTakesThePointerFirstAndRunsItsButtons) {
    GameObject* layer = Canvas_("FirstLayer", 0);
    Widget(layer, "Mask", centre, {1080, 2340});
    auto& overlay = Overlay::Current();
    int closes = 0;
    OverlayItem item;
    item.kind = "signIn";
    item.rect = {140, 900, 800, 540};
    // The button covers x from 200 to 500 and y from 950 to 1070, so the first tap at (350, 1000)
    // lands on it.
    item.buttons.push_back({"guest", "Guest", {200, 950, 300, 120}, [&] { ++closes; }});
    // The returned id is how the item is found and closed later on.
    int id = overlay.Show(item);
    Tap({350, 1000}); // on the button
    Tap({900, 100});  // modal: outside the dialog still blocked
    EXPECT_EQ(closes, 1);
    // The mask fills the whole screen below, yet neither tap reached it.
    EXPECT_TRUE(log.empty());
    EXPECT_TRUE(EventSystem::Current().IsPointerOverGameObject());

    // Changed while the item is showing. The same tap outside the dialog now goes through to the
    // mask.
    overlay.Find(id)->modal = false;
    Tap({900, 100});
    EXPECT_EQ(log.back(), "Mask:click");
    EXPECT_TRUE(overlay.Close(id));
    // Closing an item that is already gone returns false and does no harm.
    EXPECT_FALSE(overlay.Close(id));
}
