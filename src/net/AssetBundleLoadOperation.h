#pragma once
// One download: owns its engine request, converts the payload to the content type
// asked for when the request completes with status 200, and calls its subscribers.

#include <any>
#include <memory>
#include <optional>
#include <string>

#include "engine/WebRequest.h"
#include "net/AssetOperation.h"
#include "net/DownSuccessCallBack.h"
#include "net/DownloadContentType.h"

class AssetBundleLoadOperation : public AssetOperation {
public:
    /// Sends the request at once (30-second timeout, a WebRequestCert, the content
    /// type's size limit); an empty url logs "the url is null" and makes no request.
    AssetBundleLoadOperation(const std::string& url, DownloadContentType contentType,
                             DownSuccessCallBack callBack);
    /// The same with a size limit of its own (bytes, after decoding).
    AssetBundleLoadOperation(const std::string& url, DownloadContentType contentType,
                             DownSuccessCallBack callBack, uint64_t maxBytes);
    ~AssetBundleLoadOperation() override;

    /// No request, a request that reports an error, or a finished request.
    bool IsDone() override;
    /// Drops a failed request (one error line when its body passed the size limit);
    /// converts and reports a successful one once.
    void Update() override;
    /// A late subscriber: called at once when a result is held, otherwise at completion.
    void CallBackDone(DownSuccessCallBack callBack);
    /// Aborts and drops the request; the result stays.
    void Dispose() override;
    /// Dispose, then forget the result, the type and the subscribers.
    void Release();

    /// Whether the operation is over with nothing to hand out: a fresh request is
    /// then needed to fetch its url again.
    bool EndedWithoutResult() const { return !www && !downObject.has_value(); }

    std::unique_ptr<engine::WebRequest> www;
    std::any downObject;
    std::optional<DownloadContentType> objectType;
    DownSuccessCallBack doneCallBack;

    static constexpr int kTimeoutSeconds = 30;
};
