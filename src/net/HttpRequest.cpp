/*
 * Runs text requests as coroutines: HttpGet and HttpPost start one, which builds the request and
 * awaits Complete. Complete sets the size limit, sends, waits until the request is done and passes
 * the trimmed text to the callback, so both kinds of request end in the same way.
 */
#include "net/HttpRequest.h"

#include <memory>

#include "engine/Debug.h"
#include "engine/WebRequest.h"
#include "net/DownloadLimits.h"

namespace {

// The coroutine owns the request through its parameter, which keeps the raw pointer used by the
// wait valid until the callback has returned.
engine::Coroutine Complete(std::unique_ptr<engine::WebRequest> request, HttpRequest::TextCallBack callBack) {
    request->SetMaxBytes(DownloadLimits::MaxHttpReplyBytes());
    request->SendWebRequest();
    engine::WebRequest* www = request.get();
    co_await engine::WaitUntil{[www] { return www->isDone(); }};
    // An oversized reply reaches the callback as empty text, like a reply that never came.
    if (www->exceededMaxBytes())
        engine::Debug::LogError("the reply is larger than " + std::to_string(www->maxBytes()) +
                                " bytes, refused: " + www->url());
    // Without a download handler the text is empty, and the callback still runs.
    std::string text = www->downloadHandler() ? www->downloadHandler()->text() : std::string();
    if (callBack) callBack(HttpRequest::Trim(text));
}

} // namespace

void HttpRequest::HttpGet(const std::string& url, TextCallBack callBack) {
    StartCoroutine(SendGetHttp(url, std::move(callBack)));
}

void HttpRequest::HttpPost(const std::string& url, const std::map<std::string, std::string>& dic,
                           TextCallBack callBack) {
    StartCoroutine(SendPostHttp(url, dic, std::move(callBack)));
}

// Parameters are taken by value because the coroutine can outlive the caller's strings.
engine::Coroutine HttpRequest::SendGetHttp(std::string url, TextCallBack callBack) {
    co_await Complete(engine::WebRequest::Get(std::move(url)), std::move(callBack));
}

engine::Coroutine HttpRequest::SendPostHttp(std::string url, std::map<std::string, std::string> dic,
                                            TextCallBack callBack) {
    co_await Complete(engine::WebRequest::Post(std::move(url), dic), std::move(callBack));
}

// For " ok\r\n" begin stops at 1 and end at 3, which leaves "ok". Text of white space alone moves
// begin up to end and gives an empty string.
std::string HttpRequest::Trim(std::string_view text) {
    auto isSpace = [](char c) {
        return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
    };
    size_t begin = 0, end = text.size();
    while (begin < end && isSpace(text[begin]))
        ++begin;
    while (end > begin && isSpace(text[end - 1]))
        --end;
    return std::string(text.substr(begin, end - begin));
}
