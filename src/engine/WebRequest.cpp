#include "engine/WebRequest.h"

#include <curl/curl.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <unordered_set>

#include <fmt/format.h>
#include <zlib.h>

#include "engine/AssetBundle.h"
#include "engine/AudioClip.h"
#include "engine/AudioDecode.h"
#include "engine/World.h"

namespace engine {
namespace {

// One multi handle for the process; requests join it when sent and leave it when
// they finish, are aborted or are destroyed.
struct Transfers {
    CURLM* multi = nullptr;
    std::unordered_set<WebRequest*> inFlight;

    CURLM* Multi() {
        if (!multi) {
            curl_global_init(CURL_GLOBAL_DEFAULT);
            multi = curl_multi_init();
        }
        return multi;
    }
};

Transfers& State() {
    static Transfers transfers;
    return transfers;
}

// Steps the transfers in the input phase of the world that sent them.
class WebRequestPump : public WorldService {
public:
    explicit WebRequestPump(World& world) {
        hook_ = world.AddPhaseHook(FramePhase::Input, [] { WebRequest::StepAll(); });
    }

private:
    Subscription hook_;
};

bool StartsWith(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

/// RFC 3986 percent-encoding; `keep` lists further characters left as they are.
std::string PercentEncode(std::string_view text, std::string_view keep) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' ||
            keep.find(c) != std::string_view::npos) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 15]);
        }
    }
    return out;
}

std::string FileUrlOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::string p = ec ? path : absolute.generic_string();
    return "file://" + PercentEncode(p, "/");
}

std::string StemOf(const std::string& url) {
    std::string s = url.substr(0, url.find_first_of("?#"));
    size_t slash = s.find_last_of('/');
    if (slash != std::string::npos) s = s.substr(slash + 1);
    size_t dot = s.find_last_of('.');
    return dot == std::string::npos ? s : s.substr(0, dot);
}

} // namespace

// ---- Download handlers ----

void DownloadHandler::ReceiveData(std::span<const uint8_t> chunk) {
    data_.insert(data_.end(), chunk.begin(), chunk.end());
}

bool DownloadHandler::Complete(const std::string&, std::string&) {
    return true;
}

DownloadHandlerAudioClip::DownloadHandlerAudioClip(std::string url, AudioType audioType)
    : url_(std::move(url)), audioType_(audioType) {}

