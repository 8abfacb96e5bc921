/*
 * Opens a zip archive as a bundle of assets and loads prefabs, audio and the dependency manifest
 * from it on demand. Both ways of opening end in Open, which checks the declared sizes and the
 * index and then fills a lower-case name lookup. A load goes from Find, which gives an asset's
 * position, through ReadAsset and ReadEntryAt to a parser or decoder; prefabs and clips are then
 * cached by stored path. Unload drops the archive and the caches, after which nothing more can be
 * loaded.
 */
#include "engine/AssetBundle.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "engine/AudioDecode.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/JsonValue.h"
#include "engine/ZipArchive.h"

namespace engine {
namespace {

std::string Lower(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EndsWith(std::string_view s, std::string_view suffix) {
    // The size test comes first because the subtraction would wrap for a path shorter than the
    // suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// The path without its asset suffix: the two-part JSON suffixes, else the last extension.
std::string_view Stem(std::string_view path) {
    // Two-part suffixes are tried first: "ui/Menu.prefab.json" gives "ui/Menu", where cutting at
    // the last dot would leave "ui/Menu.prefab".
    for (std::string_view suffix : {".prefab.json", ".asset.json"})
        if (EndsWith(path, suffix)) return path.substr(0, path.size() - suffix.size());
    size_t slash = path.find_last_of('/');
    size_t dot = path.find_last_of('.');
    // A dot counts only after the last slash, so "v1.2/readme" is returned whole.
    if (dot != std::string_view::npos && (slash == std::string_view::npos || dot > slash))
        return path.substr(0, dot);
    return path;
}

std::string_view Leaf(std::string_view path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

void SetError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

} // namespace

// ---- AssetBundleManifest ----

std::shared_ptr<AssetBundleManifest> AssetBundleManifest::FromJson(const nlohmann::json& data,
                                                                   std::string* error) {
    auto bundles = data.find("bundles");
    if (!data.is_object() || bundles == data.end() || !bundles->is_array()) {
        SetError(error, "the manifest has no bundle list");
        return nullptr;
    }
    auto manifest = std::make_shared<AssetBundleManifest>();
    manifest->SetName(AssetBundle::kManifestAsset);
    for (const auto& entry : *bundles) {
        // The tests run in this order because operator[] on a const JSON object requires the key
        // to exist.
        if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string()) {
            SetError(error, "a manifest entry has no bundle name");
            return nullptr;
        }
        std::string bundle = entry["name"].get<std::string>();
        std::vector<std::string> deps;
        // A missing list means no dependencies; a malformed one rejects the whole manifest.
        if (auto it = entry.find("dependencies"); it != entry.end()) {
            if (!it->is_array()) {
                SetError(error, "the dependencies of " + bundle + " are not a list");
                return nullptr;
            }
            for (const auto& d : *it) {
                if (!d.is_string()) {
                    SetError(error, "a dependency of " + bundle + " is not a name");
                    return nullptr;
                }
                deps.push_back(d.get<std::string>());
            }
        }
        // The name must be added to order_ before direct_ gains it, or count would already find
        // it. A repeated bundle keeps its first position and takes its last dependency list.
        if (!manifest->direct_.count(bundle)) manifest->order_.push_back(bundle);
        manifest->direct_[bundle] = std::move(deps);
    }
    return manifest;
}

std::vector<std::string> AssetBundleManifest::GetAllAssetBundles() const {
    return order_;
}

std::vector<std::string> AssetBundleManifest::GetDirectDependencies(std::string_view bundle) const {
    auto it = direct_.find(bundle);
    return it == direct_.end() ? std::vector<std::string>{} : it->second;
}

// Lists each dependency once, in the order the walk first meets it. If A needs B and C, and both
// need D, the result for A is B, D, C. The seen set also ends the walk on a cycle.
std::vector<std::string> AssetBundleManifest::GetAllDependencies(std::string_view bundle) const {
    std::vector<std::string> out;
    std::unordered_set<std::string> seen;
    // Iterative depth-first walk: a long chain of dependencies never deepens the stack.
    std::vector<std::pair<const std::vector<std::string>*, size_t>> stack;
    if (auto it = direct_.find(bundle); it != direct_.end()) stack.emplace_back(&it->second, 0);
    while (!stack.empty()) {
        auto& [deps, next] = stack.back();
        if (next >= deps->size()) {
            stack.pop_back();
            continue;
        }
        // next is advanced before anything is pushed, since emplace_back may reallocate the stack
        // and invalidate both references; dep points into the manifest's own list and stays valid.
        const std::string& dep = (*deps)[next++];
        if (!seen.insert(dep).second) continue;
        out.push_back(dep);
        if (auto it = direct_.find(dep); it != direct_.end()) stack.emplace_back(&it->second, 0);
    }
    return out;
}

// ---- AssetBundle: opening ----

std::shared_ptr<AssetBundle> AssetBundle::LoadFromFile(const std::string& path, std::string* error) {
    std::string why;
    auto archive = ZipArchive::OpenFile(path, why);
    if (!archive) {
        SetError(error, "the asset bundle could not be opened " + path + ": " + why);
        return nullptr;
    }
    return Open(std::move(archive), path, error);
}

std::shared_ptr<AssetBundle> AssetBundle::LoadFromMemory(std::vector<uint8_t> bytes, std::string* error) {
    std::string why;
    auto archive = ZipArchive::OpenMemory(std::move(bytes), why);
    if (!archive) {
        SetError(error, "the asset bundle could not be opened: " + why);
        return nullptr;
    }
    return Open(std::move(archive), "bundle data", error);
}

// The declared total is checked before anything is expanded, then the index is read, and the
// lookup is built last. A failed check returns null with the reason in error, and the archive goes
// with the half-built bundle.
std::shared_ptr<AssetBundle> AssetBundle::Open(std::unique_ptr<ZipArchive> archive, const std::string& what,
                                               std::string* error) {
    std::shared_ptr<AssetBundle> bundle(new AssetBundle());
    bundle->archive_ = std::move(archive);
    const ZipArchive& zip = *bundle->archive_;

    const int64_t count = zip.EntryCount();
    // Every entry's size is checked against the data when it is read, so the sum of the
    // declared sizes bounds what the whole bundle can ever expand to.
    uint64_t expanded = 0;
    for (int64_t i = 0; i < count; ++i) {
        const int64_t size = zip.DeclaredSize(i);
        if (size < 0) continue; // an entry without a size is never read
        // Clamping a size to one past the limit is still enough to fail the check, and it keeps a
        // huge declared size from wrapping the sum.
        expanded += std::min<uint64_t>(static_cast<uint64_t>(size), kMaxBundleBytes + 1);
        if (expanded > kMaxBundleBytes) {
            SetError(error, "the asset bundle expands to more than " + std::to_string(kMaxBundleBytes) +
                                " bytes " + what);
            return nullptr;
        }
    }
    const int64_t indexEntry = zip.Locate(kIndexEntry);
    if (indexEntry < 0) {
        SetError(error, "the asset bundle has no index " + what);
        return nullptr;
    }
    std::vector<uint8_t> indexBytes;
    if (!bundle->ReadEntryAt(indexEntry, indexBytes, kMaxJsonAssetBytes)) {
        SetError(error, "the asset bundle index could not be read " + what);
        return nullptr;
    }
    nlohmann::json index;
    std::string why;
    ParseJsonLimited(std::string_view(reinterpret_cast<const char*>(indexBytes.data()), indexBytes.size()),
                     index, why);
    if (!index.is_object() || index.value("format", 0) != kFormat || !index.contains("name") ||
        !index["name"].is_string()) {
        SetError(error, "the asset bundle index is not readable " + what);
        return nullptr;
    }
    bundle->SetName(index["name"].get<std::string>());

    const std::string_view prefix = kAssetPrefix;
    for (int64_t i = 0; i < count; ++i) {
        const std::string entry = zip.EntryName(i);
        std::string_view path(entry);
        // Skips entries outside the asset prefix, the bare prefix itself and folder entries, which
        // end in a slash.
        if (path.size() <= prefix.size() || path.substr(0, prefix.size()) != prefix || path.back() == '/')
            continue;
        path.remove_prefix(prefix.size());
        // at is the asset's position in both assetPaths_ and assetIndex_, so the two must grow
        // together. If zip entry 0 is the index and entry 1 the first asset, that asset has
        // position 0 and assetIndex_[0] is 1.
        size_t at = bundle->assetPaths_.size();
        bundle->assetPaths_.emplace_back(path);
        bundle->assetIndex_.push_back(i);
        // One position per distinct key, so an asset is never listed twice under a name.
        std::string keys[] = {Lower(path), Lower(Stem(path)), Lower(Leaf(Stem(path)))};
        // "ui/Menu.prefab.json" is filed under "ui/menu.prefab.json", "ui/menu" and "menu";
        // "Menu.wav" only under "menu.wav" and "menu", since its third key repeats the second.
        for (size_t k = 0; k < 3; ++k) {
            if (k > 0 && keys[k] == keys[k - 1]) continue;
            if (k == 2 && keys[2] == keys[0]) continue;
            // Several assets may share a key, so each key holds a list in archive order; Find
            // picks by suffix.
            bundle->lookup_[keys[k]].push_back(at);
        }
    }
    return bundle;
}

AssetBundle::~AssetBundle() {
    // Prefab objects built from the bundle are left alone here; call Unload(true) first to destroy
    // them.
    Unload(false);
}

// ---- AssetBundle: queries ----

int64_t AssetBundle::Find(std::string_view assetName, std::string_view suffix) const {
    if (!archive_) return -1; // unloaded: nothing more can be taken
    // Names match in any letter case, by full path, path without suffix or bare leaf. The stored
    // path is lowered before the suffix test, so suffix must be given in lower case. Where a
    // prefab and a sound are both called "menu", ".wav" selects the sound; an empty suffix takes
    // the first in the archive.
    auto it = lookup_.find(Lower(assetName));
    if (it == lookup_.end()) return -1;
    for (size_t at : it->second)
        if (suffix.empty() || EndsWith(Lower(assetPaths_[at]), suffix)) return static_cast<int64_t>(at);
    return -1;
}

bool AssetBundle::Contains(std::string_view assetName) const {
    return Find(assetName, "") >= 0;
}

bool AssetBundle::ReadEntryAt(int64_t entry, std::vector<uint8_t>& out, uint64_t maxBytes) const {
    if (!archive_) return false;
    return archive_->Read(entry, std::min(maxBytes, kMaxEntryBytes), out);
}

bool AssetBundle::ReadAsset(int64_t at, std::vector<uint8_t>& out, uint64_t maxBytes) const {
    if (at < 0 || static_cast<size_t>(at) >= assetIndex_.size()) return false;
    return ReadEntryAt(assetIndex_[static_cast<size_t>(at)], out, maxBytes);
}

bool AssetBundle::ReadBytes(std::string_view assetName, std::vector<uint8_t>& out) const {
    return ReadAsset(Find(assetName, ""), out);
}

// at must be a valid position: it indexes assetPaths_ for the log text before ReadAsset checks the
// range.
std::shared_ptr<nlohmann::json> AssetBundle::ReadAssetJson(int64_t at) const {
    std::vector<uint8_t> bytes;
    const std::string source = name() + "/" + assetPaths_[static_cast<size_t>(at)];
    // A parsed value takes several times its text's size: JSON assets are held smaller.
    if (!ReadAsset(at, bytes, kMaxJsonAssetBytes)) {
        Debug::LogError("the bundle asset could not be read " + source);
        return nullptr;
    }
    auto json = std::make_shared<nlohmann::json>();
    std::string why;
    if (!ParseJsonLimited(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), *json,
                          why)) {
        Debug::LogError("bad resource file " + source + ": " + why);
        return nullptr;
    }
    return json;
}

// ---- AssetBundle: loading assets ----

GameObject* AssetBundle::LoadAsset(std::string_view assetName) {
    int64_t at = Find(assetName, ".prefab.json");
    if (at < 0) return nullptr;
    const std::string& key = assetPaths_[static_cast<size_t>(at)];
    // The handle may outlast its object: when Get gives null, the prefab is built again and the
    // entry replaced.
    if (auto it = prefabs_.find(key); it != prefabs_.end())
        if (GameObject* go = it->second.Get()) return go;
    auto json = ReadAssetJson(at);
    if (!json) return nullptr;
    GameObject* go = Resources::Build(*json, nullptr, true, name() + "/" + key);
    if (!go) return nullptr;
    // Named after the stored path, not the requested name, so asking for "ui/menu" still yields
    // "Menu".
    go->SetName(std::string(Leaf(Stem(key))));
    prefabs_[key] = Handle<GameObject>(go);
    return go;
}

std::shared_ptr<AudioClip> AssetBundle::LoadAudioClip(std::string_view assetName) {
    // A .wav wins over an .mp3 that shares the name.
    int64_t at = Find(assetName, ".wav");
    if (at < 0) at = Find(assetName, ".mp3");
    if (at < 0) return nullptr;
    const std::string& key = assetPaths_[static_cast<size_t>(at)];
    if (auto it = clips_.find(key); it != clips_.end()) return it->second;
    std::vector<uint8_t> bytes;
    if (!ReadAsset(at, bytes)) {
        Debug::LogError("the bundle asset could not be read " + name() + "/" + key);
        return nullptr;
    }
    std::string why;
    auto clip =
        AudioDecode::Decode(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            std::string(Leaf(Stem(key))), &why);
    if (!clip) {
        Debug::LogError("the bundle audio could not be decoded " + name() + "/" + key + ": " + why);
        return nullptr;
    }
    // Only a decoded clip is cached, so a failed one is read and logged again on the next call.
    clips_[key] = clip;
    return clip;
}

// Nothing is cached here: each call parses the manifest anew and returns a separate object.
std::shared_ptr<AssetBundleManifest> AssetBundle::LoadManifest() {
    int64_t at = Find(kManifestAsset, ".asset.json");
    if (at < 0) return nullptr;
    auto json = ReadAssetJson(at);
    if (!json) return nullptr;
    std::string why;
    auto manifest = AssetBundleManifest::FromJson(*json, &why);
    if (!manifest) Debug::LogError("bad bundle manifest " + name() + ": " + why);
    return manifest;
}

// ---- AssetBundle: unloading ----

void AssetBundle::Unload(bool unloadAllLoadedObjects) {
    // The objects must go before prefabs_ is cleared, because its handles are what leads to them.
    // After Unload(false) a later Unload(true) therefore finds none to destroy.
    if (unloadAllLoadedObjects) {
        for (auto& [key, handle] : prefabs_)
            if (GameObject* go = handle.Get()) Object::DestroyImmediate(go);
    }
    prefabs_.clear();
    configAssets_.clear();
    clips_.clear();
    // With the archive gone, Find returns -1 and the load methods give null; a second Unload
    // changes nothing.
    archive_.reset();
}

} // namespace engine
