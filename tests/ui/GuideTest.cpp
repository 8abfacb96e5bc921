// The tutorial highlight mask: hole parameters, the shrink and the tap filter.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "engine/Camera.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Resources.h"
#include "ui/GuideController.h"

namespace {

// Puts a 100 by 100 target on the lowest layer and the mask on a higher one, so the mask is hit
// first unless it lets the tap through.
class GuideTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Resource("Materials/GuideRect.asset.json", R"({"shader": "UI/HoleRect"})");
        Resource("Materials/GuideCircle.asset.json", R"({"shader": "UI/HoleCircle"})");
        // The margins the tests expect come from here: 10 for the circle, 5 and 8 for the
        // rectangle.
        Resource("Panel/Mask.prefab.json", R"({"name": "Mask", "rect": true,
            "rectTransform": {"anchorMin": [0, 0], "anchorMax": [1, 1], "sizeDelta": [0, 0]},
            "components": [{"type": "Image", "color": [0, 0, 0, 0.7]},
                           {"type": "GuideController", "rectMat": "Materials/GuideRect", "circleMat": "Materials/GuideCircle"},
                           {"type": "CircleGuide", "radius": 10},
                           {"type": "RectGuide", "widths": 5, "heights": 8}]})");
        canvas = layers[2]->GetComponent<engine::Canvas>();
        engine::GameObject* button = engine::GameObject::CreateUI("Target");
        button->transform()->SetParent(layers[0]->transform(), false);
        target = static_cast<engine::RectTransform*>(button->transform());
        // The canvas centre is at (540, 1170) on screen, and adding (100, 200) gives the point the
        // taps use.
        target->SetAnchoredPosition({100, 200}); // screen centre (640, 1370)
        target->SetSizeDelta({100, 100});
        // Gives the target something a raycast can hit; without it Top could not return its name.
        button->AddComponent<engine::Image>();
        mask = engine::Object::Instantiate(engine::Resources::Load("Panel/Mask"), layers[2]->transform());
        mask->SetName("Mask");
        guide = mask->GetComponent<GuideController>();
    }
    // Fetched anew on each call, because Guide changes the image's material with the hole type.
    engine::Material& Mat() { return *mask->GetComponent<engine::Image>()->material(); }
    // Name of the frontmost object under a screen point, or "none" when nothing is hit.
    std::string Top(engine::Vector2 p) {
        auto hits = engine::EventSystem::Current().RaycastAll(p);
        return hits.empty() ? "none" : hits.front().gameObject->name();
    }

    engine::Canvas* canvas = nullptr;
    engine::RectTransform* target = nullptr;
    engine::GameObject* mask = nullptr;
    GuideController* guide = nullptr;
};

} // namespace

TEST_F(GuideTest, StillHolesSitOnTheTargetWithTheMargins) {
    ASSERT_TRUE(guide->usable());
    guide->Guide(canvas, target, GuideType::Circle);
    EXPECT_EQ(Mat().shader, "UI/HoleCircle");
    EXPECT_EQ(Mat().GetVector("_Center"), engine::Vector4(100, 200, 0, 0));
    // The radius is half the target's diagonal, sqrt(50^2 + 50^2) = 70.7107, plus the margin of
    // 10.
    EXPECT_NEAR(Mat().GetFloat("_Slider"), 70.7107f + 10, 1e-3f);
    guide->Guide(canvas, target, GuideType::Rect);
    EXPECT_EQ(Mat().shader, "UI/HoleRect");
    EXPECT_FLOAT_EQ(Mat().GetFloat("_SliderX"), 50 + 5);
    EXPECT_FLOAT_EQ(Mat().GetFloat("_SliderY"), 50 + 8);
}

