/*
 * Places a hole in a mask image around a target element and can shrink it from a larger size over
 * time. A guide call enters through GuideController, which stores the target, puts the shape's
 * material on the mask and only then calls the shape. GuideBase works out corners and centre, and
 * the circle or rectangle derives its size from them. While a shrink runs, the base Update
 * advances a timer that the derived Update turns into sizes. Both materials must be loaded before
 * Awake, or guide calls do nothing.
 */
#include "ui/GuideController.h"

#include <cmath>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/Time.h"

using engine::Vector2;
using engine::Vector3;
using engine::Vector4;

// -- GuideBase ---------------------------------------------------------------------------------

Vector2 GuideBase::WorldToScreenPoints(engine::Canvas* canvas, Vector3 world) const {
    // The same camera serves both conversions, world to screen and screen to canvas, so that they
    // use one projection. Without a canvas the second conversion is skipped and the default point
    // is returned.
    engine::Camera* cam = canvas ? canvas->worldCamera() : nullptr;
    Vector2 screen = engine::RectTransformUtility::WorldToScreenPoint(cam, world);
    Vector2 local;
    if (canvas)
        engine::RectTransformUtility::ScreenPointToLocalPointInRectangle(canvas->rectTransform(), screen, cam,
                                                                         local);
    return local;
}

void GuideBase::Guide(engine::Canvas* canvas, engine::RectTransform* t) {
    auto* image = GetComponent<engine::Image>();
    // The material is fetched again on each call because GuideShape may just have put another one
    // on the image.
    material = image ? image->material() : nullptr;
    target = engine::Handle<engine::RectTransform>(t);
    // With a null target the previous corners and centre stay, although the material and the
    // target handle have already been replaced.
    if (!t) return;
    t->GetWorldCorners(targetCorners);
    for (auto& c : targetCorners) {
        Vector2 p = WorldToScreenPoints(canvas, c);
        c = {p.x, p.y, 0};
    }
    const Vector3* c = targetCorners;
    // Corner 3 differs from corner 0 in x and corner 1 in y. With x from 100 to 180 and y from 50
    // to 110 the centre is (140, 80).
    center = {c[0].x + (c[3].x - c[0].x) / 2, c[0].y + (c[1].y - c[0].y) / 2, 0};
    if (material) material->SetVector("_Center", {center.x, center.y, 0, 0});
}

void GuideBase::Update() {
    // The timer is the elapsed fraction of the shrink, not seconds: with a time of 2, a frame of
    // 0.02 seconds adds 0.01.
    if (!isScaling) return;
    // A zero length ends the shrink in its first frame.
    timer = time > 0 ? timer + engine::Time::deltaTime() / time : 1;
    if (timer >= 1) {
        timer = 0;
        isScaling = false;
    }
}

// -- CircleGuide -------------------------------------------------------------------------------

void CircleGuide::Guide(engine::Canvas* canvas, engine::RectTransform* t) {
    GuideBase::Guide(canvas, t);
    const Vector3* c = targetCorners;
    float hx = (c[3].x - c[0].x) / 2, hy = (c[1].y - c[0].y) / 2;
    // Half the diagonal, so the circle passes through the corners of the target. Half extents of
    // 40 and 30 give r = 50, and a radius margin of 20 makes the still hole 70.
    r = std::sqrt(hx * hx + hy * hy);
    if (material) material->SetFloat("_Slider", r + radius);
}

void CircleGuide::Guide(engine::Canvas* canvas, engine::RectTransform* t, float scale, float seconds) {
    Guide(canvas, t);
    // The start size is a multiple of r, so the still call must run first to compute it. This
    // overwrites the margin-enlarged value: r = 50 and scale 3 start the hole at 150.
    scaleR = r * scale;
    if (material) material->SetFloat("_Slider", scaleR);
    time = seconds;
    isScaling = true;
    timer = 0;
}

void CircleGuide::Update() {
    // The base step goes first so that the size below uses this frame's timer. From 150 towards
    // 50, a timer of 0.5 gives 100.
    GuideBase::Update();
    if (isScaling && material)
        material->SetFloat("_Slider", scaleR + (r - scaleR) * engine::Mathf::Clamp01(timer));
}

void CircleGuide::Load(const nlohmann::json& d) {
    radius = d.value("radius", radius);
}

// -- RectGuide ---------------------------------------------------------------------------------

