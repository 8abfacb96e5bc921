/*
 * Pairs each download kind with the name of its setting and a fallback size, and reads the
 * effective limit from the engine settings. SettingName and MaxBytes both go through LimitFor, so
 * the name reported is the one actually read. No limit is kept here: each call asks the settings
 * again.
 */
#include "net/DownloadLimits.h"

#include "engine/Settings.h"

namespace {

struct Limit {
    std::string_view setting;
    uint64_t fallback;
};

Limit LimitFor(DownloadContentType type) {
    switch (type) {
    case DownloadContentType::Text:
        return {"DownloadMaxTextBytes", DownloadLimits::kDefaultTextBytes};
    case DownloadContentType::Bytes:
        return {"DownloadMaxBytesBytes", DownloadLimits::kDefaultBytesBytes};
    case DownloadContentType::Audio:
        return {"DownloadMaxAudioBytes", DownloadLimits::kDefaultAudioBytes};
    case DownloadContentType::Bundle:
        return {"DownloadMaxBundleBytes", DownloadLimits::kDefaultBundleBytes};
    case DownloadContentType::BundleManifest:
        return {"DownloadMaxManifestBytes", DownloadLimits::kDefaultManifestBytes};
    }
    // Reached only by a value outside the enumerators, which then gets the limit of Bytes.
    return {"DownloadMaxBytesBytes", DownloadLimits::kDefaultBytesBytes};
}

} // namespace

std::string_view DownloadLimits::SettingName(DownloadContentType type) {
    return LimitFor(type).setting;
}

uint64_t DownloadLimits::MaxBytes(DownloadContentType type) {
    const Limit limit = LimitFor(type);
    // For Text with no override this gives 16 * 1048576 = 16777216 bytes.
    return engine::Settings::GetCount(limit.setting, limit.fallback);
}

uint64_t DownloadLimits::MaxRemoteFileBytes() {
    return engine::Settings::GetCount("DownloadMaxRemoteFileBytes", kDefaultRemoteFileBytes);
}

uint64_t DownloadLimits::MaxHttpReplyBytes() {
    return engine::Settings::GetCount("HttpMaxReplyBytes", kDefaultHttpReplyBytes);
}
