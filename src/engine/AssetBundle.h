#pragma once
// Asset bundles: zip archives of packaged assets read through ZipArchive, and the manifest
// that lists every bundle with its dependencies.
//
// Bundle layout:
//   AssetBundle.json            {"format": 1, "name": "<bundle name>"}
//   assets/<path>               any file the resources root could hold: prefabs
//                               ("<path>.prefab.json"), configuration assets and
//                               atlas indices ("<path>.asset.json"), images, audio
//                               ("<path>.wav", "<path>.mp3")
// An asset is found by its path with or without its suffix ("Prefabs/Cell",
// "Prefabs/Cell.prefab.json") or by its last part ("Cell"), ignoring case; a last part
// shared by several assets of one kind names the first of them in archive order.
//
// The manifest bundle holds the asset "AssetBundleManifest" (a ".asset.json" file):
//   {"bundles": [{"name": "ui", "dependencies": ["common"]}, ...]}
// with each bundle's direct dependencies in order.
//
// Entries are read on demand while the bundle is loaded; nothing is ever extracted to
// disk, so entry names never become file paths.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "engine/AudioClip.h"
#include "engine/Object.h"
#include "engine/Resources.h"

namespace engine {

class GameObject;
class ZipArchive;

/// Every bundle of a build with its direct dependencies, in build order.
class AssetBundleManifest : public Object {
public:
    /// The manifest from its JSON form; null (and the reason in error) when malformed.
    static std::shared_ptr<AssetBundleManifest> FromJson(const nlohmann::json& data,
                                                         std::string* error = nullptr);

    std::vector<std::string> GetAllAssetBundles() const;
    std::vector<std::string> GetDirectDependencies(std::string_view bundle) const;
    /// Direct dependencies and theirs in turn, depth first, each name once. A cycle
    /// ends the walk where it closes, so a bundle on a cycle lists itself.
    std::vector<std::string> GetAllDependencies(std::string_view bundle) const;

private:
    std::vector<std::string> order_;
    std::map<std::string, std::vector<std::string>, std::less<>> direct_;
};

class AssetBundle : public Object {
public:
    static constexpr int kFormat = 1;
    static constexpr const char* kIndexEntry = "AssetBundle.json";
    static constexpr const char* kAssetPrefix = "assets/";
    static constexpr const char* kManifestAsset = "AssetBundleManifest";
    /// Largest entry read, so a hostile archive cannot ask for unbounded memory.
    static constexpr uint64_t kMaxEntryBytes = 256ull << 20;
    /// Largest sum of the entries' sizes: a bundle that would expand to more is refused
    /// when it is opened, however small the archive.
    static constexpr uint64_t kMaxBundleBytes = 512ull << 20;
    /// Largest JSON asset (prefab, configuration asset, manifest, index) read: a parsed
    /// value takes several times the size of its text.
    static constexpr uint64_t kMaxJsonAssetBytes = 16ull << 20;

    // ---- opening ----
    /// The bundle in the file; null (and the reason in error) when the file is missing
    /// or is not a bundle.
    static std::shared_ptr<AssetBundle> LoadFromFile(const std::string& path, std::string* error = nullptr);
    /// The bundle in the bytes, which it keeps; null (and the reason) when not a bundle.
    static std::shared_ptr<AssetBundle> LoadFromMemory(std::vector<uint8_t> bytes,
                                                       std::string* error = nullptr);

    ~AssetBundle() override;
    AssetBundle(const AssetBundle&) = delete;

    // ---- queries ----
    /// The name recorded when the bundle was built.
    const std::string& bundleName() const { return name(); }
    /// Paths of every asset, in archive order.
    const std::vector<std::string>& GetAllAssetNames() const { return assetPaths_; }
    bool Contains(std::string_view assetName) const;
    bool isLoaded() const { return archive_ != nullptr; }

    // ---- loading assets: null when absent, with no error line (callers report); a
    // damaged asset writes one error line ----
    /// The raw bytes of any asset (images, for example).
    bool ReadBytes(std::string_view assetName, std::vector<uint8_t>& out) const;
    /// A prefab template, built once and kept outside the scene; clone it to use it.
    GameObject* LoadAsset(std::string_view assetName);
    /// A configuration asset of type T (a sprite atlas, a panel configuration, ...),
    /// read once per bundle.
    template <class T>
    std::shared_ptr<T> LoadConfigAsset(std::string_view assetName) {
        static_assert(std::is_base_of_v<ScriptableAsset, T>);
        int64_t at = Find(assetName, ".asset.json");
        if (at < 0) return nullptr;
        const std::string& key = assetPaths_[static_cast<size_t>(at)];
        if (auto it = configAssets_.find(key); it != configAssets_.end())
            return std::dynamic_pointer_cast<T>(it->second);
        auto json = ReadAssetJson(at);
        if (!json) return nullptr;
        auto asset = std::make_shared<T>();
        asset->SetName(Resources::LeafName(assetName));
        if (!Resources::LoadGuarded(*asset, *json, name() + "/" + key)) return nullptr;
        configAssets_[key] = asset;
        return asset;
    }
    /// A ".wav" or ".mp3" asset decoded into a clip, once per bundle.
    std::shared_ptr<AudioClip> LoadAudioClip(std::string_view assetName);
    /// The "AssetBundleManifest" asset of a manifest bundle.
    std::shared_ptr<AssetBundleManifest> LoadManifest();

    // ---- unloading ----
    /// Closes the archive. With unloadAllLoadedObjects the prefab templates taken from
    /// it are destroyed too; otherwise everything already taken stays usable.
    void Unload(bool unloadAllLoadedObjects);

private:
    AssetBundle() = default;
    static std::shared_ptr<AssetBundle> Open(std::unique_ptr<ZipArchive> archive, const std::string& what,
                                             std::string* error);
    /// Position in assetPaths_ of the first asset of that name whose path ends in the
    /// suffix (any suffix when empty), or -1.
    int64_t Find(std::string_view assetName, std::string_view suffix) const;
    bool ReadAsset(int64_t at, std::vector<uint8_t>& out, uint64_t maxBytes = kMaxEntryBytes) const;
    /// The whole archive entry, checked against its declared size, maxBytes and
    /// kMaxEntryBytes.
    bool ReadEntryAt(int64_t entry, std::vector<uint8_t>& out, uint64_t maxBytes = kMaxEntryBytes) const;
    /// The asset parsed as JSON; one error line naming it when it does not parse.
    std::shared_ptr<nlohmann::json> ReadAssetJson(int64_t at) const;

    std::unique_ptr<ZipArchive> archive_;
    std::vector<std::string> assetPaths_;
    std::vector<int64_t> assetIndex_; // archive index of each asset path
    // lower-cased name (path, path without suffix, last part) -> positions in assetPaths_
    std::map<std::string, std::vector<size_t>, std::less<>> lookup_;
    std::map<std::string, Handle<GameObject>, std::less<>> prefabs_;
    std::map<std::string, std::shared_ptr<ScriptableAsset>, std::less<>> configAssets_;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips_;
};

} // namespace engine
