// libFuzzer target: the download manager. The bytes are a file the manager fetches
// through a file url, delivered as text, bytes, an MP3 clip, an asset bundle or a
// bundle manifest (first byte), or read as the platform manifest by Initialize. The
// pass must deliver a result or nothing, never crash; bundles it loaded are unloaded.

#include <any>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "net/WebRequestCtrl.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
    static const fs::path folder = [] {
        fs::path f = fs::temp_directory_path() / ("dragons-fuzz-download-" + std::to_string(::getpid()));
        fs::create_directories(f);
        return f;
    }();
    return folder;
}

void WriteFile(const fs::path& path, const uint8_t* data, size_t size) {
    fs::create_directories(path.parent_path());
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return;
    std::fwrite(data, 1, size, f);
    std::fclose(f);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    engine::Application::SetPersistentDataPath(Folder().string());
    engine::World world;
    engine::Debug::SetEcho(false);
    WebRequestCtrl* ctrl = WebRequestCtrl::Instance();
    const int mode = data[0] % 6;
    if (mode == 5) {
        engine::Application::SetPlatform(engine::RuntimePlatform::Android); // a platform with bundles
        const std::string platform = WebRequestCtrl::GetPlatformForAssetBundles();
        WriteFile(Folder() / "AssetBundles" / platform / platform, data + 1, size - 1);
        ctrl->Initialize(Folder().string() + "/");
        if (std::getenv("DRAGONS_FUZZ_TRACE"))
            std::fprintf(stderr, "mode 5 manifest %d\n", ctrl->assetBundleManifest != nullptr);
        return 0;
    }
    const fs::path file = Folder() / "download.bin";
    WriteFile(file, data + 1, size - 1);
    bool delivered = false;
    ctrl->DownLoadAsset("file://" + file.string(), static_cast<DownloadContentType>(mode),
                        [&delivered](const std::any&) { delivered = true; });
    // The download pass runs in the frame dispatcher; a file url takes a few frames.
    for (int frame = 0; frame < 200 && !delivered; ++frame)
        world.Step();
    if (std::getenv("DRAGONS_FUZZ_TRACE")) std::fprintf(stderr, "mode %d delivered %d\n", mode, delivered);
    return 0;
}
