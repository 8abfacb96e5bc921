// Loading the head of a long dependency chain through the manifest: every bundle
// missing (each one is tried once, its failure remembered for the rest of the
// request), and every bundle present (each one opened once, its full dependency list
// counted). Time per LoadAssetBundle call, the manifest read beforehand.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "BundleBuilder.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "net/WebRequestCtrl.h"

namespace fs = std::filesystem;

namespace {

/// A folder holding the manifest of a chain b0 -> b1 -> ... -> b(n-1), and the bundle
/// files themselves when present.
std::string ChainFolder(int n, bool present) {
    fs::path root = fs::temp_directory_path() / ("dragons-bench-chain-" + std::to_string(::getpid()) + "-" +
                                                 std::to_string(n) + (present ? "-present" : "-missing"));
    if (fs::exists(root / "AssetBundles")) return root.string();
    const std::string platform = WebRequestCtrl::GetPlatformForAssetBundles();
    nlohmann::json bundles = nlohmann::json::array();
    std::string error;
    for (int i = 0; i < n; ++i) {
        std::string name = "b" + std::to_string(i);
        nlohmann::json deps = nlohmann::json::array();
        if (i + 1 < n) deps.push_back("b" + std::to_string(i + 1));
        bundles.push_back({{"name", name}, {"dependencies", deps}});
        if (present)
            bundletool::WriteBundle((root / "AssetBundles" / name).string(), name, {},
                                    {{"x.asset.json", "{}"}}, error);
    }
    fs::create_directories(root / "AssetBundles" / platform);
    bundletool::WriteBundle((root / "AssetBundles" / platform / platform).string(), platform, {},
                            {{"AssetBundleManifest.asset.json", nlohmann::json{{"bundles", bundles}}.dump()}},
                            error);
    return root.string();
}

void LoadChain(benchmark::State& state, bool present) {
    const int n = static_cast<int>(state.range(0));
    engine::Application::SetPlatform(engine::RuntimePlatform::Android);
    const std::string folder = ChainFolder(n, present);
    engine::Application::SetStreamingAssetsPath(folder);
    engine::Application::SetPersistentDataPath(folder + "/none");
    for (auto _ : state) {
        state.PauseTiming();
        {
            engine::World world;
            engine::Debug::SetEcho(false);
            engine::Application::SetPlatform(engine::RuntimePlatform::Android); // the world's own switch
            WebRequestCtrl* ctrl = WebRequestCtrl::Instance();
            ctrl->Initialize();
            if (!ctrl->assetBundleManifest) {
                state.SkipWithError("the manifest was not found");
                break;
            }
            state.ResumeTiming();
            ctrl->LoadAssetBundle("b0");
            state.PauseTiming();
        }
        state.ResumeTiming();
    }
}

void BM_MissingChain(benchmark::State& state) {
    LoadChain(state, false);
}
void BM_PresentChain(benchmark::State& state) {
    LoadChain(state, true);
}

} // namespace

BENCHMARK(BM_MissingChain)
    ->Arg(12)
    ->Arg(16)
    ->Arg(20)
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BM_PresentChain)->Arg(200)->Arg(800)->Unit(benchmark::kMillisecond)->Iterations(1);