bool DownloadHandlerAudioClip::Complete(const std::string& requestUrl, std::string& error) {
    if (audioType_ != AudioType::MPEG) {
        error = "the audio type is not supported";
        return false;
    }
    std::string decodeError;
    clip_ =
        AudioDecode::DecodeMp3(std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()),
                               StemOf(url_.empty() ? requestUrl : url_), &decodeError);
    if (!clip_) {
        error = decodeError.empty() ? "the audio data could not be decoded" : decodeError;
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> DownloadHandlerAudioClip::GetContent(const WebRequest& www) {
    auto* handler = dynamic_cast<DownloadHandlerAudioClip*>(www.downloadHandler());
    return handler ? handler->audioClip() : nullptr;
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(std::string url, uint32_t crc)
    : url_(std::move(url)), crc_(crc) {}

bool DownloadHandlerAssetBundle::Complete(const std::string&, std::string& error) {
    if (crc_ != 0) {
        uLong crc = crc32(0L, Z_NULL, 0);
        for (size_t done = 0; done < data_.size();) {
            uInt n = static_cast<uInt>(std::min<size_t>(data_.size() - done, 1u << 30));
            crc = crc32(crc, data_.data() + done, n);
            done += n;
        }
        if (static_cast<uint32_t>(crc) != crc_) {
            error = "the asset bundle does not match its CRC";
            return false;
        }
    }
    // The bundle keeps the body it reads from; the handler's copy is handed over.
    bundle_ = AssetBundle::LoadFromMemory(std::move(data_), &error);
    data_.clear();
    return bundle_ != nullptr;
}

std::shared_ptr<AssetBundle> DownloadHandlerAssetBundle::GetContent(const WebRequest& www) {
    auto* handler = dynamic_cast<DownloadHandlerAssetBundle*>(www.downloadHandler());
    return handler ? handler->assetBundle() : nullptr;
}

// ---- Construction ----

WebRequest::WebRequest(std::string url, std::string method)
    : url_(std::move(url)), method_(std::move(method)) {}

std::unique_ptr<WebRequest> WebRequest::Get(std::string url) {
    auto request = std::unique_ptr<WebRequest>(new WebRequest(std::move(url), "GET"));
    request->SetDownloadHandler(std::make_unique<DownloadHandlerBuffer>());
    return request;
}

std::unique_ptr<WebRequest> WebRequest::Post(std::string url,
                                             const std::map<std::string, std::string>& form) {
    auto request = std::unique_ptr<WebRequest>(new WebRequest(std::move(url), "POST"));
    std::string body;
    for (const auto& [key, value] : form) {
        if (!body.empty()) body.push_back('&');
        body += PercentEncode(key, "");
        body.push_back('=');
        body += PercentEncode(value, "");
    }
    request->SetRequestBody(std::vector<uint8_t>(body.begin(), body.end()),
                            "application/x-www-form-urlencoded");
    request->SetDownloadHandler(std::make_unique<DownloadHandlerBuffer>());
    return request;
}

std::unique_ptr<WebRequest> WebRequest::GetAudioClip(std::string url, AudioType audioType) {
    auto request = std::unique_ptr<WebRequest>(new WebRequest(url, "GET"));
    request->SetDownloadHandler(std::make_unique<DownloadHandlerAudioClip>(std::move(url), audioType));
    return request;
}

std::unique_ptr<WebRequest> WebRequest::GetAssetBundle(std::string url, uint32_t crc) {
    auto request = std::unique_ptr<WebRequest>(new WebRequest(url, "GET"));
    request->SetDownloadHandler(std::make_unique<DownloadHandlerAssetBundle>(std::move(url), crc));
    return request;
}

WebRequest::~WebRequest() {
    auto& state = State();
    if (easy_) {
        if (state.inFlight.erase(this)) curl_multi_remove_handle(state.multi, static_cast<CURL*>(easy_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
    }
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
}

void WebRequest::SetRequestBody(std::vector<uint8_t> body, std::string contentType) {
    body_ = std::move(body);
    contentType_ = std::move(contentType);
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    headers_.push_back(name + ": " + value);
}

// ---- Sending ----

void WebRequest::SendWebRequest() {
    if (sent_) return;
    sent_ = true;
    if (!unsupported_.empty()) {
        Fail(WebRequestResult::DataProcessingError, unsupported_);
        return;
    }
    std::string target = url_;
    if (url_.empty()) {
        Fail(WebRequestResult::ConnectionError, "the url is empty");
        return;
    }
    if (StartsWith(url_, "file://")) {
        isFile_ = true;
    } else if (!StartsWith(url_, "http://") && !StartsWith(url_, "https://")) {
        if (url_.find("://") != std::string::npos) {
            Fail(WebRequestResult::ConnectionError, "the url scheme is not supported");
            return;
        }
        isFile_ = true;
        target = FileUrlOf(url_);
    }

    CURL* easy = curl_easy_init();
    if (!easy) {
        Fail(WebRequestResult::ConnectionError, "the request could not be created");
        return;
    }
    State().Multi();
    easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, target.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, this);
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, isFile_ ? "file" : "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    // A redirect may never lead from the network to a local file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_USERAGENT, "dragons");
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WebRequest::OnWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    if (timeout_ > 0) curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeout_) * 1000L);
    if (certificateHandler_ && StartsWith(url_, "https://")) {
        // The handler is shown the certificate of this request's own handshake.
        curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    if (method_ == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS,
                         body_.empty() ? "" : reinterpret_cast<const char*>(body_.data()));
    }
    curl_slist* list = nullptr;
    if (!contentType_.empty()) list = curl_slist_append(list, ("Content-Type: " + contentType_).c_str());
    for (const auto& h : headers_)
        list = curl_slist_append(list, h.c_str());
    if (list) {
        headerList_ = list;
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, list);
    }

    auto& state = State();
    if (curl_multi_add_handle(state.multi, easy) != CURLM_OK) {
        Fail(WebRequestResult::ConnectionError, "the request could not be started");
        return;
    }
    state.inFlight.insert(this);
    if (World::HasCurrent()) World::Current().GetService<WebRequestPump>();
}

