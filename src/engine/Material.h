#pragma once
// A material: a shader name and named float and vector parameters that the renderer
// passes to the shader. UI images share materials, so a parameter set through one
// image's material is seen by every image drawing with it.
//
// Material file ("<path>.asset.json" under the resources root):
//   { "shader": "UI/HoleCircle", "floats": { "_Slider": 0 },
//     "vectors": { "_Center": [0, 0, 0, 0] } }

#include <map>
#include <memory>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine {

class Material : public Object {
public:
    Material() = default;
    explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

    /// Name of the shader the renderer draws with; empty means the default UI shader.
    std::string shader;

    // -- parameters ----------------------------------------------------------------------
    void SetFloat(std::string_view name, float value);
    /// 0 when the parameter was never set.
    float GetFloat(std::string_view name) const;
    void SetVector(std::string_view name, Vector4 value);
    /// (0,0,0,0) when the parameter was never set.
    Vector4 GetVector(std::string_view name) const;
    void SetColor(std::string_view name, Color value) {
        SetVector(name, {value.r, value.g, value.b, value.a});
    }
    Color GetColor(std::string_view name) const;
    bool HasProperty(std::string_view name) const;

    const std::map<std::string, float, std::less<>>& floats() const { return floats_; }
    const std::map<std::string, Vector4, std::less<>>& vectors() const { return vectors_; }

    // -- assets --------------------------------------------------------------------------
    /// The shared material at the resource path, loaded once per world; null (without
    /// a log line) when there is no such file.
    static std::shared_ptr<Material> Load(std::string_view path);
    /// Reads shader and parameters from a material description.
    void LoadFromJson(const nlohmann::json& data);

private:
    std::map<std::string, float, std::less<>> floats_;
    std::map<std::string, Vector4, std::less<>> vectors_;
};

} // namespace engine
