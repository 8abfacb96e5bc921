#include "engine/Camera.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

namespace engine {

void Camera::Load(const nlohmann::json& d) {
    orthographic = d.value("orthographic", orthographic);
    orthographicSize = d.value("orthographicSize", orthographicSize);
    fieldOfView = d.value("fieldOfView", fieldOfView);
    nearClipPlane = d.value("near", nearClipPlane);
    farClipPlane = d.value("far", farClipPlane);
    depth = d.value("depth", depth);
    cullingMask = d.value("cullingMask", cullingMask);
    if (auto it = d.find("background"); it != d.end() && it->is_array() && it->size() >= 3)
        backgroundColor = {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>(),
                           it->size() > 3 ? (*it)[3].get<float>() : 1.0f};
}

void Canvas::Load(const nlohmann::json& d) { sortingOrder = d.value("sortingOrder", sortingOrder); }

float CanvasScaler::ScaleFactor(int w, int h) const {
    if (referenceResolution.x <= 0 || referenceResolution.y <= 0 || w <= 0 || h <= 0) return 1;
    // Blend the two axes logarithmically, as width-or-height matching does.
    float lw = std::log2(static_cast<float>(w) / referenceResolution.x);
    float lh = std::log2(static_cast<float>(h) / referenceResolution.y);
    float m = Mathf::Clamp01(matchWidthOrHeight);
    return std::pow(2.0f, lw + (lh - lw) * m);
}

void CanvasScaler::Apply() {
    auto* rt = dynamic_cast<RectTransform*>(transform());
    if (!rt) return;
    float f = ScaleFactor(Screen::width(), Screen::height());
    rt->SetAnchorMin({0, 0});
    rt->SetAnchorMax({0, 0});
    rt->SetPivot({0.5f, 0.5f});
    rt->SetSizeDelta({Screen::width() / f, Screen::height() / f});
}

void CanvasScaler::Load(const nlohmann::json& d) {
    if (auto it = d.find("referenceResolution"); it != d.end() && it->is_array() && it->size() == 2)
        referenceResolution = {(*it)[0].get<float>(), (*it)[1].get<float>()};
    matchWidthOrHeight = d.value("matchWidthOrHeight", matchWidthOrHeight);
}

} // namespace engine
