/*
 * Builds web requests, gathers their response bodies and settles their results. Each factory pairs
 * a request with the download handler that will interpret the body. During the transfer OnWrite
 * passes chunks to that handler while counting them against the byte limit. CompleteResponse then
 * checks the limit, the HTTP status and the handler's verdict, in that order, and ends in either
 * Success or a call to Fail. WebRequestPump ties the stepping of transfers to a world's frame.
 */
#include "engine/WebRequest.h"

#include <cctype>

#include <fmt/format.h>

#include "engine/AssetBundle.h"
#include "engine/AudioClip.h"
#include "engine/AudioDecode.h"
#include "engine/Crc32.h"
#include "engine/WebRequestTransport.h"
#include "engine/World.h"

namespace engine {
namespace {

// Steps the transfers in the input phase of the world that sent them.
class WebRequestPump : public WorldService {
public:
    explicit WebRequestPump(World& world) {
        hook_ = world.AddPhaseHook(FramePhase::Input, [] { WebRequest::StepAll(); });
    }

private:
    // Held as a member so that the subscription lasts as long as the service.
    Subscription hook_;
};

} // namespace

void EnsureRequestPump() {
    // Called for the service itself, not its return value. Without a current world there is no
    // frame to hook into, so nothing happens.
    if (World::HasCurrent()) World::Current().GetService<WebRequestPump>();
}

// Only s is lowercased, so the prefix must be given in lower case: "FILE:a" matches "file:", but
// no string matches "FILE:".
bool UrlStartsWith(const std::string& s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// Works byte by byte, so a character outside ASCII becomes several escapes: a space gives %20, and
// a UTF-8 é gives %C3%A9.
std::string PercentEncode(std::string_view text, std::string_view keep) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    // Unsigned, because a negative char is outside what isalnum accepts and would shift to a
    // negative index into hex.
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

namespace {

std::string StemOf(const std::string& url) {
    // The query and fragment go first, so that a slash or dot inside them is not taken for part of
    // the path: "a/theme.v2.mp3?x=b/c.d" gives "theme.v2".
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

// The plain handler accepts any body. An override returns false and fills in the error to fail the
// whole request.
bool DownloadHandler::Complete(const std::string&, std::string&) {
    return true;
}

DownloadHandlerAudioClip::DownloadHandlerAudioClip(std::string url, AudioType audioType)
    : url_(std::move(url)), audioType_(audioType) {}

bool DownloadHandlerAudioClip::Complete(const std::string& requestUrl, std::string& error) {
    // The type is checked before any decoding, as MP3 is the only format decoded here.
    if (audioType_ != AudioType::MPEG) {
        error = "the audio type is not supported";
        return false;
    }
    std::string decodeError;
    clip_ =
        AudioDecode::DecodeMp3(std::string_view(reinterpret_cast<const char*>(data_.data()), data_.size()),
                               StemOf(url_.empty() ? requestUrl : url_), &decodeError);
    if (!clip_) {
        // The decoder may leave its message empty, and the caller still needs a reason to show.
        error = decodeError.empty() ? "the audio data could not be decoded" : decodeError;
        return false;
    }
    return true;
}

std::shared_ptr<AudioClip> DownloadHandlerAudioClip::GetContent(const WebRequest& www) {
    // The cast gives null when the request carries another kind of handler, or none, and the
    // caller then gets null.
    auto* handler = dynamic_cast<DownloadHandlerAudioClip*>(www.downloadHandler());
    return handler ? handler->audioClip() : nullptr;
}

DownloadHandlerAssetBundle::DownloadHandlerAssetBundle(std::string url, uint32_t crc)
    : url_(std::move(url)), crc_(crc) {}

bool DownloadHandlerAssetBundle::Complete(const std::string&, std::string& error) {
    // A crc of 0 turns the check off. The sum has to be taken before the body is moved into the
    // bundle.
    if (crc_ != 0) {
        if (Crc32(data_) != crc_) {
            error = "the asset bundle does not match its CRC";
            return false;
        }
    }
    // The bundle keeps the body it reads from; the handler's copy is handed over.
    bundle_ = AssetBundle::LoadFromMemory(std::move(data_), &error);
    // A moved-from vector has unspecified contents, so it is emptied explicitly.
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
    // The map yields keys in sorted order, so {b: "2", a: "x y"} becomes "a=x%20y&b=2". An empty
    // form sends an empty body.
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
    // The url is copied here because the handler takes the original by move on the next line.
    auto request = std::unique_ptr<WebRequest>(new WebRequest(url, "GET"));
    request->SetDownloadHandler(std::make_unique<DownloadHandlerAudioClip>(std::move(url), audioType));
    return request;
}

std::unique_ptr<WebRequest> WebRequest::GetAssetBundle(std::string url, uint32_t crc) {
    auto request = std::unique_ptr<WebRequest>(new WebRequest(url, "GET"));
    request->SetDownloadHandler(std::make_unique<DownloadHandlerAssetBundle>(std::move(url), crc));
    return request;
}

void WebRequest::SetRequestBody(std::vector<uint8_t> body, std::string contentType) {
    body_ = std::move(body);
    contentType_ = std::move(contentType);
}

void WebRequest::SetRequestHeader(const std::string& name, const std::string& value) {
    // Appends without looking for an earlier header of that name, so setting one twice leaves both
    // lines.
    headers_.push_back(name + ": " + value);
}

size_t WebRequest::OnWrite(char* data, size_t size, size_t count, void* self) {
    auto* request = static_cast<WebRequest*>(self);
    size_t n = size * count;
    // The bytes come here already decoded, so a small compressed body cannot grow past
    // the limit either; returning short makes the transfer stop with a write error.
    if (request->maxBytes_ > 0 && n > request->maxBytes_ - request->received_) {
        // A chunk is refused whole: with a limit of 100 and 90 bytes received, 10 more fit and 11
        // do not. Comparing with the remainder avoids a sum that could wrap. The flag tells
        // CompleteResponse why the transfer stopped.
        request->exceededMaxBytes_ = true;
        return 0;
    }
    // Counted even without a handler, so the limit also holds for a body that is discarded.
    request->received_ += n;
    if (request->downloadHandler_)
        request->downloadHandler_->ReceiveData({reinterpret_cast<const uint8_t*>(data), n});
    return n;
}

void WebRequest::CompleteResponse() {
    // Tested before the status, so an oversized error page is reported as too large and not by its
    // code.
    if (exceededMaxBytes_) {
        if (downloadHandler_) downloadHandler_->TakeData(); // a partial body is never handed out
        Fail(WebRequestResult::DataProcessingError,
             fmt::format("the body is larger than {} bytes", maxBytes_));
        return;
    }
    // The handler's Complete is skipped for an error status, so an error page is not decoded as
    // audio or a bundle; its raw bytes stay in the handler.
    if (responseCode_ >= 400) {
        Fail(WebRequestResult::ProtocolError, fmt::format("HTTP/1.1 {}", responseCode_));
        return;
    }
    std::string error;
    // A request without a handler succeeds on its status alone.
    if (downloadHandler_ && !downloadHandler_->Complete(url_, error)) {
        Fail(WebRequestResult::DataProcessingError, std::move(error));
        return;
    }
    result_ = WebRequestResult::Success;
}

void WebRequest::Fail(WebRequestResult result, std::string error) {
    result_ = result;
    error_ = std::move(error);
}

} // namespace engine
