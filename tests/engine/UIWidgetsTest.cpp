// UI widgets: canvas layout and conversions, images, buttons, group alpha, scroll views.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "engine/ScrollRect.h"
#include "engine/ScrollRectLayout.h"
#include "engine/Text.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Valid only for objects whose transform is a RectTransform, such as those made with CreateUI
// here; the cast itself is unchecked.
RectTransform* Rt(GameObject* go) {
    return static_cast<RectTransform*>(go->transform());
}

GameObject* MakeCanvas(const char* name, int order = 0) {
    GameObject* go = GameObject::CreateUI(name);
    go->AddComponent<CanvasScaler>();
    go->AddComponent<Canvas>()->sortingOrder = order;
    return go;
}

// The parent is set first and without keeping the world pose, so pos and size are read in the
// parent's space. With the anchors left alone, pos counts from the parent's centre.
GameObject* Child(GameObject* parent, const char* name, Vector2 pos, Vector2 size) {
    GameObject* go = GameObject::CreateUI(name);
    go->transform()->SetParent(parent->transform(), false);
    Rt(go)->SetAnchoredPosition(pos);
    Rt(go)->SetSizeDelta(size);
    return go;
}

void ExpectNear(Vector2 a, Vector2 b, float eps = 0.05f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
}

} // namespace

TEST(UICanvasTest, ScalerKeepsReferenceUnitsOnSmallerScreens) {
    World world;
    struct Case {
        int w, h;
        float match;
        Vector2 size;
    } cases[] = {
        {1080, 2340, 0, {1080, 2340}},
        {540, 1170, 0, {1080, 2340}},
        {720, 2340, 1, {720, 2340}},
        {720, 2340, 0, {1080, 3510}},
    };
    // The canvas size is the screen size divided by the scale. 720 x 2340 matched by width has
    // scale 720 / 1080 = 2/3, so the height becomes 2340 * 3 / 2 = 3510; matched by height the
    // scale is 1 and the size stays.
    for (const auto& c : cases) {
        Screen::SetSize(c.w, c.h);
        GameObject* canvas = MakeCanvas("Layer");
        canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = c.match;
        canvas->GetComponent<Canvas>()->UpdateLayout();
        ExpectNear(Rt(canvas)->rect().size(), c.size);
        Object::DestroyImmediate(canvas);
    }
}

TEST(UICanvasTest, CameraCanvasAgreesWithTheCameraProjection) {
    World world;
    GameObject* camGo = GameObject::Create("UICamera");
    // An off-centre camera shows that the canvas follows it instead of staying at the world
    // origin. With z -10 and a plane distance of 10 the canvas plane lies at z 0.
    camGo->transform()->SetPosition({3, 4, -10});
    auto* cam = camGo->AddComponent<Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    GameObject* canvasGo = MakeCanvas("Layer");
    auto* canvas = canvasGo->GetComponent<Canvas>();
    canvas->renderMode = RenderMode::ScreenSpaceCamera;
    canvas->planeDistance = 10;
    canvas->SetWorldCamera(cam);
    canvas->UpdateLayout();

    GameObject* item = Child(canvasGo, "Item", {100, -300}, {50, 50});
    Vector3 world3 = item->transform()->position();
    Vector3 viaCamera = cam->WorldToScreenPoint(world3);
    // The canvas conversion and the camera projection are two ways to the same pixel. Item sits
    // 100 right of and 300 below the screen centre (540, 1170), hence (640, 870), which
    // ScreenToWorld then takes back.
    ExpectNear(canvas->WorldToScreen(world3), {viaCamera.x, viaCamera.y});
    ExpectNear({viaCamera.x, viaCamera.y}, {540 + 100, 1170 - 300});
    Vector3 back = canvas->ScreenToWorld({640, 870});
    EXPECT_NEAR((back - world3).magnitude(), 0, 1e-3f);
    // A canvas unit is one pixel at the reference resolution.
    Vector3 c[4];
    Rt(item)->GetWorldCorners(c);
    EXPECT_NEAR(cam->WorldToScreenPoint(c[2]).x - cam->WorldToScreenPoint(c[0]).x, 50, 0.05f);
}

