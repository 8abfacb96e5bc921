/*
 * Looks up property overrides and loads a renderer's settings from JSON; a colour in the property
 * block wins over the material colour when drawing.
 */
#include "engine/MeshRenderer.h"

#include <nlohmann/json.hpp>

namespace engine {

Color MaterialPropertyBlock::GetColor(std::string_view name) const {
    auto it = colors_.find(name);
    return it == colors_.end() ? Color::clear() : it->second;
}

float MaterialPropertyBlock::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

Color MeshRenderer::DrawColor() const {
    return block_.HasColor(colorProperty) ? block_.GetColor(colorProperty) : materialColor;
}

// An absent key keeps the field's present value, and any shape string but Box gives Quad. A size
// that is not exactly three entries is ignored; a colour [1, 0, 0] gets alpha 1.
void MeshRenderer::Load(const nlohmann::json& d) {
    std::string s = d.value("shape", std::string(shape == MeshShape::Box ? "Box" : "Quad"));
    shape = s == "Box" ? MeshShape::Box : MeshShape::Quad;
    if (auto v = d.value("size", nlohmann::json()); v.is_array() && v.size() == 3)
        size = {v[0].get<float>(), v[1].get<float>(), v[2].get<float>()};
    if (auto c = d.value("color", nlohmann::json()); c.is_array() && c.size() >= 3)
        materialColor = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                         c.size() > 3 ? c[3].get<float>() : 1.0f};
    colorProperty = d.value("colorProperty", colorProperty);
    enabled = d.value("enabled", enabled);
}

} // namespace engine
