#include "net/WebRequestCtrl.h"

#include "core/MonoUpdateManager.h"
#include "engine/Debug.h"

void WebRequestCtrl::Init() {
    httpList.clear();
    assetDic.clear();
    assetList.clear();
    assetBundleDic.clear();
    dependencieDic.clear();
    assetBundleRefCountDic.clear();
    // The index stack is reused from frame to frame; give it room once.
    std::vector<int> storage;
    storage.reserve(64);
    removeStack = std::stack<int, std::vector<int>>(std::move(storage));
    disposed_ = false;
    update_ = MonoUpdateManager::RegisterUpdate(CallBack::Bind(this, &WebRequestCtrl::OnUpdaten));
}

void WebRequestCtrl::Dispose() {
    for (auto& [url, op] : assetDic) {
        op->Dispose();
        op->downObject.reset();
        op->objectType.reset();
        op->doneCallBack = nullptr;
    }
    assetDic.clear();
    httpList.clear();
    assetList.clear();
    disposed_ = true;
    update_.Reset();
}

bool WebRequestCtrl::RefuseWhenDisposed(const std::string& url) const {
    // A disposed manager no longer steps anything: a request taken now would never run.
    if (!disposed_) return false;
    engine::Debug::LogError("the download manager is disposed, request refused: " + url);
    return true;
}

void WebRequestCtrl::DownLoadAsset(const std::string& url, DownloadContentType type,
                                   DownSuccessCallBack callBack) {
    if (RefuseWhenDisposed(url)) return;
    auto it = assetDic.find(url);
    if (it != assetDic.end() && !it->second->EndedWithoutResult()) {
        OperationPtr joined = it->second; // a cached answer's callback may dispose the manager
        joined->CallBackDone(std::move(callBack));
        return;
    }
    auto op = std::make_shared<AssetBundleLoadOperation>(url, type, std::move(callBack));
    assetDic[url] = op;
    assetList.push_back(std::move(op));
}

void WebRequestCtrl::HttpSend(const std::string& url, DownloadContentType type,
                              DownSuccessCallBack callBack) {
    if (RefuseWhenDisposed(url)) return;
    httpList.push_back(std::make_shared<AssetBundleLoadOperation>(url, type, std::move(callBack)));
}

void WebRequestCtrl::OnUpdaten() {
    if (disposed_) return;

    // Download list: backwards, so removing an entry leaves the indices still to visit alone.
    for (size_t i = assetList.size(); i-- > 0;) {
        if (i >= assetList.size()) continue; // a callback shortened the list
        // Held while stepped: a subscriber may dispose the manager, which drops the lists.
        OperationPtr op = assetList[i];
        op->Update();
        if (disposed_) return;
        if (i < assetList.size() && assetList[i] == op && op->IsDone()) {
            op->Dispose();
            assetList.erase(assetList.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }

    // One-shot list: forwards over the current count, finished indices onto the stack.
    if (httpList.empty()) return;
    for (size_t i = 0; i < httpList.size(); ++i) {
        OperationPtr op = httpList[i];
        op->Update();
        if (disposed_) return;
        if (op->IsDone()) {
            op->Dispose();
            removeStack.push(static_cast<int>(i));
        }
    }
    while (!removeStack.empty()) {
        size_t index = static_cast<size_t>(removeStack.top());
        removeStack.pop();
        if (index >= httpList.size()) continue;
        httpList[index]->Release();
        httpList.erase(httpList.begin() + static_cast<std::ptrdiff_t>(index));
    }
}