void RectGuide::Guide(engine::Canvas* canvas, engine::RectTransform* t) {
    GuideBase::Guide(canvas, t);
    const Vector3* c = targetCorners;
    // Both are half extents, measured from the centre: a target 80 wide and 60 high gives 40 and
    // 30.
    width = (c[3].x - c[0].x) / 2;
    height = (c[1].y - c[0].y) / 2;
    if (material) {
        material->SetFloat("_SliderX", width + widths);
        material->SetFloat("_SliderY", height + heights);
    }
}

void RectGuide::Guide(engine::Canvas* canvas, engine::RectTransform* t, float scale, float seconds) {
    Guide(canvas, t);
    // Each axis scales from its own half extent, which keeps the proportions of the target; the
    // margins play no part here.
    scalewidth = width * scale;
    scaleheight = height * scale;
    if (material) {
        material->SetFloat("_SliderX", scalewidth);
        material->SetFloat("_SliderY", scaleheight);
    }
    time = seconds;
    isScaling = true;
    timer = 0;
}

void RectGuide::Update() {
    GuideBase::Update();
    if (!isScaling || !material) return;
    // One fraction drives both axes, so they shrink in step.
    float k = engine::Mathf::Clamp01(timer);
    material->SetFloat("_SliderX", scalewidth + (width - scalewidth) * k);
    material->SetFloat("_SliderY", scaleheight + (height - scaleheight) * k);
}

void RectGuide::Load(const nlohmann::json& d) {
    widths = d.value("widths", widths);
    heights = d.value("heights", heights);
}

// -- GuideController ---------------------------------------------------------------------------

void GuideController::Awake() {
    // Cleared first so that a throw below leaves the controller unusable and GuideShape returns
    // early. The two shapes may be absent without failing the set-up.
    usable_ = false;
    mask = engine::Handle<engine::Image>(GetComponent<engine::Image>());
    if (!mask) throw std::runtime_error("mask初始化失败");
    if (!rectMat || !circleMat) throw std::runtime_error("材质未赋值");
    rectGuide = engine::Handle<RectGuide>(GetComponent<RectGuide>());
    circleGuide = engine::Handle<CircleGuide>(GetComponent<CircleGuide>());
    usable_ = true;
}

void GuideController::Guide(engine::Canvas* canvas, engine::RectTransform* t, GuideType guideType) {
    GuideShape(t, guideType, [&](GuideBase& shape) { shape.Guide(canvas, t); });
}

void GuideController::Guide(engine::Canvas* canvas, engine::RectTransform* t, GuideType guideType,
                            float scale, float seconds) {
    GuideShape(t, guideType, [&](GuideBase& shape) { shape.Guide(canvas, t, scale, seconds); });
}

void GuideController::GuideShape(engine::RectTransform* t, GuideType guideType,
                                 const std::function<void(GuideBase&)>& guide) {
    if (!usable_) return;
    // Stored before the type is looked at, because the tap filter reads this handle whichever
    // shape is drawn.
    target = engine::Handle<engine::RectTransform>(t);
    GuideBase* shape = nullptr;
    std::shared_ptr<engine::Material> hole;
    if (guideType == GuideType::Circle) {
        shape = circleGuide.Get();
        hole = circleMat;
    } else if (guideType == GuideType::Rect) {
        shape = rectGuide.Get();
        hole = rectMat;
    } else {
        return; // another type only moves the tap filter
    }
    // The material must be on the mask before the shape runs, since the shape takes its material
    // from the image and writes the hole parameters into it.
    if (engine::Image* image = mask.Get()) image->SetMaterial(std::move(hole));
    if (shape) guide(*shape);
}

bool GuideController::IsRaycastLocationValid(Vector2 screenPoint, engine::Camera* eventCamera) const {
    engine::RectTransform* t = target.Get();
    if (!t) return true;
    return !engine::RectTransformUtility::RectangleContainsScreenPoint(t, screenPoint, eventCamera);
}

void GuideController::Load(const nlohmann::json& d) {
    auto load = [&](const char* key, std::shared_ptr<engine::Material>& slot) {
        auto it = d.find(key);
        if (it == d.end() || !it->is_string()) return;
        // A failed load leaves the slot null, and Awake throws if either slot is still null by
        // then.
        slot = engine::Material::Load(it->get<std::string>());
        if (!slot) engine::Debug::LogError("the material is missing: " + it->get<std::string>());
    };
    load("rectMat", rectMat);
    load("circleMat", circleMat);
}
