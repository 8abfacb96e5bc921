// The browser's transport for WebRequest: HTTP and HTTPS through the browser's fetch
// (emscripten_fetch), packaged and persistent files from the page's file system.
// The browser makes the standard certificate checks itself and shows the page no
// certificate, so a request's certificate handler is not asked there. Completions
// arrive between frames and are handed to their requests in the next input phase,
// as on the desktop.

#include "engine/WebRequest.h"

#include <emscripten/emscripten.h>
#include <emscripten/fetch.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "engine/WebRequestTransport.h"

namespace engine {
namespace {

struct Transfers {
    std::unordered_set<WebRequest*> inFlight;
    std::vector<emscripten_fetch_t*> finished;                // callbacks seen since the last step
    std::unordered_map<emscripten_fetch_t*, uint64_t> limits; // body limits of the requests that set one
    std::vector<emscripten_fetch_t*> tooLarge;                // past their limit while arriving
};

Transfers& State() {
    static Transfers transfers;
    return transfers;
}

void OnFetchDone(emscripten_fetch_t* fetch) {
    State().finished.push_back(fetch);
}

// A body bigger than its request's limit (as announced, or as it arrives) is stopped at
// the next step; a fetch cannot be closed from inside its own callback.
void OnFetchProgress(emscripten_fetch_t* fetch) {
    auto& state = State();
    auto it = state.limits.find(fetch);
    if (it == state.limits.end()) return;
    const uint64_t arrived = fetch->dataOffset + fetch->numBytes;
    if (arrived > it->second || fetch->totalBytes > it->second) {
        state.tooLarge.push_back(fetch);
        state.limits.erase(it); // told once
    }
}

/// Forgets a fetch that is closed: nothing may find it any more.
void Forget(emscripten_fetch_t* fetch) {
    auto& state = State();
    std::erase(state.finished, fetch);
    std::erase(state.tooLarge, fetch);
    state.limits.erase(fetch);
}

/// The file path a file url names, percent-decoding it.
std::string PathOfFileUrl(const std::string& url) {
    std::string path = url.substr(std::strlen("file://"));
    std::string out;
    for (size_t i = 0; i < path.size(); ++i) {
        if (path[i] == '%' && i + 2 < path.size() && std::isxdigit(static_cast<unsigned char>(path[i + 1])) &&
            std::isxdigit(static_cast<unsigned char>(path[i + 2]))) {
            out.push_back(static_cast<char>(std::stoi(path.substr(i + 1, 2), nullptr, 16)));
            i += 2;
        } else {
            out.push_back(path[i]);
        }
    }
    return out;
}

// Request state the header keeps as opaque pointers: easy_ holds the fetch,
// headerList_ the moment the request was sent (for telling a timeout apart).
struct Sent {
    double startMs = 0;
};

} // namespace

WebRequest::~WebRequest() {
    auto& state = State();
    state.inFlight.erase(this);
    if (easy_) {
        auto* fetch = static_cast<emscripten_fetch_t*>(easy_);
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch); // calls the error callback while still in flight
        Forget(fetch);
    }
    delete static_cast<Sent*>(headerList_);
}

