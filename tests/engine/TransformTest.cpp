/*
 * Checks by worked numbers how a transform combines its local pose with its parents' poses, and
 * how a rectangle gets position and size from its anchors, pivot and parent. Tests set local
 * values and read world ones, or the reverse, so the conversion is covered in both directions.
 * Objects are created after a World that lives as long as the test.
 */
#include <gtest/gtest.h>

#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

using namespace engine;

namespace {
void ExpectNear(Vector3 a, Vector3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    EXPECT_NEAR(a.z, b.z, 1e-4);
}
} // namespace

TEST(TransformTest, WorldPoseComposesThroughParents) {
    World world;
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C");
    p->transform()->SetPosition({10, 0, 0});
    p->transform()->SetLocalRotation(Quaternion::Euler(0, 90, 0));
    p->transform()->SetLocalScale({2, 2, 2});
    c->transform()->SetParent(p->transform(), false);
    c->transform()->SetLocalPosition({0, 0, 1});
    // The local (0, 0, 1) is scaled to (0, 0, 2), turned by the 90 degree yaw to (2, 0, 0), then
    // moved by the parent's 10.
    ExpectNear(c->transform()->position(), {12, 0, 0});
    ExpectNear(c->transform()->forward(), {1, 0, 0});
    c->transform()->SetPosition({10, 0, -4});
    // The way back: the offset (0, 0, -4) is turned back to (4, 0, 0) and divided by the scale of
    // 2.
    ExpectNear(c->transform()->localPosition(), {2, 0, 0});
}

TEST(TransformTest, SetParentKeepsWorldPoseByDefault) {
    World world;
    GameObject* p = GameObject::Create("P");
    GameObject* c = GameObject::Create("C");
    p->transform()->SetPosition({5, 5, 5});
    c->transform()->SetPosition({1, 2, 3});
    c->transform()->SetParent(p->transform());
    ExpectNear(c->transform()->position(), {1, 2, 3});
    ExpectNear(c->transform()->localPosition(), {-4, -3, -2});
}

TEST(TransformTest, ForwardSetterAndEulerRoundTrip) {
    World world;
    Transform* t = GameObject::Create("T")->transform();
    // Straight backwards is the special case where the two directions do not settle on one turning
    // axis; the expected answer is a yaw of 180.
    t->SetForward({0, 0, -1});
    ExpectNear(t->forward(), {0, 0, -1});
    ExpectNear(t->eulerAngles(), {0, 180, 0});
    t->SetEulerAngles({30, 45, 0});
    ExpectNear(t->eulerAngles(), {30, 45, 0});
}

TEST(RectTransformTest, AnchorsPlaceTheRectangleInItsParent) {
    World world;
    GameObject* canvas = GameObject::CreateUI("Canvas");
    auto* crt = static_cast<RectTransform*>(canvas->transform());
    crt->SetSizeDelta({1080, 2340});
    GameObject* panel = GameObject::CreateUI("Panel");
    auto* rt = static_cast<RectTransform*>(panel->transform());
    rt->SetParent(crt, false);
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({1, 1});
    rt->SetSizeDelta({0, 0});
    // With anchors at opposite corners the size is the parent's size plus the size delta, here
    // 1080 + 0 by 2340 + 0.
    EXPECT_EQ(rt->rect().size(), (Vector2{1080, 2340}));
    ExpectNear(rt->localPosition(), {0, 0, 0});
    // A top-anchored bar 100 high, pivot at its top.
    GameObject* bar = GameObject::CreateUI("Bar");
    auto* brt = static_cast<RectTransform*>(bar->transform());
    brt->SetParent(rt, false);
    brt->SetAnchorMin({0, 1});
    brt->SetAnchorMax({1, 1});
    brt->SetPivot({0.5f, 1});
    brt->SetSizeDelta({0, 100});
    brt->SetAnchoredPosition({0, -20});
    // Anchor y 1 is the parent's top edge, 2340 / 2 = 1170 above its centre; the pivot sits 20
    // below that.
    ExpectNear(brt->localPosition(), {0, 1170 - 20, 0});
    Vector3 corners[4];
    brt->GetWorldCorners(corners);
    ExpectNear(corners[0], {-540, 1170 - 120, 0});
    ExpectNear(corners[2], {540, 1150, 0});
    brt->SetLocalPosition({0, 0, 0});
    // Setting the local position works backwards to the anchored one: 0 - 1170.
    EXPECT_EQ(brt->anchoredPosition(), (Vector2{0, -1170}));
}

TEST(CanvasScalerTest, MatchFactorBlendsWidthAndHeight) {
    World world;
    GameObject* go = GameObject::CreateUI("Layer");
    auto* s = go->AddComponent<CanvasScaler>();
    s->matchWidthOrHeight = 0;
    EXPECT_FLOAT_EQ(s->ScaleFactor(540, 2340), 0.5f);
    s->matchWidthOrHeight = 1;
    EXPECT_FLOAT_EQ(s->ScaleFactor(540, 2340), 1.0f);
}

TEST(TransformTest, CachedWorldPoseFollowsEveryChangeAbove) {
    World world;
    GameObject* a = GameObject::Create("A");
    GameObject* b = GameObject::Create("B");
    GameObject* c = GameObject::Create("C");
    b->transform()->SetParent(a->transform(), false);
    c->transform()->SetParent(b->transform(), false);
    c->transform()->SetLocalPosition({1, 0, 0});
    ExpectNear(c->transform()->position(), {1, 0, 0});
    a->transform()->SetPosition({0, 5, 0});
    // The position was read just above, so a cached value may exist; a change two levels up has to
    // make it stale.
    ExpectNear(c->transform()->position(), {1, 5, 0});
    b->transform()->SetLocalScale({3, 1, 1});
    ExpectNear(c->transform()->position(), {3, 5, 0});
    a->transform()->SetLocalRotation(Quaternion::Euler(0, 0, 90));
    // The offset 1 is stretched to 3 by B, turned from x to y by A, and added to A's height of 5.
    ExpectNear(c->transform()->position(), {0, 8, 0});
    GameObject* d = GameObject::Create("D");
    d->transform()->SetPosition({100, 0, 0});
    c->transform()->SetParent(d->transform(), false);
    ExpectNear(c->transform()->position(), {101, 0, 0});
    c->transform()->SetParent(nullptr, false);
    ExpectNear(c->transform()->position(), {1, 0, 0});
}

TEST(RectTransformTest, ChildrenFollowTheirParentsRectangle) {
    World world;
    GameObject* canvas = GameObject::CreateUI("Canvas");
    auto* crt = static_cast<RectTransform*>(canvas->transform());
    crt->SetSizeDelta({1000, 1000});
    GameObject* corner = GameObject::CreateUI("Corner");
    auto* rt = static_cast<RectTransform*>(corner->transform());
    rt->SetParent(crt, false);
    rt->SetAnchorMin({1, 1});
    rt->SetAnchorMax({1, 1});
    ExpectNear(rt->position(), {500, 500, 0});
    crt->SetSizeDelta({2000, 400});
    // Only the parent was resized: its top right corner is now at half of 2000 and half of 400.
    ExpectNear(rt->position(), {1000, 200, 0});
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    ExpectNear(rt->position(), {-1000, -200, 0});
}