TEST_F(GuideTest, ShrinkStartsAtTheScaleAndEndsOnTheBareTarget) {
    guide->Guide(canvas, target, GuideType::Circle, 10, 1);
    auto* circle = mask->GetComponent<CircleGuide>();
    // Ten times the bare radius: 70.7107 * 10 = 707.107. The margin of 10 is left out when the
    // hole shrinks.
    EXPECT_NEAR(Mat().GetFloat("_Slider"), 707.107f, 1e-2f);
    world->StepSeconds(0.5f);
    float mid = Mat().GetFloat("_Slider");
    EXPECT_LT(mid, 707.1f);
    EXPECT_GT(mid, 70.8f);
    // Together with the first half second this makes 1.1 s, safely beyond the length of 1 s.
    world->StepSeconds(0.6f);
    EXPECT_FALSE(circle->isScaling);
    // The last frame stops without writing: the value stays just above the target size.
    EXPECT_NEAR(Mat().GetFloat("_Slider"), 70.71f, 15);
    EXPECT_GE(Mat().GetFloat("_Slider"), 70.71f);

    guide->Guide(canvas, target, GuideType::Rect, 2, 0); // a zero length ends at once
    world->Step();
    EXPECT_FALSE(mask->GetComponent<RectGuide>()->isScaling);
    // Half the width times the scale, 50 * 2 = 100. The ending frame writes nothing, so the start
    // value remains.
    EXPECT_FLOAT_EQ(Mat().GetFloat("_SliderX"), 100);
}

TEST_F(GuideTest, TheMaskLetsTapsThroughOnlyInsideTheTarget) {
    EXPECT_EQ(Top({640, 1370}), "Mask"); // no target: everything blocked
    EXPECT_EQ(Top({10, 10}), "Mask");
    guide->Guide(canvas, target, GuideType::Circle);
    EXPECT_EQ(Top({640, 1370}), "Target");
    // The target covers x from 590 to 690, so 500 lies outside it and outside the circle as well.
    EXPECT_EQ(Top({500, 1370}), "Mask");
    // Another type stores the target but leaves the hole alone.
    float slider = Mat().GetFloat("_Slider");
    auto* other = static_cast<engine::RectTransform*>(engine::GameObject::CreateUI("Other")->transform());
    other->SetParent(layers[0]->transform(), false);
    other->SetSizeDelta({10, 10});
    guide->Guide(canvas, other, static_cast<GuideType>(7));
    EXPECT_EQ(guide->target.Get(), other);
    EXPECT_EQ(Mat().GetFloat("_Slider"), slider);
    // The filter follows the stored target and not the hole still drawn, so the old spot is
    // blocked again.
    EXPECT_EQ(Top({640, 1370}), "Mask");
}

TEST_F(GuideTest, SetUpFailsWithoutImageOrMaterials) {
    engine::LogCapture log;
    engine::GameObject* bare = engine::GameObject::CreateUI("Bare");
    // Setup has run by the time AddComponent returns, so usable can be asked without stepping a
    // frame.
    auto* g = bare->AddComponent<GuideController>();
    EXPECT_FALSE(g->usable());
    engine::GameObject* noMat = engine::GameObject::CreateUI("NoMat");
    noMat->AddComponent<engine::Image>();
    auto* g2 = noMat->AddComponent<GuideController>();
    EXPECT_FALSE(g2->usable());
    g2->Guide(canvas, target, GuideType::Circle); // does nothing
    EXPECT_FALSE(g2->target);
    // One line per failed setup, in order: no image, then no materials. The Guide call on the
    // unusable controller logs nothing.
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "mask初始化失败");
    EXPECT_EQ(log.Lines()[1].text, "材质未赋值");
}

TEST_F(GuideTest, OnCameraCanvasesTheHoleAndTheFilterSeeThroughTheCamera) {
    engine::GameObject* camGo = engine::GameObject::Create("UICamera");
    // Placed off the origin, so a calculation that ignores the camera would not give the expected
    // centre.
    camGo->transform()->SetPosition({3, 4, -10});
    auto* cam = camGo->AddComponent<engine::Camera>();
    cam->orthographic = true;
    cam->orthographicSize = 5;
    for (engine::GameObject* layer : layers) {
        auto* c = layer->GetComponent<engine::Canvas>();
        c->renderMode = engine::RenderMode::ScreenSpaceCamera;
        c->planeDistance = 10;
        c->SetWorldCamera(cam);
        // No frame is stepped in this test, so the layout is updated by hand once the mode,
        // distance and camera are set.
        c->UpdateLayout();
    }
    guide->Guide(canvas, target, GuideType::Rect);
    // The same numbers as on the plain canvas, with a wider tolerance for the rounding on the way
    // through the camera.
    EXPECT_NEAR(Mat().GetVector("_Center").x, 100, 1e-2f);
    EXPECT_NEAR(Mat().GetVector("_Center").y, 200, 1e-2f);
    EXPECT_NEAR(Mat().GetFloat("_SliderX"), 50 + 5, 1e-2f);
    EXPECT_EQ(Top({640, 1370}), "Target");
    EXPECT_EQ(Top({500, 1370}), "Mask");
}
