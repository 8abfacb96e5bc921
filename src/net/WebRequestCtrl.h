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
#include "engine/ListenerList.h"
#include "net/AssetBundleLoadOperation.h"

class WebRequestCtrl : public Singleton<WebRequestCtrl> {
public:
    using OperationPtr = std::shared_ptr<AssetBundleLoadOperation>;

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

    std::vector<OperationPtr> httpList;
    std::stack<int, std::vector<int>> removeStack;
    std::unordered_map<std::string, OperationPtr> assetDic;
    std::map<std::string, std::shared_ptr<void>> assetBundleDic; ///< loaded bundles by name
    std::vector<OperationPtr> assetList;
    std::map<std::string, std::vector<std::string>> dependencieDic;
    std::map<std::string, int> assetBundleRefCountDic;
    std::shared_ptr<void> assetBundleManifest;

private:
    bool RefuseWhenDisposed(const std::string& url) const;

    engine::Subscription update_; // the dispatcher's call of OnUpdaten
    bool disposed_ = false;
};
