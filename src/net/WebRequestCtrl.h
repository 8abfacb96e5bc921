#pragma once
// The download manager: one operation per url for DownLoadAsset (kept afterwards as
// the result cache, and joined by later requests for the same url), one-shot
// operations for HttpSend, and the per-frame pass that steps them all.
//
// The pass runs in the frame dispatcher's Update. Callbacks run inside it (or inside
// DownLoadAsset for a cached url); an operation added by a callback during the
// download list's walk is first stepped in the next frame, one added to the one-shot
// list during its walk in the same pass.

#include <map>
#include <memory>
#include <stack>
#include <string>
#include <unordered_map>
#include <vector>

#include "core/CallBack.h"
#include "core/Singleton.h"
#include "engine/AssetBundle.h"
#include "engine/ListenerList.h"
#include "net/AssetBundleLoadOperation.h"

class WebRequestCtrl : public Singleton<WebRequestCtrl> {
public:
    using OperationPtr = std::shared_ptr<AssetBundleLoadOperation>;
    using BundlePtr = std::shared_ptr<engine::AssetBundle>;
    /// Called with the loaded bundle, or with nullptr when it could not be loaded.
    using AssetBundleCallBack = Delegate<engine::AssetBundle*>;

    // ---- lifecycle ----
    /// Creates the containers and joins the frame dispatcher with OnUpdaten.
    void Init() override;
    /// Drops every operation and leaves the frame dispatcher; bundle state stays.
    /// Requests made afterwards are refused with an error line.
    void Dispose() override;

    // ---- downloads ----
    /// Joins the operation already made for this exact url (its type wins), or
    /// starts one. An operation that ended without a result is replaced by a fresh one.
    void DownLoadAsset(const std::string& url, DownloadContentType type, DownSuccessCallBack callBack);
    /// A new one-shot request every time; nothing is cached.
    void HttpSend(const std::string& url, DownloadContentType type, DownSuccessCallBack callBack);

    /// The per-frame pass; allocates nothing of its own.
    void OnUpdaten();

    // ---- asset bundles ----
    /// Stores and returns the count plus one (a missing count is 0).
    int IncreaseRefCount(const std::string& assetName);
    /// Stores and returns the count minus one; not clamped, so it may go below 0.
    int DecreaseRefCount(const std::string& assetName);
    int GetRefCount(const std::string& assetName) const;
    /// Counts a reference whatever follows, loads the bundle (and, once a manifest is
    /// in, its dependencies first, each counted once more) unless it is loaded, then
    /// calls callBack with it, or with nullptr when its file cannot be opened. Within
    /// one call each bundle is opened at most once, a failed one included. A bundle
    /// whose dependencies lead back to itself, and a name that is not a plain file name
    /// (a path, "..", a backslash), are refused with one error line.
    void LoadAssetBundle(const std::string& assetName, AssetBundleCallBack callBack = nullptr);
    /// Releases one reference; at zero releases each dependency once and unloads the
    /// bundle, leaving the objects already taken from it alone.
    void UnloadAssetBundle(const std::string& assetName);
    /// Loads the manifest of the current platform from
    /// "<root>/AssetBundles/<platform>/<platform>", root chosen as for bundles, and
    /// fills dependencieDic; a missing manifest logs "initlize failed the mainfest is none",
    /// one whose dependency lists hold more than kMaxDependencyEntries names in all is
    /// refused with one error line.
    void Initialize();
    /// As Initialize, with the folder that holds the AssetBundles folder given.
    void Initialize(const std::string& baseFolder);
    /// The platform's bundle folder name: "OSX", "StandaloneWindows", "iOS", "Android",
    /// "Linux" for desktop Linux, or empty for any other platform.
    static std::string GetPlatformForAssetBundles();
    /// The folder bundles are read from, ending in "/".
    static std::string AssetBundleFolder();

    // ---- remote files ----
    /// Fetches the url's bytes (afresh on every call) into
    /// "<persistent>/TempFile/<last url segment>", replacing an older copy only once the
    /// new one is complete, then calls doneCallBack. A last segment that is not a plain
    /// file name is refused with one error line and nothing is fetched; a body larger
    /// than the "DownloadMaxRemoteFileBytes" setting is refused as it arrives.
    void DownLoadRemoteFile(const std::string& url, CallBack doneCallBack = nullptr);
    /// Whether a url's last segment may be used as a file name.
    static bool IsSafeFileName(std::string_view name);

    std::vector<OperationPtr> httpList;
    std::stack<int, std::vector<int>> removeStack;
    std::unordered_map<std::string, OperationPtr> assetDic;
    std::map<std::string, BundlePtr> assetBundleDic; ///< loaded bundles; null after a failed load
    std::vector<OperationPtr> assetList;
    std::map<std::string, std::vector<std::string>> dependencieDic;
    std::map<std::string, int> assetBundleRefCountDic;
    std::shared_ptr<engine::AssetBundleManifest> assetBundleManifest;

    /// Most dependency names a manifest may list over all its bundles' full lists.
    static constexpr size_t kMaxDependencyEntries = size_t{1} << 21;

private:
    BundlePtr LoadedBundle(const std::string& assetName) const;
    /// Opens the bundle file and stores it, or an empty entry (one error line).
    BundlePtr OpenBundle(const std::string& assetName);
    /// Opens the bundle after its dependencies, each counted as LoadAssetBundle counts.
    BundlePtr LoadWithDependencies(const std::string& assetName);
    bool RefuseWhenDisposed(const std::string& url) const;

    engine::Subscription update_; // the dispatcher's call of OnUpdaten
    bool disposed_ = false;
};
