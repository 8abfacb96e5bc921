#pragma once
// Packaged resources under Application::resourcesPath(): prefabs (object trees in
// "<path>.prefab.json"), configuration assets ("<path>.asset.json") and whatever
// other loaders register. Loaded templates are cached per world and live outside the
// scene: they are never updated, found or woken.
//
// Prefab file:
//   { "name": "Cell", "active": true, "layer": 0, "rect": false,
//     "position": [x,y,z], "rotation": [ex,ey,ez], "scale": [x,y,z],
//     "rectTransform": { "anchorMin": [0,0], ... },
//     "components": [ { "type": "Camera", ...properties } ],
//     "children": [ ...objects ] }

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/Object.h"

namespace engine {

class GameObject;
class Transform;

/// What the generic loaders (Resources::Load<T>, LoadAll<T>) know of a loadable type:
/// its file suffix and how one is loaded. Prefab templates are one such type; other
/// headers add theirs (animation clips).
template <class T>
struct ResourceType;

/// A configuration asset: designer data loaded from JSON.
class ScriptableAsset : public Object {
public:
    virtual void LoadFromJson(const nlohmann::json& data) = 0;
};

class Resources {
public:
    /// The prefab template at the path, or nullptr (no error line: callers report).
    static GameObject* Load(std::string_view path);
    /// Every prefab template directly under the folder, ordered by file name.
    static std::vector<GameObject*> LoadAll(std::string_view folder);

    /// The resource of type T at the path (cached per world), or null.
    template <class T>
    static auto Load(std::string_view path) {
        return ResourceType<T>::Load(path);
    }
    /// Every resource of type T directly under the folder, ordered by file name; empty
    /// when there is none.
    template <class T>
    static auto LoadAll(std::string_view folder) {
        std::vector<decltype(ResourceType<T>::Load(folder))> out;
        std::string prefix(folder);
        if (!prefix.empty() && prefix.back() != '/') prefix += '/';
        for (const auto& name : ListFiles(folder, ResourceType<T>::kSuffix))
            if (auto r = ResourceType<T>::Load(prefix + name)) out.push_back(std::move(r));
        return out;
    }

    /// Shared resources (clips) cached per world by path; what holds one keeps it.
    static std::shared_ptr<Object> FindShared(std::string_view path);
    static void CacheShared(std::string_view path, std::shared_ptr<Object> resource);
    /// Drops every cached shared resource that nothing outside the cache holds any
    /// more; returns how many went.
    static size_t UnloadUnusedAssets();
    /// A configuration asset of type T, loaded once per world; nullptr if missing or
    /// unreadable.
    template <class T>
    static T* LoadAsset(std::string_view path) {
        if (auto* cached = FindCachedAsset(path)) return dynamic_cast<T*>(cached);
        auto json = ReadJsonFile(std::string(path) + ".asset.json");
        if (!json) return nullptr;
        auto asset = std::make_unique<T>();
        asset->SetName(LeafName(path));
        // Designer data with a wrong field type is reported, not thrown across callers.
        if (!LoadGuarded(*asset, *json, std::string(path) + ".asset.json")) return nullptr;
        return static_cast<T*>(CacheAsset(path, std::move(asset)));
    }
    /// Every configuration asset of type T directly under the folder, by file name.
    template <class T>
    static std::vector<T*> LoadAllAssets(std::string_view folder) {
        std::vector<T*> out;
        std::string prefix(folder);
        if (!prefix.empty() && prefix.back() != '/') prefix += '/';
        for (const auto& name : ListFiles(folder, ".asset.json"))
            if (T* asset = LoadAsset<T>(prefix + name)) out.push_back(asset);
        return out;
    }
    /// Names (without the suffix) of the files directly under the folder that end in
    /// the suffix, sorted.
    static std::vector<std::string> ListFiles(std::string_view folder, std::string_view suffix);
    /// Parses a JSON file relative to the resources root; logs and returns null on errors.
    static std::shared_ptr<nlohmann::json> ReadJsonFile(const std::string& relativePath);
    /// Reads a whole file relative to the resources root.
    static bool ReadFile(const std::string& relativePath, std::string& out);
    static std::string FullPath(std::string_view relativePath);

    /// Deepest object tree Build accepts (the root is level 1); the packaged prefabs
    /// and scenes nest a handful of levels.
    static constexpr int kMaxObjectDepth = 64;

    /// Builds an object tree from its JSON description. `asset` trees stay outside the
    /// scene. The tree is built inactive and activated at the end, so every Awake sees
    /// the whole tree. A tree that cannot be built (a wrong value type, nesting deeper
    /// than kMaxObjectDepth) writes one error line, keeps nothing and gives nullptr.
    static GameObject* Build(const nlohmann::json& data, Transform* parent, bool asset,
                             const std::string& source);

    static Object* FindCachedAsset(std::string_view path);
    /// Runs the asset's JSON reader; one error line naming the file when it fails.
    static bool LoadGuarded(ScriptableAsset& asset, const nlohmann::json& data, const std::string& source);
    static Object* CacheAsset(std::string_view path, std::unique_ptr<Object> asset);
    static std::string LeafName(std::string_view path);
};

template <>
struct ResourceType<GameObject> {
    static constexpr std::string_view kSuffix = ".prefab.json";
    static GameObject* Load(std::string_view path) { return Resources::Load(path); }
};

inline std::vector<GameObject*> Resources::LoadAll(std::string_view folder) {
    return LoadAll<GameObject>(folder);
}

class SceneManager {
public:
    /// Destroys every root not kept across scene loads, then builds the scene file
    /// "<dataPath>/Scenes/<name>.scene.json" ({"roots": [objects]}). False on errors.
    static bool LoadScene(std::string_view name);
    static bool LoadSceneFile(const std::string& fullPath);
    static const std::string& activeSceneName();
};

} // namespace engine