void WebRequest::Abort() {
    if (isDone() || !sent_) {
        if (!sent_) sent_ = true;
        if (!isDone()) Fail(WebRequestResult::ConnectionError, "Request aborted");
        return;
    }
    auto& state = State();
    if (easy_ && state.inFlight.erase(this)) curl_multi_remove_handle(state.multi, static_cast<CURL*>(easy_));
    Fail(WebRequestResult::ConnectionError, "Request aborted");
}

size_t WebRequest::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    size_t n = size * count;
    // The bytes come here already decoded, so a small compressed body cannot grow past
    // the limit either; returning short makes the transfer stop with a write error.
    if (request->maxBytes_ > 0 && n > request->maxBytes_ - request->received_) {
        request->exceededMaxBytes_ = true;
        return 0;
    }
    request->received_ += n;
    if (request->downloadHandler_)
        request->downloadHandler_->ReceiveData({reinterpret_cast<const uint8_t*>(data), n});
    return n;
}

void WebRequest::Fail(WebRequestResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
}

// ---- Stepping ----

void WebRequest::StepAll() {
    auto& state = State();
    if (!state.multi || state.inFlight.empty()) return;
    int running = 0;
    curl_multi_perform(state.multi, &running);
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(state.multi, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        WebRequest* request = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &request);
        CURLcode code = msg->data.result;
        curl_multi_remove_handle(state.multi, msg->easy_handle);
        if (request && state.inFlight.erase(request)) request->Finish(code);
    }
}

int WebRequest::InFlightCount() {
    return static_cast<int>(State().inFlight.size());
}

void WebRequest::Finish(int curlCode) {
    CURL* easy = static_cast<CURL*>(easy_);
    long status = 0;
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
    responseCode_ = status;
    if (exceededMaxBytes_) {
        if (downloadHandler_) downloadHandler_->TakeData(); // a partial body is never handed out
        Fail(WebRequestResult::DataProcessingError,
             fmt::format("the body is larger than {} bytes", maxBytes_));
        return;
    }
    if (curlCode != CURLE_OK) {
        CURLcode code = static_cast<CURLcode>(curlCode);
        Fail(WebRequestResult::ConnectionError, code == CURLE_OPERATION_TIMEDOUT
                                                    ? std::string("Request timeout")
                                                    : std::string(curl_easy_strerror(code)));
        return;
    }
    if (isFile_) responseCode_ = 200;

    if (certificateHandler_ && StartsWith(url_, "https://")) {
        curl_certinfo* info = nullptr;
        std::string pem;
        if (curl_easy_getinfo(easy, CURLINFO_CERTINFO, &info) == CURLE_OK && info && info->num_of_certs > 0) {
            for (curl_slist* s = info->certinfo[0]; s; s = s->next)
                if (std::strncmp(s->data, "Cert:", 5) == 0) pem = s->data + 5;
        }
        auto bytes = std::span(reinterpret_cast<const uint8_t*>(pem.data()), pem.size());
        if (pem.empty() || !certificateHandler_->ValidateCertificate(bytes)) {
            Fail(WebRequestResult::ConnectionError, "the server certificate was refused");
            return;
        }
    }

    if (responseCode_ >= 400) {
        Fail(WebRequestResult::ProtocolError, fmt::format("HTTP/1.1 {}", responseCode_));
        return;
    }
    std::string error;
    if (downloadHandler_ && !downloadHandler_->Complete(url_, error)) {
        Fail(WebRequestResult::DataProcessingError, std::move(error));
        return;
    }
    result_ = WebRequestResult::Success;
}

} // namespace engine
