#pragma once
// Web requests on libcurl's multi interface: packaged files and persistent files by
// plain path or file url, and HTTP/HTTPS with the standard certificate checks (chain
// to a trusted root, host name, validity period). Requests never block the frame:
// the current world advances every request in flight once per frame, in its input
// phase, so results are visible to Update. A successful file read reports status 200.

#include <cstdint>
#include <map>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace engine {

class AssetBundle;
class AudioClip;
class WebRequest;

enum class AudioType { UNKNOWN = 0, MPEG = 13, WAV = 20, OGGVORBIS = 14 };

// ---- Download handlers: receive the body and turn it into content ----

class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;

    /// Body bytes as they arrive.
    virtual void ReceiveData(std::span<const uint8_t> chunk);
    /// The transfer ended; decoding handlers build their content here. Returns false
    /// with `error` set when the body cannot be used.
    virtual bool Complete(const std::string& requestUrl, std::string& error);

    const std::vector<uint8_t>& data() const { return data_; }
    /// The body as UTF-8 text.
    std::string text() const { return std::string(data_.begin(), data_.end()); }
    /// Hands the body over, leaving the handler empty.
    std::vector<uint8_t> TakeData() { return std::move(data_); }

protected:
    std::vector<uint8_t> data_;
};

/// Keeps the body in memory.
class DownloadHandlerBuffer : public DownloadHandler {};

/// Decodes an MP3 body into an audio clip.
class DownloadHandlerAudioClip : public DownloadHandler {
public:
    DownloadHandlerAudioClip(std::string url, AudioType audioType);
    bool Complete(const std::string& requestUrl, std::string& error) override;
    /// The decoded clip, or nullptr before a successful completion.
    std::shared_ptr<AudioClip> audioClip() const { return clip_; }
    /// The clip of a request whose handler is an audio-clip handler, else nullptr.
    static std::shared_ptr<AudioClip> GetContent(const WebRequest& www);

private:
    std::string url_;
    AudioType audioType_;
    std::shared_ptr<AudioClip> clip_;
};

/// Opens the body as an asset bundle. A CRC other than 0 must equal the CRC-32 of the
/// body; 0 skips the check.
class DownloadHandlerAssetBundle : public DownloadHandler {
public:
    DownloadHandlerAssetBundle(std::string url, uint32_t crc);
    bool Complete(const std::string& requestUrl, std::string& error) override;
    /// The opened bundle, or nullptr before a successful completion.
    std::shared_ptr<AssetBundle> assetBundle() const { return bundle_; }
    /// The bundle of a request whose handler is an asset-bundle handler, else nullptr.
    static std::shared_ptr<AssetBundle> GetContent(const WebRequest& www);

private:
    std::string url_;
    uint32_t crc_;
    std::shared_ptr<AssetBundle> bundle_;
};

/// Decides on a server certificate after the engine's standard checks have accepted
/// it: a handler can refuse further (for example pin a key) but can never accept a
/// certificate those checks refused, since the connection fails before it is asked.
class CertificateHandler {
public:
    virtual ~CertificateHandler() = default;
    /// `certificateData` is the server's leaf certificate in PEM form.
    virtual bool ValidateCertificate(std::span<const uint8_t> certificateData) = 0;
};

enum class WebRequestResult { InProgress, Success, ConnectionError, ProtocolError, DataProcessingError };

// ---- The request ----

class WebRequest {
public:
    static std::unique_ptr<WebRequest> Get(std::string url);
    /// A POST whose body is the fields encoded as an HTML form
    /// (application/x-www-form-urlencoded).
    static std::unique_ptr<WebRequest> Post(std::string url, const std::map<std::string, std::string>& form);
    static std::unique_ptr<WebRequest> GetAudioClip(std::string url, AudioType audioType);
    /// A GET whose body is opened as an asset bundle; a body that is not one fails the
    /// request with a data-processing error.
    static std::unique_ptr<WebRequest> GetAssetBundle(std::string url, uint32_t crc);

    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& url() const { return url_; }
    const std::string& method() const { return method_; }

    // ---- set-up, before SendWebRequest ----
    /// Seconds after which the request fails; 0 means no limit.
    void SetTimeout(int seconds) { timeout_ = seconds; }
    int timeout() const { return timeout_; }
    void SetDownloadHandler(std::unique_ptr<DownloadHandler> handler) {
        downloadHandler_ = std::move(handler);
    }
    DownloadHandler* downloadHandler() const { return downloadHandler_.get(); }
    /// Largest body accepted, counted on the bytes as they arrive, after any content
    /// encoding is decoded; 0 means no limit. A larger body stops the transfer there,
    /// drops what came and fails the request (exceededMaxBytes).
    void SetMaxBytes(uint64_t bytes) { maxBytes_ = bytes; }
    uint64_t maxBytes() const { return maxBytes_; }
    void SetCertificateHandler(std::unique_ptr<CertificateHandler> handler) {
        certificateHandler_ = std::move(handler);
    }
    CertificateHandler* certificateHandler() const { return certificateHandler_.get(); }
    void SetRequestBody(std::vector<uint8_t> body, std::string contentType);
    void SetRequestHeader(const std::string& name, const std::string& value);

    /// Starts the transfer; it advances during the following frames' input phase.
    void SendWebRequest();
    /// Stops the transfer; the request then reports an error.
    void Abort();

    // ---- state ----
    bool isDone() const { return result_ != WebRequestResult::InProgress; }
    WebRequestResult result() const { return result_; }
    /// A transport failure, an HTTP error status (400 and above), a timeout, a refused
    /// certificate or a body that could not be decoded.
    bool HasError() const {
        return result_ == WebRequestResult::ConnectionError || result_ == WebRequestResult::ProtocolError ||
               result_ == WebRequestResult::DataProcessingError;
    }
    const std::string& error() const { return error_; }
    /// Whether the request failed because its body passed maxBytes.
    bool exceededMaxBytes() const { return exceededMaxBytes_; }
    /// The HTTP status; 200 for a file that was read; 0 when nothing was received.
    long responseCode() const { return responseCode_; }

    // ---- the engine's step ----
    /// Advances every request in flight without blocking and completes finished ones.
    /// The current world calls it once per frame; tools without a world may call it.
    static void StepAll();
    /// Requests sent and not yet finished.
    static int InFlightCount();

private:
    explicit WebRequest(std::string url, std::string method);
    void Finish(int curlCode);
    void Fail(WebRequestResult result, std::string error);
    /// A response received whole: an HTTP error status, a body its handler cannot use,
    /// or success. Each transport's completion ends here.
    void CompleteResponse();
    static size_t OnWrite(char* data, size_t size, size_t count, void* self);

    std::string url_;
    std::string method_;
    int timeout_ = 0;
    uint64_t maxBytes_ = 0;
    uint64_t received_ = 0; // decoded body bytes so far
    bool exceededMaxBytes_ = false;
    std::unique_ptr<DownloadHandler> downloadHandler_;
    std::unique_ptr<CertificateHandler> certificateHandler_;
    std::vector<uint8_t> body_;
    std::string contentType_;
    std::vector<std::string> headers_;
    std::string unsupported_; // why the request cannot be made, if it cannot
    bool isFile_ = false;
    bool sent_ = false;
    WebRequestResult result_ = WebRequestResult::InProgress;
    std::string error_;
    long responseCode_ = 0;
    void* easy_ = nullptr;       // CURL*
    void* headerList_ = nullptr; // curl_slist*
};

} // namespace engine
