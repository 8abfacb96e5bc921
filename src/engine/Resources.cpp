/*
 * Reads prefabs, scenes and other resource files and turns their JSON into live objects. Prefabs
 * and scene roots go through the same Build, which makes a whole tree inactive and switches it on
 * only at the end; a prefab stays a template, while a scene root is activated. Results are kept in
 * a cache that belongs to the current World, so a World must be current before loading. Bad
 * content is logged and reported by a null or false result instead of an exception.
 */
#include "engine/Resources.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/JsonValue.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

namespace engine {
namespace {

/// Per-world cache of loaded templates and assets.
struct ResourceCache : WorldService {
    // Handles do not keep the templates alive: one may come back empty, and Load then builds the
    // prefab again.
    std::map<std::string, Handle<GameObject>, std::less<>> prefabs;
    // The cache is the sole owner here; callers get raw pointers that last only as long as the
    // entry.
    std::map<std::string, std::unique_ptr<Object>, std::less<>> assets;
    // Ownership is shared with the users, which lets UnloadUnusedAssets tell what is still in use.
    std::map<std::string, std::shared_ptr<Object>, std::less<>> shared;
    std::string sceneName;
};

ResourceCache& Cache() {
    return World::Current().GetService<ResourceCache>();
}

// Falls back to def only when there is no array of at least two items; [3, 4] gives (3, 4, 0)
// whatever def holds. An item that is not a number throws, which Build catches.
Vector3 V3(const nlohmann::json& j, Vector3 def) {
    if (!j.is_array() || j.size() < 2) return def;
    return {j[0].get<float>(), j[1].get<float>(), j.size() > 2 ? j[2].get<float>() : 0.0f};
}

/// An object's layer: a whole number from 0 to 31 (layers are mask bits); anything else
/// is reported and reads as 0.
int LayerOf(const nlohmann::json& o, const std::string& source) {
    auto it = o.find("layer");
    if (it == o.end()) return 0;
    // The type test comes first because get would convert a fraction silently; 5.0 is refused, as
    // JSON reads it as a float.
    if (it->is_number_integer() && it->get<long long>() >= 0 && it->get<long long>() < 32)
        return static_cast<int>(it->get<long long>());
    Debug::LogError("the layer " + JsonBrief(*it) + " is not a layer number from 0 to 31 in " + source);
    return 0;
}

bool ReadWhole(const std::string& full, std::string& out) {
    std::ifstream in(full, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

} // namespace

std::string Resources::FullPath(std::string_view rel) {
    return Application::resourcesPath() + "/" + std::string(rel);
}

std::string Resources::LeafName(std::string_view path) {
    size_t s = path.find_last_of('/');
    return std::string(s == std::string_view::npos ? path : path.substr(s + 1));
}

bool Resources::ReadFile(const std::string& rel, std::string& out) {
    return ReadWhole(FullPath(rel), out);
}

// Null means either a file that could not be opened, which is silent here, or one that failed to
// parse, which is logged.
std::shared_ptr<nlohmann::json> Resources::ReadJsonFile(const std::string& rel) {
    std::string text;
    if (!ReadFile(rel, text)) return nullptr;
    auto json = std::make_shared<nlohmann::json>();
    std::string error;
    if (!ParseJsonLimited(text, *json, error)) {
        Debug::LogError("bad resource file " + rel + ": " + error);
        return nullptr;
    }
    return json;
}

// Builds the tree depth first, parents before children, and returns its root, or null when the
// description is not an object or the build throws. The source text serves only the error lines.
GameObject* Resources::Build(const nlohmann::json& d, Transform* parent, bool asset,
                             const std::string& source) {
    World& world = World::Current();
    // Filled in creation order, so the front entry is the root; both the cleanup and the final
    // activation rely on that.
    std::vector<std::pair<GameObject*, bool>> created; // object, designed active flag
    std::function<GameObject*(const nlohmann::json&, Transform*, int)> build =
        [&](const nlohmann::json& o, Transform* p, int depth) -> GameObject* {
        if (!o.is_object()) return nullptr;
        // One call per level of children: the depth is checked before going deeper.
        if (depth > kMaxObjectDepth)
            throw std::runtime_error("the object tree is nested deeper than " +
                                     std::to_string(kMaxObjectDepth) + " levels");
        // An explicit "rect" flag decides; without one, the presence of "rectTransform" does.
        bool rect = o.value("rect", o.contains("rectTransform"));
        GameObject* go = world.CreateGameObject(o.value("name", std::string("GameObject")), rect, asset);
        created.emplace_back(go, o.value("active", true));
        // Kept inactive while the tree is incomplete; the designed flag waits in created until
        // everything is attached.
        go->activeSelf_ = false;
        go->SetLayer(LayerOf(o, source));
        if (p) go->transform()->SetParent(p, false);
        Transform* t = go->transform();
        if (auto* rt = dynamic_cast<RectTransform*>(t)) {
            if (auto it = o.find("rectTransform"); it != o.end()) rt->Load(*it);
            // Only z is taken from "position", since x and y of a rectangle follow from its
            // anchors.
            if (auto it = o.find("position"); it != o.end()) rt->SetLocalPositionRaw({0, 0, V3(*it, {}).z});
        } else {
            // A missing key yields a JSON null, which V3 turns into the default.
            t->SetLocalPosition(V3(o.value("position", nlohmann::json()), {}));
        }
        t->SetLocalRotation(Quaternion::Euler(V3(o.value("rotation", nlohmann::json()), {})));
        t->SetLocalScale(V3(o.value("scale", nlohmann::json()), Vector3::one()));
        if (auto it = o.find("components"); it != o.end() && it->is_array()) {
            for (const auto& c : *it) {
                std::string type = c.value("type", std::string());
                auto comp = ComponentRegistry::Create(type);
                if (!comp) {
                    Debug::LogError("unknown component type " + type + " in " + source);
                    continue;
                }
                Component* raw = comp.get();
                // Caught per component, so one with bad properties is still attached, with
                // whatever it had read before the fault, and the rest of the tree goes on.
                try {
                    raw->Load(c);
                } catch (const std::exception& e) {
                    Debug::LogError("bad " + type + " properties in " + source + ": " + e.what());
                }
                go->Attach(std::move(comp));
            }
        }
        if (auto it = o.find("children"); it != o.end() && it->is_array())
            for (const auto& c : *it)
                build(c, t, depth + 1);
        return go;
    };
    GameObject* root = nullptr;
    try {
        root = build(d, parent, 1);
    } catch (const std::exception& e) {
        Debug::LogError("bad object tree in " + source + ": " + e.what());
        // The part built before the fault never woke; nothing of it is kept.
        if (!created.empty()) Object::DestroyImmediate(created.front().first);
        return nullptr;
    }
    // Reached with an empty list when d is not an object, so the use of created.front() below
    // needs this check.
    if (!root) return nullptr;
    // The flags can be written directly because the root is still inactive; the root is left for
    // last so that the whole tree comes alive in one step.
    for (auto it = created.rbegin(); it != created.rend(); ++it)
        if (it->first != root) it->first->activeSelf_ = it->second;
    bool rootActive = created.front().second;
    // A template only records its flag, whereas a scene object goes through SetActive so that the
    // change takes effect.
    if (asset)
        root->activeSelf_ = rootActive;
    else
        root->SetActive(rootActive);
    return root;
}

GameObject* Resources::Load(std::string_view path) {
    auto& cache = Cache();
    // A cached handle whose object is gone falls through to a fresh build, which then replaces the
    // entry.
    if (auto it = cache.prefabs.find(path); it != cache.prefabs.end()) {
        if (GameObject* go = it->second.Get()) return go;
    }
    std::string rel = std::string(path) + ".prefab.json";
    auto json = ReadJsonFile(rel);
    if (!json) return nullptr;
    GameObject* go = Build(*json, nullptr, true, rel);
    if (!go) return nullptr;
    go->SetName(LeafName(path));
    // Only successes are stored, so a missing or bad prefab is read again on the next request.
    cache.prefabs[std::string(path)] = Handle<GameObject>(go);
    return go;
}

std::vector<std::string> Resources::ListFiles(std::string_view folder, std::string_view suffix) {
    std::vector<std::string> names;
    std::error_code ec;
    std::filesystem::path dir(FullPath(folder));
    // The error code overload makes a missing folder an empty list instead of an exception.
    if (!std::filesystem::is_directory(dir, ec)) return names;
    for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
        std::string file = entry.path().filename().string();
        // The name must be longer than the suffix, so a file called just ".prefab.json" is
        // skipped; "Shop.prefab.json" is listed as "Shop".
        if (file.size() > suffix.size() &&
            file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
            names.push_back(file.substr(0, file.size() - suffix.size()));
    }
    // Directory iteration has no defined order; sorting makes the result repeatable.
    std::sort(names.begin(), names.end());
    return names;
}

std::shared_ptr<Object> Resources::FindShared(std::string_view path) {
    auto& shared = Cache().shared;
    auto it = shared.find(path);
    return it == shared.end() ? nullptr : it->second;
}

void Resources::CacheShared(std::string_view path, std::shared_ptr<Object> resource) {
    Cache().shared[std::string(path)] = std::move(resource);
}

size_t Resources::UnloadUnusedAssets() {
    // A count of 1 means the cache holds the last reference.
    return std::erase_if(Cache().shared, [](const auto& entry) { return entry.second.use_count() == 1; });
}

// On failure the asset may be partly filled, so the caller has to heed the result.
bool Resources::LoadGuarded(ScriptableAsset& asset, const nlohmann::json& data, const std::string& source) {
    try {
        asset.LoadFromJson(data);
        return true;
    } catch (const std::exception& e) {
        Debug::LogError("bad resource file " + source + ": " + e.what());
        return false;
    }
}

Object* Resources::FindCachedAsset(std::string_view path) {
    auto& cache = Cache();
    auto it = cache.assets.find(path);
    return it == cache.assets.end() ? nullptr : it->second.get();
}

// Storing under a path already in use destroys the earlier asset, and pointers handed out for it
// become invalid.
Object* Resources::CacheAsset(std::string_view path, std::unique_ptr<Object> asset) {
    Object* raw = asset.get();
    Cache().assets[std::string(path)] = std::move(asset);
    return raw;
}

bool SceneManager::LoadSceneFile(const std::string& full) {
    std::string text;
    if (!ReadWhole(full, text)) {
        Debug::LogError("scene file not found: " + full);
        return false;
    }
    // Parsed in full before anything is unloaded, so a missing or malformed file leaves the
    // current scene as it was.
    nlohmann::json scene;
    std::string error;
    if (!ParseJsonLimited(text, scene, error)) {
        Debug::LogError("bad scene file " + full + ": " + error);
        return false;
    }
    World& world = World::Current();
    world.UnloadSceneObjects();
    auto& cache = Cache();
    // Two extensions are stripped: "Main.scene.json" becomes "Main.scene", then "Main".
    cache.sceneName = std::filesystem::path(full).stem().stem().string();
    // A root that fails to build is logged and left out; the load still counts as successful.
    if (auto it = scene.find("roots"); it != scene.end() && it->is_array())
        for (const auto& r : *it)
            Resources::Build(r, nullptr, false, full);
    return true;
}

bool SceneManager::LoadScene(std::string_view name) {
    return LoadSceneFile(Application::dataPath() + "/Scenes/" + std::string(name) + ".scene.json");
}

// Empty until a scene has been loaded in this world; the reference points into the world's cache.
const std::string& SceneManager::activeSceneName() {
    return Cache().sceneName;
}

} // namespace engine
