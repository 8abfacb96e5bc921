#pragma once
// A simple shape drawn in the scene (the board cells): a quad or a box in the object's
// local space, coloured by its material colour unless a property block overrides it.

#include <map>
#include <string>
#include <string_view>

#include "engine/Component.h"
#include "engine/Math.h"

namespace engine {

/// Per-renderer overrides of material properties.
class MaterialPropertyBlock {
public:
    void SetColor(std::string_view name, Color value) { colors_[std::string(name)] = value; }
    /// The colour set under the name, or clear black when none was set.
    Color GetColor(std::string_view name) const;
    bool HasColor(std::string_view name) const { return colors_.find(name) != colors_.end(); }
    void SetFloat(std::string_view name, float value) { floats_[std::string(name)] = value; }
    float GetFloat(std::string_view name) const;
    bool isEmpty() const { return colors_.empty() && floats_.empty(); }
    void Clear() {
        colors_.clear();
        floats_.clear();
    }

private:
    std::map<std::string, Color, std::less<>> colors_;
    std::map<std::string, float, std::less<>> floats_;
};

enum class MeshShape { Quad, Box };

class MeshRenderer : public ComponentOf<MeshRenderer, Component> {
public:
    static constexpr const char* kTypeName = "MeshRenderer";

    MeshShape shape = MeshShape::Quad;
    /// Size of the shape in local units (a quad lies in the x-z plane).
    Vector3 size{1, 1, 1};
    /// The material's colour, used where no property block colour is set.
    Color materialColor = Color::white();
    /// The name of the colour property the renderer draws with.
    std::string colorProperty = "_MainColor";
    bool enabled = true;

    void SetPropertyBlock(const MaterialPropertyBlock& block) { block_ = block; }
    /// Copies the block last set into the given one.
    void GetPropertyBlock(MaterialPropertyBlock& block) const { block = block_; }
    bool HasPropertyBlock() const { return !block_.isEmpty(); }
    /// The colour the front end draws: the block's colour property, else the material's.
    Color DrawColor() const;

    void Load(const nlohmann::json& data) override;

private:
    MaterialPropertyBlock block_;
};

} // namespace engine
