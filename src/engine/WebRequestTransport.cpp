/*
 * Carries web requests over libcurl. SendWebRequest sorts the url into file or network, sets up an
 * easy handle and joins it to a multi handle shared by the process. StepAll then drives the
 * transfers and passes finished ones to Finish, which settles the outcome. A request in the shared
 * in-flight set has its easy handle attached to the multi handle, so Abort, StepAll and the
 * destructor take it out of both together.
 */
#include "engine/WebRequest.h"

#include <curl/curl.h>

#include <cstring>
#include <filesystem>
#include <unordered_set>

#include "engine/WebRequestTransport.h"

namespace engine {
namespace {

// One multi handle for the process; requests join it when sent and leave it when
// they finish, are aborted or are destroyed.
struct Transfers {
    CURLM* multi = nullptr;
    std::unordered_set<WebRequest*> inFlight;

    // Created on the first call. Code that reads `multi` directly relies on SendWebRequest having
    // called this before.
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

std::string FileUrlOf(const std::string& path) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(path, ec);
    std::string p = ec ? path : absolute.generic_string();
    return "file://" + PercentEncode(p, "/");
}

} // namespace

// A request may be destroyed in flight: its handle must leave the multi handle before it is
// cleaned up, and StepAll must not reach a freed request. The header list goes last, since the
// easy handle refers to it without a copy.
WebRequest::~WebRequest() {
    auto& state = State();
    if (easy_) {
        if (state.inFlight.erase(this)) curl_multi_remove_handle(state.multi, static_cast<CURL*>(easy_));
        curl_easy_cleanup(static_cast<CURL*>(easy_));
    }
    if (headerList_) curl_slist_free_all(static_cast<curl_slist*>(headerList_));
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
    if (UrlStartsWith(url_, "file://")) {
        isFile_ = true;
    } else if (!UrlStartsWith(url_, "http://") && !UrlStartsWith(url_, "https://")) {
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
    // StepAll gets from a finished easy handle back to its request through this pointer.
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
    if (certificateHandler_ && UrlStartsWith(url_, "https://")) {
        // The handler is shown the certificate of this request's own handshake.
        curl_easy_setopt(easy, CURLOPT_CERTINFO, 1L);
        curl_easy_setopt(easy, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(easy, CURLOPT_FORBID_REUSE, 1L);
    }
    if (method_ == "POST") {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE, static_cast<long>(body_.size()));
        // libcurl keeps this pointer without copying the bytes, so body_ must stay unchanged until
        // the transfer ends. The size is given separately because the body may contain zero bytes.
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
    // Inserted after the add has succeeded; if it failed, the destructor has nothing to detach and
    // just cleans up the easy handle.
    state.inFlight.insert(this);
    EnsureRequestPump();
}

void WebRequest::Abort() {
    // Aborting an unsent request also marks it as sent, so a later SendWebRequest cannot start it.
    // A finished request keeps its result.
    if (isDone() || !sent_) {
        if (!sent_) sent_ = true;
        if (!isDone()) Fail(WebRequestResult::ConnectionError, "Request aborted");
        return;
    }
    auto& state = State();
    if (easy_ && state.inFlight.erase(this)) curl_multi_remove_handle(state.multi, static_cast<CURL*>(easy_));
    Fail(WebRequestResult::ConnectionError, "Request aborted");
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
        // Read before the handle is removed, as removal invalidates the message. The request
        // leaves the set before Finish, so its destructor will not detach the handle a second
        // time.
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
        CompleteResponse(); // the body passed its limit: that, not the write error, is the failure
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

    if (certificateHandler_ && UrlStartsWith(url_, "https://")) {
        curl_certinfo* info = nullptr;
        std::string pem;
        if (curl_easy_getinfo(easy, CURLINFO_CERTINFO, &info) == CURLE_OK && info && info->num_of_certs > 0) {
            // Entry 0 of the chain is the server's own certificate, listed as "name:value"
            // strings; skipping the 5 characters of "Cert:" leaves the PEM text. If there is none,
            // the request is refused without asking the handler.
            for (curl_slist* s = info->certinfo[0]; s; s = s->next)
                if (std::strncmp(s->data, "Cert:", 5) == 0) pem = s->data + 5;
        }
        auto bytes = std::span(reinterpret_cast<const uint8_t*>(pem.data()), pem.size());
        if (pem.empty() || !certificateHandler_->ValidateCertificate(bytes)) {
            Fail(WebRequestResult::ConnectionError, "the server certificate was refused");
            return;
        }
    }

    CompleteResponse();
}

} // namespace engine
