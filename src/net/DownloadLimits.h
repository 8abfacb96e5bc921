#pragma once
// The largest body each kind of download may bring, read from the deployment settings
// with safe defaults. A body is counted as it arrives, after its content encoding is
// decoded, and a larger one is refused mid-stream (engine::WebRequest::SetMaxBytes).

#include <cstdint>
#include <string_view>

#include "net/DownloadContentType.h"

class DownloadLimits {
public:
    static constexpr uint64_t kMiB = 1ull << 20;
    // Defaults, and the settings that override them (a whole number of bytes).
    static constexpr uint64_t kDefaultTextBytes = 16 * kMiB;
    static constexpr uint64_t kDefaultBytesBytes = 64 * kMiB;
    static constexpr uint64_t kDefaultAudioBytes = 16 * kMiB;
    static constexpr uint64_t kDefaultBundleBytes = 128 * kMiB;
    static constexpr uint64_t kDefaultManifestBytes = 16 * kMiB;
    static constexpr uint64_t kDefaultRemoteFileBytes = 128 * kMiB;
    static constexpr uint64_t kDefaultHttpReplyBytes = 16 * kMiB;

    /// For DownLoadAsset and HttpSend, by the content type asked for.
    static uint64_t MaxBytes(DownloadContentType type);
    /// For DownLoadRemoteFile.
    static uint64_t MaxRemoteFileBytes();
    /// For the text replies of HttpRequest.
    static uint64_t MaxHttpReplyBytes();
    /// The setting that holds a content type's limit.
    static std::string_view SettingName(DownloadContentType type);
};