TEST(UIImageTest, FillAmountIsClampedAndNativeSizeFollowsTheSprite) {
    World world;
    GameObject* canvas = MakeCanvas("Layer");
    auto* image = Child(canvas, "Bar", {}, {10, 10})->AddComponent<Image>();
    // The first pair fixes the element type for the plain brace pairs after it; the inputs lie
    // below, inside and above the range 0 to 1.
    for (auto [in, out] : {std::pair{-0.5f, 0.0f}, {0.25f, 0.25f}, {1.7f, 1.0f}}) {
        image->SetFillAmount(in);
        EXPECT_FLOAT_EQ(image->fillAmount(), out);
    }
    image->SetNativeSize(); // no sprite: unchanged
    ExpectNear(image->rectTransform()->sizeDelta(), {10, 10});
    image->SetSprite(Sprite::Create("Icon", "Atlas/Game.png", {0, 0, 120, 64}));
    image->SetNativeSize();
    ExpectNear(image->rectTransform()->rect().size(), {120, 64});
    EXPECT_EQ(image->spriteName(), "Icon");
}

TEST(UIImageTest, PrefabDataResolvesSpriteAndMaterial) {
    World world;
    // The resolver is static, and joining both arguments into the sprite's name lets the test see
    // that atlas and name arrive in the right order.
    Image::SetSpriteResolver([](const std::string& atlas, const std::string& name) {
        return Sprite::Create(atlas + "/" + name, "x.png", {0, 0, 8, 8});
    });
    // The JSON library turns a brace list into an object when each element is a pair starting with
    // a string, and into an array otherwise; so color becomes an array and sprite an object. A
    // fillAmount of 3 checks that loaded data is clamped to 1 too.
    nlohmann::json tree = {
        {"name", "Root"},
        {"rect", true},
        {"components",
         {{{"type", "Image"},
           {"color", {1, 0, 0, 0.5}},
           {"imageType", "Filled"},
           {"fillMethod", "Vertical"},
           {"fillAmount", 3},
           {"raycastTarget", false},
           {"sprite", {{"atlas", "Game"}, {"name", "Bar"}}}},
          {{"type", "Text"}, {"text", "第1关"}, {"fontSize", 40}, {"alignment", "MiddleCenter"}}}}};
    GameObject* go = Resources::Build(tree, nullptr, false, "test");
    auto* image = go->GetComponent<Image>();
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(image->type, Image::Type::Filled);
    EXPECT_EQ(image->fillMethod, Image::FillMethod::Vertical);
    EXPECT_FLOAT_EQ(image->fillAmount(), 1);
    EXPECT_FALSE(image->raycastTarget());
    EXPECT_EQ(image->color(), Color(1, 0, 0, 0.5f));
    ASSERT_TRUE(image->sprite());
    EXPECT_EQ(image->sprite()->name(), "Game/Bar");
    auto* text = go->GetComponent<Text>();
    EXPECT_EQ(text->text(), "第1关");
    EXPECT_EQ(text->fontSize, 40);
    EXPECT_EQ(text->alignment, TextAnchor::MiddleCenter);

    Material m("UI/Hole");
    m.SetVector("_Center", {1, 2, 0, 0});
    m.SetFloat("_Slider", 70.5f);
    EXPECT_EQ(m.GetVector("_Center"), Vector4(1, 2, 0, 0));
    EXPECT_FLOAT_EQ(m.GetFloat("_Slider"), 70.5f);
    EXPECT_FALSE(m.HasProperty("_SliderX"));
}

