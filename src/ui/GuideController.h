#pragma once
// The tutorial highlight mask: a full-screen image that darkens everything except a
// hole around one target element and lets taps through only inside the target.
// GuideController is the entry point and the image's tap filter; CircleGuide and
// RectGuide drive the hole through the image material's parameters "_Center",
// "_Slider", "_SliderX" and "_SliderY", in canvas-local units.
//
// Prefab entries (on the mask object, beside its Image):
//   { "type": "GuideController", "rectMat": "Materials/GuideRect", "circleMat": "Materials/GuideCircle" }
//   { "type": "CircleGuide", "radius": 20 }
//   { "type": "RectGuide", "widths": 20, "heights": 20 }

#include <functional>
#include <memory>

#include "engine/Canvas.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/Material.h"
#include "engine/RectTransform.h"

enum class GuideType { Rect = 0, Circle = 1 };

/// Base of the two hole shapes.
class GuideBase : public engine::Behaviour {
public:
    GuideBase() = default;
    GuideBase(const GuideBase&) = default;

    /// Centres the hole on the target (steps 1 to 4 of every guide call).
    virtual void Guide(engine::Canvas* canvas, engine::RectTransform* target);
    /// The shrinking form; nothing in the base.
    virtual void Guide(engine::Canvas* canvas, engine::RectTransform* target, float scale, float time) {}
    /// The world point as a point of the canvas rectangle, seen through its camera.
    engine::Vector2 WorldToScreenPoints(engine::Canvas* canvas, engine::Vector3 world) const;

    std::shared_ptr<engine::Material> material;
    engine::Vector3 center{};
    engine::Handle<engine::RectTransform> target;
    engine::Vector3 targetCorners[4]{};
    float timer = 0;
    float time = 0;
    bool isScaling = false;

protected:
    /// The per-frame step: advances the shrink and ends it when the timer reaches 1.
    void Update() override;
};

class CircleGuide : public engine::ComponentOf<CircleGuide, GuideBase> {
public:
    static constexpr const char* kTypeName = "CircleGuide";
    using GuideBase::Guide;
    void Guide(engine::Canvas* canvas, engine::RectTransform* target) override;
    void Guide(engine::Canvas* canvas, engine::RectTransform* target, float scale, float time) override;

    float r = 0;
    float scaleR = 0;
    /// Designer margin added to the radius of a still hole.
    float radius = 0;

    void Load(const nlohmann::json& data) override;

protected:
    void Update() override;
};

class RectGuide : public engine::ComponentOf<RectGuide, GuideBase> {
public:
    static constexpr const char* kTypeName = "RectGuide";
    using GuideBase::Guide;
    void Guide(engine::Canvas* canvas, engine::RectTransform* target) override;
    void Guide(engine::Canvas* canvas, engine::RectTransform* target, float scale, float time) override;

    float width = 0, height = 0;
    float scalewidth = 0, scaleheight = 0;
    /// Designer margins added to the half extents of a still hole.
    float widths = 0, heights = 0;

    void Load(const nlohmann::json& data) override;

protected:
    void Update() override;
};

class GuideController : public engine::ComponentOf<GuideController, engine::Behaviour>,
                        public engine::ICanvasRaycastFilter {
public:
    static constexpr const char* kTypeName = "GuideController";

    void Guide(engine::Canvas* canvas, engine::RectTransform* target, GuideType guideType);
    void Guide(engine::Canvas* canvas, engine::RectTransform* target, GuideType guideType, float scale,
               float time);

    /// The mask is hit (the tap blocked) everywhere without a target, and outside the
    /// target's rectangle with one.
    bool IsRaycastLocationValid(engine::Vector2 screenPoint, engine::Camera* eventCamera) const override;

    engine::Handle<CircleGuide> circleGuide;
    engine::Handle<RectGuide> rectGuide;
    std::shared_ptr<engine::Material> rectMat;
    std::shared_ptr<engine::Material> circleMat;
    engine::Handle<engine::Image> mask;
    engine::Handle<engine::RectTransform> target;

    /// False when the set-up failed (no image or no materials).
    bool usable() const { return usable_; }

    void Load(const nlohmann::json& data) override;

protected:
    void Awake() override;

private:
    /// Stores the target and, for a known type, puts the shape's material on the mask
    /// and lets the shape place the hole.
    void GuideShape(engine::RectTransform* element, GuideType guideType,
                    const std::function<void(GuideBase&)>& guide);
    bool usable_ = false;
};
