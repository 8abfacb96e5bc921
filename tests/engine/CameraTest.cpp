/*
 * Checks how cameras convert between world points, screen pixels and rays, and which camera counts
 * as the main one. The tests set a screen size, place a camera and compare results with values
 * worked out by hand or with a trip there and back. Screen points have their origin at the bottom
 * left and carry the depth in front of the camera as z.
 */
#include <gtest/gtest.h>

#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/World.h"

using namespace engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Needs a live World, which each test creates first. Angles are in degrees.
Camera* MakeCamera(bool ortho, Vector3 pos, Vector3 euler) {
    auto* go = GameObject::Create("Cam");
    go->transform()->SetPosition(pos);
    go->transform()->SetEulerAngles(euler);
    auto* cam = go->AddComponent<Camera>();
    cam->orthographic = ortho;
    return cam;
}

} // namespace

TEST(CameraTest, PerspectiveCentreAndEdges) {
    World world;
    Screen::SetSize(1080, 2340);
    Camera* cam = MakeCamera(false, {0, 0, 0}, {0, 0, 0});
    cam->fieldOfView = 90; // half height at depth d is d
    ExpectNear(cam->WorldToScreenPoint({0, 0, 10}), {540, 1170, 10});
    // The top edge of the view at depth 10 is y = 10; the right edge x = 10 * aspect.
    ExpectNear(cam->WorldToScreenPoint({0, 10, 10}), {540, 2340, 10});
    // About 0.46, so the right edge at depth 10 lies near x = 4.6.
    float aspect = 1080.0f / 2340.0f;
    ExpectNear(cam->WorldToScreenPoint({10 * aspect, 0, 10}), {1080, 1170, 10});
    // A point behind the camera reports a negative depth.
    EXPECT_LT(cam->WorldToScreenPoint({0, 0, -5}).z, 0);
}

TEST(CameraTest, OrthographicKeepsSizeAtAnyDepth) {
    World world;
    Screen::SetSize(1000, 2000);
    Camera* cam = MakeCamera(true, {0, 0, -10}, {0, 0, 0});
    // Half the view's height in world units: 10 units fill 2000 pixels, so one unit is 200 pixels.
    cam->orthographicSize = 5;
    // 1000 + 5 * 200 = 2000, the top edge. The camera stands at z = -10, so the depth is 10.
    ExpectNear(cam->WorldToScreenPoint({0, 5, 0}), {500, 2000, 10});
    ExpectNear(cam->WorldToScreenPoint({0, 5, 90}), {500, 2000, 100});
    // The corner is 500 / 200 = 2.5 units left of the centre and 1000 / 200 = 5 below it, and
    // depth 10 leads back to z = 0.
    ExpectNear(cam->ScreenToWorldPoint({0, 0, 10}), {-2.5f, -5, 0});
}

TEST(CameraTest, ScreenAndWorldRoundTrip) {
    World world;
    Screen::SetSize(1080, 2340);
    struct Case {
        bool ortho;
        Vector3 pos, euler, point;
    } cases[] = {
        {false, {0, 12, -14}, {40, 0, 0}, {3, 0, 2}},
        {false, {5, 3, 1}, {10, 135, 5}, {-2, 1, -4}},
        {true, {0, 0, -10}, {0, 30, 0}, {1, 2, 3}},
    };
    for (const auto& c : cases) {
        Camera* cam = MakeCamera(c.ortho, c.pos, c.euler);
        Vector3 s = cam->WorldToScreenPoint(c.point);
        // The depth kept in s.z makes the way back possible; a pixel alone would only fix a line.
        ExpectNear(cam->ScreenToWorldPoint(s), c.point);
    }
}

TEST(CameraTest, ScreenPointToRayPassesThroughThePixel) {
    World world;
    Screen::SetSize(1080, 2340);
    for (bool ortho : {false, true}) {
        Camera* cam = MakeCamera(ortho, {0, 10, -10}, {45, 0, 0});
        Vector3 target{2, 0, 1};
        Vector3 s = cam->WorldToScreenPoint(target);
        Ray ray = cam->ScreenPointToRay(s);
        EXPECT_NEAR(ray.direction.magnitude(), 1, 1e-4f);
        // The ray reaches the target: the rest of the way is along its direction.
        Vector3 toTarget = target - ray.origin;
        // The direction has length 1, so the dot product is the distance along the ray to the
        // point nearest the target.
        float along = Vector3::Dot(toTarget, ray.direction);
        ExpectNear(ray.GetPoint(along), target, 1e-2f);
        // The ray starts on the near plane, not at the camera's position, for both projections.
        EXPECT_NEAR(cam->WorldToScreenPoint(ray.origin).z, cam->nearClipPlane, 1e-3f);
    }
}

TEST(CameraTest, MainPrefersTheMarkedActiveCamera) {
    World world;
    EXPECT_EQ(Camera::main(), nullptr);
    Camera* a = MakeCamera(false, {}, {});
    Camera* b = MakeCamera(false, {}, {});
    // With no camera marked, the first one made is used.
    EXPECT_EQ(Camera::main(), a);
    b->isMainCamera = true;
    EXPECT_EQ(Camera::main(), b);
    // An inactive camera is passed over even when marked, so the choice falls back to the other
    // one.
    b->gameObject()->SetActive(false);
    EXPECT_EQ(Camera::main(), a);
}