TEST(UIButtonTest, ListenersRunInOrderAndCanBeRemoved) {
    World world;
    GameObject* canvas = MakeCanvas("Layer");
    auto* button = Child(canvas, "Btn", {}, {100, 100})->AddComponent<Button>();
    std::vector<int> calls;
    button->onClick().AddListener([&] { calls.push_back(1); });
    // A listener that clears the list still lets this round finish.
    button->onClick().AddListener([&] {
        calls.push_back(2);
        button->onClick().RemoveAllListeners();
    });
    button->onClick().AddListener([&] { calls.push_back(3); });
    button->Press();
    // This second press finds an empty list, so calls stays at three entries.
    button->Press();
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(button->onClick().GetListenerCount(), 0);

    int n = 0;
    // Three presses are blocked, each for one reason: the button's own flag, a CanvasGroup's flag,
    // an inactive object. Each is undone before the next so that no two overlap, and the last
    // press counts, which shows that the listener was attached throughout.
    button->onClick().AddListener([&] { ++n; });
    button->interactable = false;
    button->Press();
    button->interactable = true;
    button->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
    button->Press();
    button->GetComponent<CanvasGroup>()->interactable = true;
    button->gameObject()->SetActive(false);
    button->Press();
    EXPECT_EQ(n, 0);
    button->gameObject()->SetActive(true);
    button->Press();
    EXPECT_EQ(n, 1);

    // Clones keep the button's settings, not its listeners.
    GameObject* clone = Object::Instantiate(button->gameObject(), canvas->transform());
    EXPECT_EQ(clone->GetComponent<Button>()->onClick().GetListenerCount(), 0);
}

TEST(UICanvasGroupTest, AlphaMultipliesUpToAGroupThatIgnoresItsParents) {
    World world;
    GameObject* canvas = MakeCanvas("Layer");
    GameObject* a = Child(canvas, "A", {}, {10, 10});
    GameObject* b = Child(a, "B", {}, {10, 10});
    GameObject* c = Child(b, "C", {}, {10, 10});
    a->AddComponent<CanvasGroup>()->SetAlpha(0.5f);
    auto* gb = b->AddComponent<CanvasGroup>();
    gb->SetAlpha(2); // clamped
    EXPECT_FLOAT_EQ(gb->alpha(), 1);
    gb->SetAlpha(0.5f);
    // C has no group of its own and takes 0.5 * 0.5 from B and A.
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(c), 0.25f);
    gb->ignoreParentGroups = true;
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(c), 0.5f);
    // A disabled group neither multiplies nor stops the walk to the parents. The result is 0.5
    // again, but now it is A's alpha instead of B's.
    gb->SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(c), 0.5f);
}

TEST(UIScrollRectTest, DraggingMovesTheContentWithinTheViewport) {
    World world;
    GameObject* canvas = MakeCanvas("Layer");
    GameObject* view = Child(canvas, "CardList", {0, 0}, {800, 1000});
    view->AddComponent<Image>();
    auto* scroll = view->AddComponent<ScrollRect>();
    scroll->horizontal = false;
    // With inertia the content could glide on after the pointer is lifted, and the exact positions
    // below would not hold.
    scroll->inertia = false;
    GameObject* content = Child(view, "Content", {0, 0}, {800, 3000});
    // Content hangs from the viewport's top edge.
    Rt(content)->SetAnchorMin({0.5f, 1});
    Rt(content)->SetAnchorMax({0.5f, 1});
    Rt(content)->SetPivot({0.5f, 1});
    // The content is 3000 high in a view of 1000, so it can scroll by 2000. With anchor and pivot
    // at the top, its anchored y is the distance scrolled.
    scroll->SetContent(Rt(content));
    GameObject* button = Child(content, "Item", {0, -100}, {800, 200});
    button->AddComponent<Image>();
    int clicks = 0;
    button->AddComponent<Button>()->onClick().AddListener([&] { ++clicks; });

    auto& events = EventSystem::Current();
    Vector2 start{540, 1170};
    events.QueuePointerDown(start);
    for (int i = 1; i <= 5; ++i)
        events.QueuePointerMove({540, 1170 + 100.0f * i});
    events.QueuePointerUp({540, 1670});
    world.Step();
    // The drag starts where the pointer passed the drag threshold (after 100 px).
    EXPECT_NEAR(Rt(content)->anchoredPosition().y, 400, 0.01f);
    EXPECT_EQ(clicks, 0); // a drag is not a tap
    // 1 is the top and 0 the bottom: 400 of 2000 scrolled gives 0.8.
    EXPECT_NEAR(scroll->normalizedPosition().y, 1 - 400.0f / 2000, 1e-3f);

    // Dragging far past the end stops at the end of the range.
    events.QueuePointerDown(start);
    // A short move first, so that the drag has begun before the jump. If the jump itself started
    // the drag, it would only set the starting point and move nothing.
    events.QueuePointerMove({540, 1170 + 50});
    events.QueuePointerMove({540, 1170 + 5000});
    events.QueuePointerUp({540, 1170 + 5000});
    world.Step();
    EXPECT_NEAR(Rt(content)->anchoredPosition().y, 2000, 0.01f);
    scroll->SetNormalizedPosition({0, 1});
    EXPECT_NEAR(Rt(content)->anchoredPosition().y, 0, 0.01f);
}