void WebRequest::SendWebRequest() {
    if (sent_) return;
    sent_ = true;
    if (!unsupported_.empty()) {
        Fail(WebRequestResult::DataProcessingError, unsupported_);
        return;
    }
    if (url_.empty()) {
        Fail(WebRequestResult::ConnectionError, "the url is empty");
        return;
    }
    if (!UrlStartsWith(url_, "http://") && !UrlStartsWith(url_, "https://")) {
        if (!UrlStartsWith(url_, "file://") && url_.find("://") != std::string::npos) {
            Fail(WebRequestResult::ConnectionError, "the url scheme is not supported");
            return;
        }
        // A file is read in the next step, so a read never completes inside the call.
        isFile_ = true;
        State().inFlight.insert(this);
        EnsureRequestPump();
        return;
    }

    emscripten_fetch_attr_t attr;
    emscripten_fetch_attr_init(&attr);
    std::snprintf(attr.requestMethod, sizeof attr.requestMethod, "%s", method_.c_str());
    attr.attributes = EMSCRIPTEN_FETCH_LOAD_TO_MEMORY;
    attr.onsuccess = OnFetchDone;
    attr.onerror = OnFetchDone;
    if (maxBytes_ > 0) attr.onprogress = OnFetchProgress;
    attr.userData = this;
    if (timeout_ > 0) attr.timeoutMSecs = static_cast<unsigned long>(timeout_) * 1000ul;
    // "Name: value" lines into the name, value, ..., null list fetch takes.
    std::vector<std::string> pairs;
    if (!contentType_.empty()) pairs.insert(pairs.end(), {"Content-Type", contentType_});
    for (const auto& h : headers_) {
        const size_t colon = h.find(':');
        pairs.push_back(h.substr(0, colon));
        pairs.push_back(colon == std::string::npos ? "" : h.substr(h.find_first_not_of(' ', colon + 1)));
    }
    std::vector<const char*> list;
    for (const auto& p : pairs)
        list.push_back(p.c_str());
    list.push_back(nullptr);
    attr.requestHeaders = list.data();
    if (method_ == "POST") {
        attr.requestData = reinterpret_cast<const char*>(body_.data());
        attr.requestDataSize = body_.size();
    }
    headerList_ = new Sent{emscripten_get_now()};
    emscripten_fetch_t* fetch = emscripten_fetch(&attr, url_.c_str());
    if (!fetch) {
        Fail(WebRequestResult::ConnectionError, "the request could not be started");
        return;
    }
    easy_ = fetch;
    if (maxBytes_ > 0) State().limits[fetch] = maxBytes_;
    State().inFlight.insert(this);
    EnsureRequestPump();
}

void WebRequest::Abort() {
    if (isDone() || !sent_) {
        if (!sent_) sent_ = true;
        if (!isDone()) Fail(WebRequestResult::ConnectionError, "Request aborted");
        return;
    }
    State().inFlight.erase(this);
    if (easy_) {
        auto* fetch = static_cast<emscripten_fetch_t*>(easy_);
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        Forget(fetch);
        easy_ = nullptr;
    }
    Fail(WebRequestResult::ConnectionError, "Request aborted");
}

void WebRequest::StepAll() {
    auto& state = State();
    // Files first: each is read whole in one step.
    std::vector<WebRequest*> files;
    for (WebRequest* request : state.inFlight)
        if (request->isFile_) files.push_back(request);
    for (WebRequest* request : files) {
        state.inFlight.erase(request);
        request->Finish(0);
    }
    // Bodies past their limit stop here: the request fails as the desktop's does.
    for (emscripten_fetch_t* fetch : std::exchange(state.tooLarge, {})) {
        auto* request = static_cast<WebRequest*>(fetch->userData);
        if (!request || !state.inFlight.erase(request)) continue;
        request->responseCode_ = fetch->status;
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        Forget(fetch);
        request->easy_ = nullptr;
        request->exceededMaxBytes_ = true;
        request->CompleteResponse();
    }
    auto finished = std::exchange(state.finished, {});
    for (emscripten_fetch_t* fetch : finished) {
        auto* request = static_cast<WebRequest*>(fetch->userData);
        if (request && state.inFlight.erase(request)) request->Finish(1);
    }
}

int WebRequest::InFlightCount() {
    return static_cast<int>(State().inFlight.size());
}

void WebRequest::Finish(int fromFetch) {
    if (!fromFetch) {
        const std::string path = UrlStartsWith(url_, "file://") ? PathOfFileUrl(url_) : url_;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            Fail(WebRequestResult::ConnectionError, "Couldn't read a file:// file");
            return;
        }
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!bytes.empty()) OnWrite(bytes.data(), 1, bytes.size(), this);
        responseCode_ = 200;
    } else {
        auto* fetch = static_cast<emscripten_fetch_t*>(easy_);
        responseCode_ = fetch->status;
        const bool failed = fetch->status == 0 || fetch->status == static_cast<unsigned short>(-1);
        if (!failed && fetch->numBytes > 0)
            OnWrite(const_cast<char*>(fetch->data), 1, static_cast<size_t>(fetch->numBytes), this);
        fetch->userData = nullptr;
        emscripten_fetch_close(fetch);
        Forget(fetch);
        easy_ = nullptr;
        if (failed) {
            responseCode_ = 0;
            const double elapsed = emscripten_get_now() - static_cast<Sent*>(headerList_)->startMs;
            const bool timedOut = timeout_ > 0 && elapsed >= timeout_ * 1000.0 - 50.0;
            Fail(WebRequestResult::ConnectionError,
                 timedOut ? "Request timeout" : "Cannot connect to destination host");
            return;
        }
    }
    CompleteResponse();
}

} // namespace engine
