#pragma once
// A UI canvas root and its scaler (reference resolution, width-or-height match).
//
// A root canvas in a screen-space mode covers the whole screen: its rectangle is the
// screen in canvas units (screen pixels divided by the scale factor), pivot in the
// middle. An overlay canvas lies in world space at screen pixels; a camera canvas lies
// in front of its camera at the plane distance, scaled so that the camera shows
// exactly its rectangle. Either way a screen pixel and a canvas point convert through
// ScreenToWorld / WorldToScreen without the camera's projection.

#include <string>
#include <vector>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

class Camera;
class RectTransform;

enum class RenderMode { ScreenSpaceOverlay = 0, ScreenSpaceCamera = 1, WorldSpace = 2 };

class Canvas : public ComponentOf<Canvas, Behaviour> {
public:
    static constexpr const char* kTypeName = "Canvas";
    /// Draw order between canvases: higher draws on top.
    int sortingOrder = 0;
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    /// Distance from the camera of a camera canvas, in world units.
    float planeDistance = 100;
    /// A nested canvas with its own sorting order (otherwise it sorts with its root).
    bool overrideSorting = false;

    // -- queries -------------------------------------------------------------------------
    /// The camera of a camera canvas (scene path "worldCamera" in files), else null.
    Camera* worldCamera() const;
    void SetWorldCamera(Camera* camera);
    /// The camera that pointer events and point conversions use; null for overlay.
    Camera* eventCamera() const;
    bool isRootCanvas() const;
    Canvas* rootCanvas() const;
    /// The sorting order that decides draw and hit order (the root's unless overridden).
    int effectiveSortingOrder() const;
    /// Canvas units to screen pixels (the scaler's factor; 1 without a scaler).
    float scaleFactor() const;
    RectTransform* rectTransform() const;

    // -- screen space ----------------------------------------------------------------------
    /// Sizes and places a root screen-space canvas over the current screen.
    void UpdateLayout();
    /// The point of the canvas plane under a screen pixel (world space).
    Vector3 ScreenToWorld(Vector2 screen) const;
    /// The screen pixel of a world point, projected along the canvas normal.
    Vector2 WorldToScreen(Vector3 world) const;

    /// Every active and enabled canvas of the scene, in no particular order.
    static std::vector<Canvas*> ActiveCanvases();

    void Load(const nlohmann::json& data) override;
    void RemapReferences(const CloneMap& map) override;

protected:
    void Awake() override { UpdateLayout(); }
    void OnEnable() override { UpdateLayout(); }
    void LateUpdate() override { UpdateLayout(); }

private:
    Handle<Camera> worldCamera_;
    std::string worldCameraPath_; // resolved on first use, so scene order does not matter
};

class CanvasScaler : public ComponentOf<CanvasScaler, Behaviour> {
public:
    static constexpr const char* kTypeName = "CanvasScaler";

    Vector2 referenceResolution{1080, 2340};
    /// 0 scales with the screen width, 1 with the height.
    float matchWidthOrHeight = 0;

    /// The factor from canvas units to screen pixels for a screen size.
    float ScaleFactor(int screenWidth, int screenHeight) const;
    /// Sizes the canvas rectangle to the screen in canvas units.
    void Apply();

    void Load(const nlohmann::json& data) override;

protected:
    void Awake() override { Apply(); }
};

} // namespace engine