TEST(UIGridLayoutTest, RowsFromTheTopLeftAndAMaskClipsHits) {
    World world;
    GameObject* canvas = MakeCanvas("Layer");
    GameObject* view = Child(canvas, "SceneList", {0, 0}, {600, 200});
    view->AddComponent<RectMask2D>();
    GameObject* content = Child(view, "Content", {0, 0}, {600, 0});
    Rt(content)->SetAnchorMin({0, 1});
    Rt(content)->SetAnchorMax({1, 1});
    Rt(content)->SetPivot({0.5f, 1});
    // Replaces the size given to Child: with the anchors stretched over the width, the size delta
    // is added to the parent's width, and 600 would make the content 1200 wide.
    Rt(content)->SetSizeDelta({0, 0});
    auto* grid = content->AddComponent<GridLayoutGroup>();
    grid->cellSize = {180, 150};
    grid->spacing = {30, 20};
    grid->padding = {15, 10};
    grid->constraintCount = 3;
    std::vector<GameObject*> items;
    for (int i = 0; i < 5; ++i) {
        GameObject* item = Child(content, "Item", {}, {1, 1});
        item->AddComponent<Image>();
        items.push_back(item);
    }
    items[1]->SetActive(false); // inactive children take no cell
    grid->SetLayout();
    // Layout also sets the content's height: top and bottom padding of 10, two rows of 150 and one
    // gap of 20, together 340.
    EXPECT_NEAR(Rt(content)->rect().height, 10 * 2 + 2 * 150 + 20, 1e-3f);
    // Cell 0 at the top-left, cell 3 (the fifth child) starts the second row.
    ExpectNear(Rt(items[0])->anchoredPosition(), {15 + 90, -(10 + 75)});
    ExpectNear(Rt(items[4])->anchoredPosition(), {15 + 90, -(10 + 150 + 20 + 75)});
    ExpectNear(Rt(items[4])->rect().size(), {180, 150});
    // The second row reaches below the 200-unit view: the part of the item outside the
    // view cannot be hit.
    Vector3 c[4];
    Rt(items[4])->GetWorldCorners(c);
    auto& events = EventSystem::Current();
    // Measured from the top of the view, item 4 runs from 180 to 330 and the view ends at 200. The
    // inside point is 10 below the item's top, at 190; the outside point is 10 above its bottom,
    // at 320.
    Vector2 inside{c[0].x + 10, c[1].y - 10}, outside{c[0].x + 10, c[0].y + 10};
    ASSERT_FALSE(events.RaycastAll(inside).empty());
    EXPECT_EQ(events.RaycastAll(inside).front().gameObject, items[4]);
    EXPECT_TRUE(events.RaycastAll(outside).empty());
}
