/*
 * Stores shader parameters by name, floats and vectors in separate maps, and loads materials from
 * JSON files. Load looks in the current world's cache first; otherwise it reads the file, fills a
 * new material through LoadFromJson and caches it, so later calls for that path share one object
 * and its parameter changes.
 */
#include "engine/Material.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "engine/World.h"

namespace engine {

namespace {
/// Materials shared by every image of one world.
struct MaterialCache : WorldService {
    std::map<std::string, std::shared_ptr<Material>, std::less<>> byPath;
};
} // namespace

void Material::SetFloat(std::string_view name, float value) {
    floats_.insert_or_assign(std::string(name), value);
}

float Material::GetFloat(std::string_view name) const {
    auto it = floats_.find(name);
    return it == floats_.end() ? 0.0f : it->second;
}

void Material::SetVector(std::string_view name, Vector4 value) {
    vectors_.insert_or_assign(std::string(name), value);
}

Vector4 Material::GetVector(std::string_view name) const {
    auto it = vectors_.find(name);
    return it == vectors_.end() ? Vector4{} : it->second;
}

Color Material::GetColor(std::string_view name) const {
    Vector4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}

bool Material::HasProperty(std::string_view name) const {
    // Tells an unset parameter from one set to zero, which the getters return alike.
    return floats_.find(name) != floats_.end() || vectors_.find(name) != vectors_.end();
}

void Material::LoadFromJson(const nlohmann::json& d) {
    if (!d.is_object()) return;
    // Loading merges: a missing shader key keeps the current shader, and parameters the
    // description does not name stay as they were.
    shader = d.value("shader", shader);
    if (auto it = d.find("floats"); it != d.end() && it->is_object())
        for (const auto& [k, v] : it->items())
            if (v.is_number()) SetFloat(k, v.get<float>());
    if (auto it = d.find("vectors"); it != d.end() && it->is_object())
        for (const auto& [k, v] : it->items()) {
            if (!v.is_array()) continue;
            // Short arrays and non-numeric entries leave zeros in place: [1, "a", 3] becomes (1,
            // 0, 3, 0).
            float c[4] = {0, 0, 0, 0};
            for (size_t i = 0; i < 4 && i < v.size(); ++i)
                if (v[i].is_number()) c[i] = v[i].get<float>();
            SetVector(k, {c[0], c[1], c[2], c[3]});
        }
}

std::shared_ptr<Material> Material::Load(std::string_view path) {
    auto& cache = World::Current().GetService<MaterialCache>();
    if (auto it = cache.byPath.find(path); it != cache.byPath.end()) return it->second;
    std::string file;
    // A failure is not cached, so a later call tries the file again.
    if (!Resources::ReadFile(std::string(path) + ".asset.json", file)) return nullptr;
    auto json = nlohmann::json::parse(file, nullptr, false);
    if (json.is_discarded() || !json.is_object()) {
        Debug::LogError("bad material file " + std::string(path));
        return nullptr;
    }
    auto material = std::make_shared<Material>();
    material->SetName(Resources::LeafName(path));
    material->LoadFromJson(json);
    cache.byPath[std::string(path)] = material;
    return material;
}

} // namespace engine
