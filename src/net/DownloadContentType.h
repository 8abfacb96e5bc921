#pragma once
// What a download hands back: each operation is built for exactly one kind.

enum class DownloadContentType {
    Text = 0,           ///< the body as text: std::shared_ptr<const std::string>
    Bytes = 1,          ///< the body as bytes: std::shared_ptr<const std::vector<uint8_t>>
    Audio = 2,          ///< an MP3 body decoded: std::shared_ptr<engine::AudioClip>
    Bundle = 3,         ///< a loaded asset bundle: std::shared_ptr<engine::AssetBundle>
    BundleManifest = 4, ///< the "AssetBundleManifest" asset of a downloaded bundle:
                        ///< std::shared_ptr<engine::AssetBundleManifest>
};
