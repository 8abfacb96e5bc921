/*
 * Casts spheres and rays at box colliders and compares the hits with distances worked out by hand.
 * Most casts start at the origin and run along +z, so the expected distance is the z of the box's
 * near face minus the sphere's radius. The queries are static calls that see the colliders of the
 * current world, so each test builds a World first. The last two tests are about when a moved
 * transform becomes visible to a query.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/Resources.h"
#include "engine/World.h"

#include <nlohmann/json.hpp>

using namespace engine;

namespace {

// The default box is a unit cube, so its near face lies 0.5 before pos. The default layer has to
// match kLayer8, which most queries filter by.
BoxCollider* MakeBox(Vector3 pos, Vector3 size = {1, 1, 1}, int layer = 8) {
    auto* go = GameObject::Create("Box");
    go->SetLayer(layer);
    go->transform()->SetPosition(pos);
    auto* box = go->AddComponent<BoxCollider>();
    box->size = size;
    return box;
}

// A mask with bit 8 set, to be passed to queries; MakeBox takes the plain index 8 instead.
constexpr int kLayer8 = 1 << 8;

} // namespace

TEST(PhysicsTest, SphereCastDistanceIsExactOnFacesEdgesAndMisses) {
    World world;
    MakeBox({0, 0, 5});
    struct Case {
        Vector3 origin;
        bool hit;
        float distance;
    } cases[] = {
        {{0, 0, 0}, true, 3.5f},    // face: 5 - 0.5 - 1
        {{1.3f, 0, 0}, true, 3.9f}, // past the face, round the box's edge: 4.5 - sqrt(1 - 0.8^2)
        {{1.2f, 1.2f, 0}, true, 4.5f - std::sqrt(1 - 2 * 0.7f * 0.7f)}, // round the corner
        {{1.6f, 0, 0}, false, 0},                                       // passes beside it
        {{1.3f, 1.4f, 0}, false, 0}, // inside the expanded box, outside the rounded one
    };
    for (const auto& c : cases) {
        auto hits = Physics::SphereCastAll(c.origin, 1, {0, 0, 1}, 10, kLayer8);
        // Stops the test on a wrong count, so hits[0] below is read only when it exists.
        ASSERT_EQ(hits.size(), c.hit ? 1u : 0u) << c.origin.x << "," << c.origin.y;
        if (c.hit) EXPECT_NEAR(hits[0].distance, c.distance, 1e-3f);
    }
}

TEST(PhysicsTest, SphereCastReportsTheContactPointAndNormal) {
    World world;
    BoxCollider* box = MakeBox({0, 0, 5});
    auto hits = Physics::SphereCastAll({0, 0, 0}, 1, {0, 0, 1}, 10, kLayer8);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, box);
    EXPECT_EQ(hits[0].transform, box->transform());
    // The point lies on the box's face at 5 - 0.5, not at the sphere's centre; the normal points
    // back against the cast.
    EXPECT_NEAR(hits[0].point.z, 4.5f, 1e-4f);
    EXPECT_NEAR(hits[0].normal.z, -1, 1e-4f);
}

// One box passes; the others fail for one reason each: layer, distance, disabled collider,
// inactive object.
TEST(PhysicsTest, SphereCastFiltersAndLimits) {
    World world;
    BoxCollider* near = MakeBox({0, 0, 2});
    BoxCollider* other = MakeBox({0, 0, 3}, {1, 1, 1}, 9);
    BoxCollider* far = MakeBox({0, 0, 20});
    BoxCollider* off = MakeBox({0, 0, 4});
    off->SetEnabled(false);
    BoxCollider* hidden = MakeBox({0, 0, 5});
    hidden->gameObject()->SetActive(false);

    auto hits = Physics::SphereCastAll({0, 0, 0}, 1, {0, 0, 1}, 10, kLayer8);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, near);

    // A longer cast and a second layer bit let in far, first touched at 20 - 0.5 - 1 = 18.5, and
    // other. The disabled and the inactive box stay out.
    hits = Physics::SphereCastAll({0, 0, 0}, 1, {0, 0, 1}, 30, kLayer8 | (1 << 9));
    ASSERT_EQ(hits.size(), 3u); // creation order
    EXPECT_EQ(hits[1].collider, other);
    EXPECT_EQ(hits[2].collider, far);

    // Cut off by the length: the near face of the box at 2 is reached at 0.5.
    EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 1, {0, 0, 1}, 0.49f, kLayer8).empty());
    EXPECT_EQ(Physics::SphereCastAll({0, 0, 0}, 1, {0, 0, 1}, 0.51f, kLayer8).size(), 1u);
}

// The near face at 0.5 is already inside the sphere of radius 1. Distance and point are then zero
// and the normal is the reversed cast direction, so the point must not be taken for a real
// contact.
TEST(PhysicsTest, StartingOverlapHasZeroDistanceAndZeroPoint) {
    World world;
    MakeBox({0, 0, 1});
    auto hits = Physics::SphereCastAll({0, 0, 0}, 1, {0, 0, 1}, 2, kLayer8);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].distance, 0);
    EXPECT_EQ(hits[0].point, Vector3::zero());
    EXPECT_NEAR(hits[0].normal.z, -1, 1e-5f);
}

TEST(PhysicsTest, BoxTurnsAndScalesWithItsObject) {
    World world;
    BoxCollider* box = MakeBox({0, 0, 10}, {1, 1, 4});
    box->center = {0, 0, 0};
    // Lying along z the box's near face is at 8; turned 90 degrees it is at 9.5.
    auto hits = Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8);
    ASSERT_EQ(hits.size(), 1u);
    // 10 - 2 - 0.5, as half of the length 4 lies before the centre.
    EXPECT_NEAR(hits[0].distance, 7.5f, 1e-3f);
    // The turn brings the box's width of 1 onto the cast axis: 10 - 0.5 - 0.5 = 9.
    box->transform()->SetEulerAngles({0, 90, 0});
    hits = Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8);
    EXPECT_NEAR(hits[0].distance, 9.0f, 1e-3f);
    box->transform()->SetLocalScale({2, 2, 2});
    hits = Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8);
    // Doubled, the half width is 1: 10 - 1 - 0.5.
    EXPECT_NEAR(hits[0].distance, 8.5f, 1e-3f);
    // The centre offset moves with the object's rotation and scale too.
    box->center = {0.5f, 0, 0}; // local x is world -z after the turn, doubled by the scale
    hits = Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8);
    // The offset of 0.5 becomes 1 towards the origin, so 8.5 drops to 7.5.
    EXPECT_NEAR(hits[0].distance, 7.5f, 1e-3f);
}

TEST(PhysicsTest, RaycastFindsTheNearestEnteredBox) {
    World world;
    MakeBox({0, 0, 8});
    BoxCollider* front = MakeBox({0, 0, 4});
    MakeBox({0, 0, 0}); // contains the origin: not reported
    RaycastHit hit;
    // The direction has length 2, yet the distance below is 3.5 in world units, so the ray's
    // length doesn't scale the result.
    ASSERT_TRUE(Physics::Raycast({{0, 0, 0}, {0, 0, 2}}, 100, Physics::AllLayers, hit));
    EXPECT_EQ(hit.collider, front);
    EXPECT_NEAR(hit.distance, 3.5f, 1e-4f);
    EXPECT_NEAR(hit.normal.z, -1, 1e-4f);
    // The nearest face is at 3.5, beyond the limit of 3.
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, 3, Physics::AllLayers, hit));
    EXPECT_FALSE(Physics::Raycast({{0, 0, 0}, {0, 0, 1}}, 100, 1 << 3, hit));
    // The boxes at 4 and 8 count; the one around the origin doesn't.
    EXPECT_EQ(Physics::RaycastAll({{0, 0, 0}, {0, 0, 1}}, 100, Physics::AllLayers).size(), 2u);
}

TEST(PhysicsTest, TemplatesAreNotHitButTheirClonesAreUntilDestroyed) {
    World world;
    nlohmann::json prefab = {{"name", "Unit"},
                             {"layer", 8},
                             {"position", {0, 0, 5}},
                             {"components", {{{"type", "BoxCollider"}, {"size", {2, 2, 2}}}}}};
    // The template carries the same layer and position as its clone, so only its being a template
    // keeps it out of the cast.
    GameObject* tmpl = Resources::Build(prefab, nullptr, true, "test");
    ASSERT_NE(tmpl->GetComponent<BoxCollider>(), nullptr);
    EXPECT_EQ(tmpl->GetComponent<BoxCollider>()->size, (Vector3{2, 2, 2}));
    EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 1, {0, 0, 1}, 10, kLayer8).empty());

    GameObject* clone = Object::Instantiate(tmpl);
    auto hits = Physics::SphereCastAll({0, 0, 0}, 1, {0, 0, 1}, 10, kLayer8);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].transform->gameObject(), clone);
    // A size of 2 puts the near face at 4, and the radius takes off 1.
    EXPECT_NEAR(hits[0].distance, 3, 1e-4f);

    Object::DestroyImmediate(clone);
    EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 1, {0, 0, 1}, 10, kLayer8).empty());
}

TEST(PhysicsTest, QueriesSeeMovesOfTheObjectItsParentAndItsBox) {
    World world;
    auto* parent = GameObject::Create("Container");
    BoxCollider* a = MakeBox({0, 0, 5});
    BoxCollider* b = MakeBox({3, 0, 5});
    a->transform()->SetParent(parent->transform());
    b->transform()->SetParent(parent->transform());
    // Returns -1 unless exactly one box is hit, so a second box in the way fails the comparison
    // too. With radius 0.5 a box at z gives z - 1.
    auto distance = [] {
        auto hits = Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8);
        return hits.size() == 1 ? hits[0].distance : -1.0f;
    };
    EXPECT_NEAR(distance(), 4, 1e-4f);
    a->transform()->SetPosition({0, 0, 7}); // the object
    EXPECT_NEAR(distance(), 6, 1e-4f);
    // The child moves along from 7 to 9, giving 8.
    parent->transform()->SetPosition({0, 0, 2}); // its parent
    EXPECT_NEAR(distance(), 8, 1e-4f);
    // Shifts a to x = -3, out of the path, and b from x = 3 to 0.
    parent->transform()->SetPosition({-3, 0, 0}); // brings b in line instead
    auto hits = Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].collider, b);
    b->center = {0, 0, -2}; // its box
    // The box now sits at 5 - 2 = 3, and 3 - 1 = 2, although no transform has moved.
    EXPECT_NEAR(Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8)[0].distance, 2, 1e-4f);
    b->SetEnabled(false);
    EXPECT_TRUE(Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8).empty());
    b->SetEnabled(true);
    EXPECT_EQ(Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8).size(), 1u);
}

// With syncing off, a moved transform stays unseen until SyncTransforms is called or the next
// frame's first query runs.
TEST(PhysicsTest, WithoutAutoSyncQueriesSeeThePosesOfTheFrameStart) {
    World world;
    EXPECT_TRUE(Physics::autoSyncTransforms());
    Physics::SetAutoSyncTransforms(false);
    BoxCollider* box = MakeBox({0, 0, 5});
    auto distance = [] {
        auto hits = Physics::SphereCastAll({0, 0, 0}, 0.5f, {0, 0, 1}, 20, kLayer8);
        return hits.size() == 1 ? hits[0].distance : -1.0f;
    };
    EXPECT_NEAR(distance(), 4, 1e-4f); // a new collider is synced at the next query
    box->transform()->SetPosition({0, 0, 9});
    EXPECT_NEAR(distance(), 4, 1e-4f); // same frame: the old pose
    // Makes the move to 9 visible within the same frame: 9 - 1 = 8.
    Physics::SyncTransforms();
    EXPECT_NEAR(distance(), 8, 1e-4f);
    box->transform()->SetPosition({0, 0, 7});
    world.Step(); // the next frame's first query syncs
    EXPECT_NEAR(distance(), 6, 1e-4f);
    box->SetEnabled(false); // enabling and disabling act at once
    // Here -1 means no hit, without a sync or a step after disabling.
    EXPECT_EQ(distance(), -1);
    // The setting was left off above, so reading true afterwards comes from building this world,
    // while the first one still exists.
    World next;
    EXPECT_TRUE(Physics::autoSyncTransforms()); // a new world starts exact
}
