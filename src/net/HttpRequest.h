#pragma once
// Text HTTP calls run as coroutines on a scene component: a GET of a url or a POST of
// form fields, the trimmed reply handed to a callback. The callback runs once, in the
// frame the request is seen complete, whatever the status: a caller that must tell
// success from failure recognises the reply's content. A reply larger than the
// "HttpMaxReplyBytes" setting is stopped as it arrives and answered as empty text,
// with one error line.

#include <functional>
#include <map>
#include <string>

#include "core/MonoSingleton.h"
#include "engine/Coroutine.h"

class HttpRequest : public MonoSingleton<HttpRequest> {
public:
    static constexpr const char* kTypeName = "HttpRequest";
    using TextCallBack = std::function<void(const std::string&)>;

    /// Starts SendGetHttp; the callback may be empty.
    void HttpGet(const std::string& url, TextCallBack callBack);
    /// Starts SendPostHttp with the fields as an HTML form body.
    void HttpPost(const std::string& url, const std::map<std::string, std::string>& dic,
                  TextCallBack callBack);

    static engine::Coroutine SendGetHttp(std::string url, TextCallBack callBack);
    static engine::Coroutine SendPostHttp(std::string url, std::map<std::string, std::string> dic,
                                          TextCallBack callBack);

    /// Leading and trailing white space removed.
    static std::string Trim(std::string_view text);
};
