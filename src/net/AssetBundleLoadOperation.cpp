/*
 * Runs one download from request to typed result. The constructor configures and sends the
 * request, then repeated Update calls watch it: a failure releases everything, while a completed
 * request has its payload converted into downObject and passed to the subscribers. Conversion
 * happens in Update, so IsDone can already be true while downObject is still empty.
 */
#include "net/AssetBundleLoadOperation.h"

#include "engine/AssetBundle.h"
#include "engine/AudioClip.h"
#include "engine/Debug.h"
#include "net/DownloadLimits.h"
#include "net/WebRequestCert.h"

namespace {

std::unique_ptr<engine::WebRequest> CreateRequest(const std::string& url, DownloadContentType type) {
    switch (type) {
    case DownloadContentType::Text:
    case DownloadContentType::Bytes:
        return engine::WebRequest::Get(url);
    case DownloadContentType::Audio: {
        auto request = engine::WebRequest::GetAudioClip(url, engine::AudioType::MPEG);
        request->SetDownloadHandler(
            std::make_unique<engine::DownloadHandlerAudioClip>("", engine::AudioType::MPEG));
        return request;
    }
    // A manifest travels inside a bundle, so both types fetch the same way and differ only when
    // Update unpacks them.
    case DownloadContentType::Bundle:
    case DownloadContentType::BundleManifest:
        return engine::WebRequest::GetAssetBundle(url, 0);
    }
    return nullptr;
}

} // namespace

AssetBundleLoadOperation::AssetBundleLoadOperation(const std::string& url, DownloadContentType contentType,
                                                   DownSuccessCallBack callBack)
    : AssetBundleLoadOperation(url, contentType, std::move(callBack), DownloadLimits::MaxBytes(contentType)) {
}

// When the url is empty or the type unsupported, www stays null and the callback is not stored:
// IsDone is true at once and the callback is never called.
AssetBundleLoadOperation::AssetBundleLoadOperation(const std::string& url, DownloadContentType contentType,
                                                   DownSuccessCallBack callBack, uint64_t maxBytes) {
    if (url.empty()) {
        engine::Debug::LogError("the url is null");
        return;
    }
    www = CreateRequest(url, contentType);
    if (!www) {
        engine::Debug::LogError("the download type is not supported " + url);
        return;
    }
    // Limits and certificate handling are set before sending, so they cover the whole transfer.
    www->SetTimeout(kTimeoutSeconds);
    www->SetMaxBytes(maxBytes);
    www->SetCertificateHandler(std::make_unique<WebRequestCert>());
    www->SendWebRequest();
    objectType = contentType;
    doneCallBack = std::move(callBack);
}

AssetBundleLoadOperation::~AssetBundleLoadOperation() = default;

// Done does not mean success: waiters must check downObject.
bool AssetBundleLoadOperation::IsDone() {
    return !www || www->HasError() || www->isDone();
}

void AssetBundleLoadOperation::Update() {
    // A null www also leads to Release, so an Update after Dispose drops a result that Dispose had
    // kept. The size error is logged first because Release destroys the request it reads; later
    // passes find no request and stay silent.
    if (!www || www->HasError()) {
        // Other failures stay silent, as callers expect; an oversized body is a fault of
        // the file or the server that whoever deploys it must hear of.
        if (www && www->exceededMaxBytes())
            engine::Debug::LogError("the download is larger than " + std::to_string(www->maxBytes()) +
                                    " bytes, refused: " + www->url());
        Release();
        return;
    }
    // With no subscriber the payload stays unconverted until CallBackDone adds one. After delivery
    // the empty doneCallBack stops a second conversion here.
    if (!www->isDone() || www->responseCode() != 200 || !doneCallBack || !objectType) return;

    // Subscribers must cast to the exact type stored, such as shared_ptr<const std::string> for
    // Text. A null clip, bundle or handler leaves this empty, and nobody is called.
    std::any result;
    switch (*objectType) {
    case DownloadContentType::Audio:
        if (auto clip = engine::DownloadHandlerAudioClip::GetContent(*www)) result = clip;
        break;
    case DownloadContentType::Bytes:
        if (auto* handler = www->downloadHandler())
            result = std::make_shared<const std::vector<uint8_t>>(handler->TakeData());
        break;
    case DownloadContentType::Text:
        if (auto* handler = www->downloadHandler()) {
            auto bytes = handler->TakeData();
            result = std::make_shared<const std::string>(bytes.begin(), bytes.end());
        }
        break;
    case DownloadContentType::Bundle:
        if (auto bundle = engine::DownloadHandlerAssetBundle::GetContent(*www)) result = bundle;
        break;
    case DownloadContentType::BundleManifest:
        // A bundle without a readable manifest gives no result, like a failed request.
        if (auto bundle = engine::DownloadHandlerAssetBundle::GetContent(*www))
            if (auto manifest = bundle->LoadManifest()) result = manifest;
        break;
    }
    if (!result.has_value()) return;
    downObject = std::move(result);
    // Subscribers are called once; the operation is disposed in the same pass.
    DownSuccessCallBack subscribers = std::move(doneCallBack);
    // A moved-from object need not be empty, so it is cleared explicitly. downObject is already
    // set, so a subscriber that calls CallBackDone while running is served at once.
    doneCallBack = nullptr;
    subscribers(downObject);
}

void AssetBundleLoadOperation::CallBackDone(DownSuccessCallBack callBack) {
    if (downObject.has_value()) {
        if (callBack) callBack(downObject);
        return;
    }
    // Adds to the existing subscribers rather than replacing them.
    doneCallBack += callBack;
}

void AssetBundleLoadOperation::Dispose() {
    // Makes repeated calls harmless, including Release after Dispose.
    if (!www) return;
    www->Abort();
    www.reset();
}

void AssetBundleLoadOperation::Release() {
    Dispose();
    downObject.reset();
    objectType.reset();
    doneCallBack = nullptr;
}
