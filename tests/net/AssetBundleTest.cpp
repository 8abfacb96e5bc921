/*
 * Writes small asset folders to a temporary directory, has the bundle tool pack them, and checks
 * what the engine, the download controller and the GameTools loaders make of the result. Sources
 * must be written before Build runs, and the controller's Initialize must come after it, because
 * that call reads the packed manifest into dependencieDic, which later loads and unloads follow.
 * The tests share process-wide state: the engine's folders and platform, and the controller
 * reached through ctrl with its reference counts. Downloads finish while the fixture steps, so
 * those tests wait on a condition before they look at files or callbacks. Failures are mostly
 * checked by comparing whole lists of logged errors, so an extra or doubled line fails a test too.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>
#include <zlib.h>

#include "BundleBuilder.h"
#include "core/AppPath.h"
#include "core/GameTools.h"
#include "engine/Application.h"
#include "engine/AssetBundle.h"
#include "engine/Debug.h"
#include "engine/Settings.h"
#include "engine/SpriteAtlas.h"
#include "engine/WebRequest.h"
#include "net/NetFixture.h"
#include "net/TestServer.h"
#include "net/WebRequestCtrl.h"

namespace fs = std::filesystem;
using engine::AssetBundle;
using engine::AssetBundleManifest;
using testing_support::TestServer;

namespace {

// Binary mode keeps every byte as stored, which the CRC and image comparisons need. A path that
// cannot be read gives an empty string and no error, so two missing files would compare as equal.
std::string ReadAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The position, scale, anchors and size all differ from what AssetLoadPanel must leave behind, so
// a reset that was skipped shows up. The child shows that the hierarchy survives packing and
// cloning.
const char* kCardPrefab = R"({"name": "Card", "rect": true,
    "rectTransform": {"anchorMin": [0.5, 0.5], "anchorMax": [0.5, 0.5], "sizeDelta": [300, 200]},
    "position": [7, 8, 0], "scale": [2, 2, 2], "children": [{"name": "Title"}]})";
// Position, rotation and scale are all away from their neutral values, so ResourceAssetLoad's
// reset of each one can be seen.
const char* kUnitPrefab =
    R"({"name": "Unit", "position": [4, 5, 6], "rotation": [0, 90, 0], "scale": [3, 3, 3]})";

/// Bundles built by the bundle tool from asset folders into a temporary packaged
/// folder, with the engine's folders pointed at that test's own folders.
class AssetBundleTest : public testing_support::NetFixture {
protected:
    // The engine's folders are static settings, so the old values are kept for TearDown. The
    // persistent folder is created without any bundles in it, which makes the packaged folder the
    // source of bundles until a test builds into the persistent one.
    void SetUp() override {
        oldPersistent = engine::Application::persistentDataPath();
        oldStreaming = engine::Application::streamingAssetsPath();
        persistent = dir.str() + "/persistent";
        streaming = dir.str() + "/streaming";
        fs::create_directories(persistent);
        fs::create_directories(streaming);
        engine::Application::SetPersistentDataPath(persistent);
        engine::Application::SetStreamingAssetsPath(streaming);
        // This must match the platform Build passes to the tool: the manifest goes to
        // AssetBundles/Android/Android, and Initialize looks under the folder of the current
        // platform. Tests that need another platform set it after this.
        engine::Application::SetPlatform(engine::RuntimePlatform::Android);
        ctrl = WebRequestCtrl::Instance();
    }
    void TearDown() override {
        engine::Application::SetPersistentDataPath(oldPersistent);
        engine::Application::SetStreamingAssetsPath(oldStreaming);
    }

    /// Writes an asset file of a bundle's source folder.
    void Asset(const std::string& bundle, const std::string& path, const std::string& content) {
        dir.Write("src/" + bundle + "/" + path, content);
    }
    // The list goes into the source folder's bundle.json, where the tool reads it; nothing reaches
    // the manifest until Build runs.
    void Depends(const std::string& bundle, const std::vector<std::string>& deps) {
        dir.Write("src/" + bundle + "/bundle.json", nlohmann::json{{"dependencies", deps}}.dump());
    }
    /// Runs the tool over the source folders into the given output root.
    void Build(const std::string& outputRoot) {
        // A failed assertion here returns from this helper only, and the calling test goes on. The
        // tool's error text is attached so that the first failure names the cause.
        std::ostringstream out, err;
        ASSERT_EQ(
            bundletool::Run({"build", dir.str() + "/src", outputRoot, "--platform", "Android"}, out, err), 0)
            << err.str();
    }
    /// Bundles "a" (a prefab) and "b" (a prefab), with "a" depending on "b", in the
    /// packaged folder.
    void BuildAOnB() {
        // The two prefabs have different names and shapes, so a test can tell which bundle an
        // object came from. The dependency has an effect in the controller only after Initialize.
        Asset("a", "Prefabs/Card.prefab.json", kCardPrefab);
        Asset("b", "Prefabs/Unit.prefab.json", kUnitPrefab);
        Depends("a", {"b"});
        Build(streaming);
    }
    // An entry can exist and still be null, which is what a failed load leaves. Both parts are
    // tested so that such an entry does not count as loaded.
    bool Loaded(const std::string& name) const {
        auto it = ctrl->assetBundleDic.find(name);
        return it != ctrl->assetBundleDic.end() && it->second;
    }

    std::string oldPersistent, oldStreaming, persistent, streaming;
    WebRequestCtrl* ctrl = nullptr;
};

} // namespace

// ---- the bundle format ----

TEST_F(AssetBundleTest, BundleHoldsPrefabsConfigurationAssetsAtlasesImagesAndAudio) {
    Asset("common", "Prefabs/Card.prefab.json", kCardPrefab);
    Asset("common", "Atlas/Game.asset.json", ReadAll(DRAGONS_ASSETS_DIR "/Resources/Atlas/Game.asset.json"));
    Asset("common", "Atlas/Game.png", ReadAll(DRAGONS_ASSETS_DIR "/Resources/Atlas/Game.png"));
    Asset("common", "Audio/btn.wav", ReadAll(DRAGONS_ASSETS_DIR "/Resources/Audio/btn.wav"));
    // Names that begin with a dot stay out of the bundle: this one is missing from the exact name
    // list below, and Contains denies it.
    Asset("common", ".hidden", "not an asset");
    Build(streaming);

    std::string why;
    auto bundle = AssetBundle::LoadFromFile(streaming + "/AssetBundles/common", &why);
    ASSERT_TRUE(bundle) << why;
    EXPECT_EQ(bundle->bundleName(), "common");
    // The whole list is compared, order included, so an extra entry such as the bundle's own index
    // would fail here as well as a missing one.
    EXPECT_EQ(bundle->GetAllAssetNames(),
              (std::vector<std::string>{"Atlas/Game.asset.json", "Atlas/Game.png", "Audio/btn.wav",
                                        "Prefabs/Card.prefab.json"}));

    // The short name leaves out both the folder and the .prefab.json ending.
    engine::GameObject* card = bundle->LoadAsset("Card");
    ASSERT_TRUE(card);
    EXPECT_EQ(card->name(), "Card");
    EXPECT_EQ(card->transform()->childCount(), 1);
    // Comparing pointers shows that the second lookup returns the object already built; an equal
    // but newly built one would fail.
    EXPECT_EQ(bundle->LoadAsset("prefabs/card.prefab.json"), card) << "by full path, any case, built once";
    EXPECT_EQ(bundle->LoadAsset("Game"), nullptr) << "an atlas is not a prefab";

    auto atlas = bundle->LoadConfigAsset<engine::SpriteAtlas>("Atlas/Game");
    ASSERT_TRUE(atlas);
    EXPECT_GT(atlas->spriteCount(), 0);
    EXPECT_TRUE(atlas->GetSprite("GA_Bloodred_001"));

    std::vector<uint8_t> png;
    ASSERT_TRUE(bundle->ReadBytes("Atlas/Game.png", png));
    // The image must come back byte for byte, so packing may compress it but not alter it.
    EXPECT_EQ(std::string(png.begin(), png.end()), ReadAll(DRAGONS_ASSETS_DIR "/Resources/Atlas/Game.png"));

    auto clip = bundle->LoadAudioClip("btn");
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name(), "btn");
    EXPECT_GT(clip->sampleCount(), 0);

    EXPECT_FALSE(bundle->Contains(".hidden"));
    EXPECT_FALSE(bundle->LoadAudioClip("missing"));

    // Unloading keeps what was taken unless asked to destroy it too.
    engine::Handle<engine::GameObject> kept(card);
    // The handle turns false once its object is destroyed, so it can be tested after the unload,
    // where a raw pointer could not. The object outlives this call, but the bundle itself gives
    // out nothing more.
    bundle->Unload(false);
    EXPECT_TRUE(kept);
    EXPECT_FALSE(bundle->LoadAsset("Card"));
    // The first bundle is spent after its unload, so the same file is opened again for the
    // destroying case.
    auto again = AssetBundle::LoadFromFile(streaming + "/AssetBundles/common");
    engine::Handle<engine::GameObject> taken(again->LoadAsset("Card"));
    ASSERT_TRUE(taken);
    again->Unload(true);
    EXPECT_FALSE(taken);
}

TEST_F(AssetBundleTest, BundleRequestChecksACrcOtherThanZero) {
    Asset("a", "x.prefab.json", kUnitPrefab);
    Build(streaming);
    const std::string path = streaming + "/AssetBundles/a";
    std::string bytes = ReadAll(path);
    // The checksum covers the whole file as stored on disk, not the unpacked assets.
    auto crc = static_cast<uint32_t>(
        crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()), static_cast<uInt>(bytes.size())));
    // Zero means no check, so it passes though nothing was compared. The second value matches, and
    // flipping the lowest bit of it gives a third that is sure to differ from the real checksum.
    for (uint32_t asked : {0u, crc, crc ^ 1u}) {
        SCOPED_TRACE(asked);
        auto request = engine::WebRequest::GetAssetBundle(path, asked);
        request->SendWebRequest();
        ASSERT_TRUE(StepUntil([&] { return request->isDone(); }));
        // After a failed check the content is null and the request reports an error; the two
        // expectations below tie these together, so neither can happen without the other.
        auto bundle = engine::DownloadHandlerAssetBundle::GetContent(*request);
        EXPECT_EQ(request->HasError(), asked == (crc ^ 1u)) << request->error();
        EXPECT_EQ(bundle != nullptr, asked != (crc ^ 1u));
    }
}

TEST_F(AssetBundleTest, FilesThatAreNotBundlesDoNotOpen) {
    dir.Write("text", "plain text");
    dir.Write("empty", "");
    // A zip archive without the bundle index.
    ASSERT_TRUE(
        bundletool::WriteBundle(dir.str() + "/good", "good", {}, {}, *std::make_unique<std::string>()));
    std::string good = ReadAll(dir.str() + "/good");
    // Half the file keeps the start of the archive but loses its tail, where a zip stores the
    // directory of its entries.
    dir.Write("truncated", good.substr(0, good.size() / 2));
    struct Case {
        const char* name;
        std::string path;
    } cases[] = {{"missing", dir.str() + "/nothing"},
                 {"text", dir.str() + "/text"},
                 {"empty", dir.str() + "/empty"},
                 {"truncated", dir.str() + "/truncated"},
                 {"folder", dir.str()}};
    // Each case is tried from disk and from memory. The missing path and the folder read as an
    // empty string, so in memory they repeat the empty case; only the disk half tells them apart.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        EXPECT_FALSE(AssetBundle::LoadFromFile(c.path, &why));
        EXPECT_FALSE(why.empty());
        std::string bytes = ReadAll(c.path);
        EXPECT_FALSE(AssetBundle::LoadFromMemory(std::vector<uint8_t>(bytes.begin(), bytes.end())));
    }
    // The uncut file opens, so the truncated copy was refused for being cut and not because a
    // bundle without assets is invalid.
    EXPECT_TRUE(AssetBundle::LoadFromFile(dir.str() + "/good"));
}

// One byte spoiled at a time, all through the file: the bundle is refused with a reason,
// or it opens with the same assets and each reads as built or not at all.
TEST_F(AssetBundleTest, DamagedDownloadedBytesAreRefusedOrReadWithoutHarm) {
    Asset("a", "Prefabs/Card.prefab.json", kCardPrefab);
    Asset("a", "Audio/btn.wav", ReadAll(DRAGONS_ASSETS_DIR "/Resources/Audio/btn.wav"));
    Build(streaming);
    std::string good = ReadAll(streaming + "/AssetBundles/a");
    auto original = AssetBundle::LoadFromMemory(std::vector<uint8_t>(good.begin(), good.end()));
    ASSERT_TRUE(original);
    const std::vector<std::string> names = original->GetAllAssetNames();
    ASSERT_EQ(names.size(), 2u);
    // These reference bytes are taken from the undamaged bundle, so every later read is compared
    // with what a sound archive gives.
    std::map<std::string, std::vector<uint8_t>> built;
    for (const auto& name : names)
        ASSERT_TRUE(original->ReadBytes(name, built[name])) << name;
    auto sound = original->LoadAudioClip("btn");
    ASSERT_TRUE(sound);

    engine::LogCapture log; // damaged assets write their error lines here
    int refusedBundles = 0, refusedAssets = 0;
    // A step of 7 samples offsets 0, 7, 14 and so on, which keeps the run short while still
    // landing in headers, data and directory.
    for (size_t at = 0; at < good.size(); at += 7) {
        SCOPED_TRACE("byte " + std::to_string(at));
        std::string bad = good;
        // Exclusive-or with a value other than zero always changes the byte. At offset 0 the
        // archive's 'P' (0x50) becomes 0x0A. The copy is made afresh each round, so only one byte
        // is ever wrong.
        bad[at] = static_cast<char>(bad[at] ^ 0x5A);
        std::string error;
        auto bundle = AssetBundle::LoadFromMemory(std::vector<uint8_t>(bad.begin(), bad.end()), &error);
        if (!bundle) {
            EXPECT_FALSE(error.empty());
            ++refusedBundles;
            continue;
        }
        // A bundle that opens must list exactly the original names. Damage to a name therefore has
        // to end in a refusal, not in an asset that has quietly been renamed.
        ASSERT_EQ(bundle->GetAllAssetNames(), names);
        for (const auto& name : names) {
            std::vector<uint8_t> bytes;
            if (bundle->ReadBytes(name, bytes))
                EXPECT_EQ(bytes, built[name]) << name << " read damaged as if whole";
            else
                ++refusedAssets;
        }
        // The loaders on top see the same: an asset or nothing, never a half-read one.
        if (engine::GameObject* card = bundle->LoadAsset("Card")) EXPECT_EQ(card->name(), "Card");
        // Samples are compared, not just the presence of a clip, so a sound decoded from altered
        // data would fail.
        if (auto clip = bundle->LoadAudioClip("btn")) EXPECT_EQ(clip->samples(), sound->samples());
    }
    // The spoiled bytes reached both the archive's directory and the assets' data.
    EXPECT_GT(refusedBundles, 0);
    // Without these two counts the loop could pass with one kind of refusal never having happened.
    EXPECT_GT(refusedAssets, 0);
}

TEST_F(AssetBundleTest, ToolRefusesBadSourcesAndBuildsTheSameBytesTwice) {
    Asset("a", "x.prefab.json", kUnitPrefab);
    Asset("b", "y.prefab.json", kUnitPrefab);
    Depends("a", {"b"});
    Build(dir.str() + "/out1");
    Build(dir.str() + "/out2");
    // The output roots differ, so equal files also show that the destination path does not get
    // into a bundle.
    EXPECT_EQ(ReadAll(dir.str() + "/out1/AssetBundles/a"), ReadAll(dir.str() + "/out2/AssetBundles/a"));
    // The manifest is itself a bundle, named after the platform and kept in a folder of the same
    // name.
    EXPECT_TRUE(fs::exists(dir.str() + "/out1/AssetBundles/Android/Android"));

    // Each change is held as a function, because it must be applied after the loop has put bundle
    // "b" back in order.
    struct Case {
        const char* name;
        std::function<void()> spoil;
        const char* error;
    } cases[] = {
        {"cycle", [&] { Depends("b", {"a"}); }, "dependency cycle: a -> b -> a"},
        {"unknown dependency", [&] { Depends("b", {"c"}); }, "unknown dependency c of bundle b"},
        {"self dependency", [&] { Depends("b", {"b"}); }, "the bundle depends on itself: b"},
        {"broken JSON asset", [&] { Asset("b", "z.asset.json", "{oops"); }, "not a readable JSON asset"},
        {"bad dependency file", [&] { dir.Write("src/b/bundle.json", "[1]"); }, "bad dependency file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder is rebuilt for every case so that one fault does not carry over to the next.
        // Bundle "a" keeps its dependency on "b", which is why pointing "b" at "a" closes a cycle.
        fs::remove_all(dir.str() + "/src/b");
        Asset("b", "y.prefab.json", kUnitPrefab);
        c.spoil();
        std::ostringstream out, err;
        EXPECT_EQ(bundletool::Run({"build", dir.str() + "/src", dir.str() + "/out3"}, out, err), 1);
        EXPECT_NE(err.str().find(c.error), std::string::npos) << err.str();
        // The output root is shared by all the cases, so this also requires that the refusals
        // before it wrote nothing.
        EXPECT_FALSE(fs::exists(dir.str() + "/out3")) << "nothing written";
    }
}

// ---- reference counts ----

TEST_F(AssetBundleTest, ReferenceCountsKeepABundleLoadedUntilTheLastUnload) {
    BuildAOnB();
    std::vector<engine::AssetBundle*> seen;
    // The callback has run by the time the call returns, since the vector is checked with no
    // stepping in between. Loading is synchronous here, unlike the downloads further down.
    ctrl->LoadAssetBundle("b", [&](engine::AssetBundle* bundle) { seen.push_back(bundle); });
    ctrl->LoadAssetBundle("b", [&](engine::AssetBundle* bundle) { seen.push_back(bundle); });
    ASSERT_EQ(seen.size(), 2u);
    ASSERT_TRUE(seen[0]);
    EXPECT_EQ(seen[0], seen[1]) << "the second load uses the loaded bundle";
    EXPECT_EQ(ctrl->GetRefCount("b"), 2);

    ctrl->UnloadAssetBundle("b");
    EXPECT_EQ(ctrl->GetRefCount("b"), 1);
    EXPECT_TRUE(Loaded("b"));
    ctrl->UnloadAssetBundle("b");
    EXPECT_EQ(ctrl->GetRefCount("b"), 0);
    // The last release erases the entry altogether; it does not leave a null one, which would mean
    // a failed load.
    EXPECT_FALSE(ctrl->assetBundleDic.count("b"));

    // Never loaded: nothing changes, not even a count entry.
    ctrl->UnloadAssetBundle("never");
    EXPECT_FALSE(ctrl->assetBundleRefCountDic.count("never"));
    // The raw counters are not clamped.
    EXPECT_EQ(ctrl->DecreaseRefCount("loose"), -1);
    // Both counters return the new value: from nothing down to -1, then back up to 0. Only the
    // unload path guards against names that were never loaded.
    EXPECT_EQ(ctrl->IncreaseRefCount("loose"), 0);
}

TEST_F(AssetBundleTest, MissingBundleCountsAndIsTriedAgainOnTheNextLoad) {
    engine::LogCapture log;
    bool called = false;
    // The made-up pointer is never followed. It only has to differ from null, so that the check
    // below proves the callback really passed null.
    engine::AssetBundle* got = reinterpret_cast<engine::AssetBundle*>(1);
    ctrl->LoadAssetBundle("a", [&](engine::AssetBundle* bundle) {
        called = true;
        got = bundle;
    });
    EXPECT_TRUE(called);
    EXPECT_EQ(got, nullptr);
    // The reference is counted before success is known, so a caller that pairs each load with an
    // unload stays balanced after a failure.
    EXPECT_EQ(ctrl->GetRefCount("a"), 1);
    EXPECT_TRUE(ctrl->assetBundleDic.count("a") && !ctrl->assetBundleDic.at("a")) << "an empty entry";
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"the assetbundle is null, check the namea"});

    BuildAOnB();
    // The null entry left by the failure does not block a new try. The count goes from 1 to 2
    // because the failed call's reference is still held.
    ctrl->LoadAssetBundle("a");
    EXPECT_TRUE(Loaded("a"));
    EXPECT_EQ(ctrl->GetRefCount("a"), 2);
}

// ---- the manifest and dependencies ----

TEST_F(AssetBundleTest, DependenciesLoadFirstAndAreReleasedWithTheirBundle) {
    BuildAOnB();
    // Until this runs the controller knows no dependencies, and loading "a" would leave "b" alone.
    ctrl->Initialize();
    ASSERT_TRUE(ctrl->assetBundleManifest);
    EXPECT_EQ(ctrl->dependencieDic.at("a"), std::vector<std::string>{"b"});

    ctrl->LoadAssetBundle("a");
    EXPECT_TRUE(Loaded("a"));
    EXPECT_TRUE(Loaded("b"));
    EXPECT_EQ(ctrl->GetRefCount("a"), 1);
    EXPECT_EQ(ctrl->GetRefCount("b"), 1);
    ctrl->UnloadAssetBundle("a");
    EXPECT_EQ(ctrl->GetRefCount("a"), 0);
    EXPECT_EQ(ctrl->GetRefCount("b"), 0);
    EXPECT_FALSE(ctrl->assetBundleDic.count("a"));
    EXPECT_FALSE(ctrl->assetBundleDic.count("b"));

    // B taken on its own first: A's release leaves B's own reference.
    ctrl->LoadAssetBundle("b");
    // The count of "b" goes 1 for its own load, 2 when "a" brings it in, and back to 1 when "a" is
    // released, so it stays loaded.
    ctrl->LoadAssetBundle("a");
    EXPECT_EQ(ctrl->GetRefCount("b"), 2);
    ctrl->UnloadAssetBundle("a");
    EXPECT_EQ(ctrl->GetRefCount("b"), 1);
    EXPECT_TRUE(Loaded("b"));
}

TEST_F(AssetBundleTest, TransitiveDependenciesAreAllListed) {
    Asset("ui", "p.prefab.json", kUnitPrefab);
    Asset("mid", "q.prefab.json", kUnitPrefab);
    Asset("base", "r.prefab.json", kUnitPrefab);
    Depends("ui", {"mid"});
    Depends("mid", {"base"});
    Build(streaming);
    ctrl->Initialize();
    // The manifest gives the full list, not just the direct dependency, with the nearest bundle
    // first.
    EXPECT_EQ(ctrl->dependencieDic.at("ui"), (std::vector<std::string>{"mid", "base"}));
    ctrl->LoadAssetBundle("ui");
    // Loading "ui" takes two references on "base", one from the list of "ui" and one from that of
    // "mid". A release that walked only one list would leave "base" loaded.
    ctrl->UnloadAssetBundle("ui");
    EXPECT_TRUE(ctrl->assetBundleDic.empty()) << "every reference taken is given back";
    EXPECT_EQ(ctrl->GetRefCount("base"), 0);
}

TEST_F(AssetBundleTest, ManifestThatCannotBeFoundLogsAndLeavesTheDependenciesAlone) {
    BuildAOnB();
    // A planted entry shows whether a failed Initialize clears or replaces what was known before.
    ctrl->dependencieDic["kept"] = {"x"};
    struct Case {
        const char* name;
        engine::RuntimePlatform platform;
        std::string base;
    } cases[] = {
        {"no manifest under the folder", engine::RuntimePlatform::Android, dir.str() + "/elsewhere"},
        {"the desktop's folder when only phone bundles were built", engine::RuntimePlatform::LinuxPlayer,
         streaming},
        {"another platform's folder", engine::RuntimePlatform::IPhonePlayer, streaming},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The manifest's path depends on both the platform and the base folder. The first row
        // spoils the folder and the other two spoil the platform, while a valid Android manifest
        // lies in the packaged folder all along.
        engine::Application::SetPlatform(c.platform);
        engine::LogCapture log;
        ctrl->Initialize(c.base);
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"initlize failed the mainfest is none"});
        EXPECT_EQ(ctrl->dependencieDic.size(), 1u);
        EXPECT_FALSE(ctrl->assetBundleManifest);
    }
}

TEST_F(AssetBundleTest, PlatformFolderNames) {
    using P = engine::RuntimePlatform;
    // These names are part of the paths on disk, used for both the manifest's folder and its file,
    // so changing one would stop the game from finding bundles already built.
    std::pair<P, std::string> rows[] = {{P::OSXPlayer, "OSX"},
                                        {P::WindowsPlayer, "StandaloneWindows"},
                                        {P::IPhonePlayer, "iOS"},
                                        {P::Android, "Android"},
                                        {P::LinuxPlayer, "Linux"}};
    for (const auto& [platform, folder] : rows) {
        engine::Application::SetPlatform(platform);
        EXPECT_EQ(WebRequestCtrl::GetPlatformForAssetBundles(), folder);
    }
}

TEST_F(AssetBundleTest, BundlesAndManifestComeFromPersistentStorageOnceItHoldsBundles) {
    BuildAOnB();
    // The persistent folder exists at this point but holds no bundles, so its mere existence is
    // not enough to switch over.
    EXPECT_EQ(WebRequestCtrl::AssetBundleFolder(), streaming + "/AssetBundles/");
    // Dropping "a" and adding "c" makes the two manifests differ, so the entries checked below
    // tell which folder was read.
    fs::remove_all(dir.str() + "/src/a");
    Asset("c", "c.prefab.json", kUnitPrefab);
    Build(persistent); // bundles "b" and "c" only
    EXPECT_EQ(WebRequestCtrl::AssetBundleFolder(), persistent + "/AssetBundles/");
    ctrl->Initialize();
    EXPECT_TRUE(ctrl->dependencieDic.count("c"));
    EXPECT_FALSE(ctrl->dependencieDic.count("a"));
    ctrl->LoadAssetBundle("c");
    EXPECT_TRUE(Loaded("c"));
}

TEST_F(AssetBundleTest, DependencyCycleIsRefusedWithOneErrorLine) {
    Asset("a", "x.prefab.json", kUnitPrefab);
    Asset("b", "y.prefab.json", kUnitPrefab);
    Asset("c", "z.prefab.json", kUnitPrefab);
    Asset("d", "w.prefab.json", kUnitPrefab);
    Build(streaming);
    // The tool never writes a cycle, so this manifest is written by hand.
    nlohmann::json manifest{{"bundles",
                             {{{"name", "a"}, {"dependencies", {"b"}}},
                              {{"name", "b"}, {"dependencies", {"a"}}},
                              {{"name", "c"}, {"dependencies", {"a"}}},
                              {{"name", "d"}, {"dependencies", nlohmann::json::array()}}}}};
    // This replaces the manifest the tool has just written; the bundle files it built stay in
    // place and could be opened. Bundle "c" is not in the cycle but leads into it (c, a, b, a),
    // while "d" stands apart.
    std::string error;
    ASSERT_TRUE(bundletool::WriteBundle(streaming + "/AssetBundles/Android/Android", "Android", {},
                                        {{"AssetBundleManifest.asset.json", manifest.dump()}}, error))
        << error;
    ctrl->Initialize();
    ASSERT_TRUE(ctrl->assetBundleManifest);

    struct Case {
        std::string bundle;
    } cases[] = {{"a"}, {"b"}, {"c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bundle);
        engine::LogCapture log;
        int calls = 0;
        // A refusal still answers the caller, once and with null, so code waiting on the callback
        // does not hang.
        ctrl->LoadAssetBundle(c.bundle, [&](engine::AssetBundle* bundle) {
            ++calls;
            EXPECT_EQ(bundle, nullptr);
        });
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(log.Errors(),
                  std::vector<std::string>{"the assetbundle dependencies form a cycle" + c.bundle});
    }
    // Loading "b" and "c" also reaches "a" through the manifest, but those refused loads add
    // nothing to it. The 1 comes from the first row, where "a" was asked for by name.
    EXPECT_EQ(ctrl->GetRefCount("a"), 1) << "only the refused load's own reference";
    // A cycle elsewhere in the manifest does not stop an unrelated bundle from loading.
    ctrl->LoadAssetBundle("d");
    EXPECT_TRUE(Loaded("d"));
}

// ---- the GameTools loaders ----

TEST_F(AssetBundleTest, GameToolsLoadersCloneAndPlaceTheAssetAndCountEveryCall) {
    BuildAOnB();
    // The caller gets a copy under the engine's "(Clone)" name, not the prefab object the bundle
    // keeps.
    engine::GameObject* clone = GameTools::AssetLoad("a", "Card");
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->name(), "Card(Clone)");
    EXPECT_EQ(clone->transform()->childCount(), 1);
    EXPECT_EQ(ctrl->GetRefCount("a"), 1);

    engine::GameObject* canvas = world.CreateGameObject("Canvas", true);
    // A panel takes the asset's plain name and fills its parent: the prefab's centred anchors
    // become (0,0) to (1,1), its 300 by 200 size becomes zero, and its scale of 2 becomes 1.
    engine::GameObject* panel = GameTools::AssetLoadPanel("a", "Card", canvas);
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->name(), "Card");
    EXPECT_EQ(panel->transform()->parent(), canvas->transform());
    auto* rect = dynamic_cast<engine::RectTransform*>(panel->transform());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->localScale(), engine::Vector3::one());
    EXPECT_EQ(rect->localPosition(), engine::Vector3::zero());
    EXPECT_EQ(rect->sizeDelta(), engine::Vector2(0, 0));
    EXPECT_EQ(rect->anchorMin(), engine::Vector2(0, 0));
    EXPECT_EQ(rect->anchorMax(), engine::Vector2(1, 1));

    engine::GameObject* holder = world.CreateGameObject("Holder");
    // The holder is moved away from the origin so that local and world positions differ. A unit
    // placed at world zero would have the local position (-10, 0, 0) and fail.
    holder->transform()->SetPosition({10, 0, 0});
    engine::GameObject* unit = GameTools::ResourceAssetLoad("b", "Unit", holder->transform());
    ASSERT_TRUE(unit);
    EXPECT_EQ(unit->name(), "Unit");
    EXPECT_EQ(unit->transform()->localPosition(), engine::Vector3::zero());
    EXPECT_EQ(unit->transform()->localScale(), engine::Vector3::one());
    EXPECT_EQ(unit->transform()->localRotation(), engine::Quaternion::identity());
    // Two loader calls on "a" give 2. Initialize has not run in this test, so they add nothing to
    // "b", whose 1 comes from its own call.
    EXPECT_EQ(ctrl->GetRefCount("a"), 2);
    EXPECT_EQ(ctrl->GetRefCount("b"), 1);

    engine::LogCapture log;
    EXPECT_EQ(GameTools::AssetLoad("a", "Nothing"), nullptr);
    EXPECT_EQ(GameTools::ResourceAssetLoad("none", "Unit", holder), nullptr);
    // Bundle and asset names are joined with a slash in the message. Only the last line is
    // compared, because the calls before it log lines of their own.
    EXPECT_EQ(log.Errors().back(), "the bundle obj is null, check the namenone/Unit");
    EXPECT_EQ(ctrl->GetRefCount("a"), 3) << "a call counts even when the asset is missing";
}

// ---- bundle downloads ----

TEST_F(AssetBundleTest, BundleDownloadsFromAPathAFileUrlAndHttp) {
    BuildAOnB();
    TestServer server(streaming);
    ASSERT_TRUE(server.ok());
    const std::string path = streaming + "/AssetBundles/a";
    struct Case {
        const char* name;
        std::string url;
    } cases[] = {{"path", path}, {"file url", "file://" + path}, {"http", server.Url("/AssetBundles/a")}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each wait ends only when this row's own download has
        // delivered.
        std::shared_ptr<AssetBundle> got;
        ctrl->DownLoadAsset(c.url, DownloadContentType::Bundle, [&](const std::any& result) {
            got = DownObjectAs<std::shared_ptr<AssetBundle>>(result);
        });
        ASSERT_TRUE(StepUntil([&] { return got != nullptr; }));
        EXPECT_EQ(got->bundleName(), "a");
        EXPECT_TRUE(got->LoadAsset("Card"));
    }
    // Only the last row goes through the server; the path and the file URL must be read straight
    // from disk.
    EXPECT_EQ(server.Hits("/AssetBundles/a"), 1);
}

TEST_F(AssetBundleTest, ManifestDownloadOverHttpGivesTheManifest) {
    BuildAOnB();
    TestServer server(streaming);
    ASSERT_TRUE(server.ok());
    std::shared_ptr<AssetBundleManifest> manifest;
    ctrl->HttpSend(server.Url("/AssetBundles/Android/Android"), DownloadContentType::BundleManifest,
                   [&](const std::any& result) {
                       // The result arrives as a std::any, so the type asked for has to match the
                       // content type given to the request: a manifest here, a bundle in the test
                       // above.
                       manifest = DownObjectAs<std::shared_ptr<AssetBundleManifest>>(result);
                   });
    ASSERT_TRUE(StepUntil([&] { return manifest != nullptr; }));
    EXPECT_EQ(manifest->GetAllAssetBundles(), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(manifest->GetAllDependencies("a"), std::vector<std::string>{"b"});

    // A bundle that holds no manifest gives nothing, like any failed download.
    bool called = false;
    ctrl->HttpSend(server.Url("/AssetBundles/a"), DownloadContentType::BundleManifest,
                   [&](const std::any&) { called = true; });
    // A failed download never runs its callback, so the end of the request is seen by the
    // controller's list becoming empty.
    ASSERT_TRUE(StepUntil([&] { return ctrl->httpList.empty(); }));
    EXPECT_FALSE(called);
}

// ---- remote files ----

TEST_F(AssetBundleTest, RemoteFileReplacesTheOlderCopyInTempFile) {
    // The length is given because the text has a zero byte inside it (3 + 1 + 5 = 9 bytes).
    // Without it the string would end at "new", and a save that stopped at the zero byte would go
    // unnoticed.
    dir.Write("srv/files/x.bin", std::string("new\0bytes", 9));
    dir.Write("persistent/TempFile/x.bin", "old");
    TestServer server(dir.str() + "/srv");
    ASSERT_TRUE(server.ok());
    int done = 0;
    ctrl->DownLoadRemoteFile(server.Url("/files/x.bin"), [&] { ++done; });
    ASSERT_TRUE(StepUntil([&] { return done == 1; }));
    EXPECT_EQ(ReadAll(persistent + "/TempFile/x.bin"), std::string("new\0bytes", 9));
    EXPECT_TRUE(ctrl->assetDic.empty()) << "remote files are not cached";

    // A null callback is allowed. With nothing to call back, the test watches assetList for the
    // end of the download.
    ctrl->DownLoadRemoteFile(server.Url("/files/x.bin"), nullptr);
    ASSERT_TRUE(StepUntil([&] { return ctrl->assetList.empty(); }));
    EXPECT_EQ(server.Hits("/files/x.bin"), 2) << "fetched again on every call";
    int files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(persistent + "/TempFile"))
        ++files;
    EXPECT_EQ(files, 1) << "no temporary file left behind";
}

TEST_F(AssetBundleTest, RemoteFileWithAnUntrustedNameIsRefusedAndNothingIsWritten) {
    TestServer server(dir.str());
    ASSERT_TRUE(server.ok());
    // The name to save under is whatever follows the last slash of the URL, so "/files/" gives an
    // empty one. The third field is the name as the log shows it, with control bytes written out,
    // for example a line feed as \x0A, so that a name cannot break the log line.
    struct Case {
        const char* name;
        std::string url;
        std::string shown;
    } cases[] = {
        {"empty", server.Url("/files/"), ""},
        {"dot", server.Url("/files/."), "."},
        {"dot dot", server.Url("/files/.."), ".."},
        {"backslash", server.Url("/files/..\\evil"), "..\\evil"},
        {"control character", server.Url("/files/a\nb"), "a\\x0Ab"},
        {"NUL", server.Url("/files/a") + std::string(1, '\0') + "b", "a\\x00b"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::LogCapture log;
        bool called = false;
        ctrl->DownLoadRemoteFile(c.url, [&] { called = true; });
        // The error is there before any stepping, so the name is judged before a request is made.
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"the remote file name is not safe" + c.shown});
        EXPECT_TRUE(ctrl->assetList.empty()) << "nothing is fetched";
        // Stepping for a moment gives a wrongly queued callback the chance to run before the check
        // that it did not.
        StepFor(0.02);
        EXPECT_FALSE(called);
    }
    // Not even the target folder is created for a refused name.
    EXPECT_FALSE(fs::exists(persistent + "/TempFile"));
}

TEST_F(AssetBundleTest, FailedRemoteFileKeepsTheOlderCopyAndLeavesNoPartialFile) {
    dir.Write("srv/y.bin", "fresh");
    dir.Write("persistent/TempFile/gone.bin", "older copy");
    // A file cannot be renamed over a folder, so this download succeeds and then fails at its very
    // last step, when a temporary file already exists.
    fs::create_directories(persistent + "/TempFile/y.bin"); // a folder where the file should go
    TestServer server(dir.str() + "/srv");
    ASSERT_TRUE(server.ok());

    engine::LogCapture log;
    bool called = false;
    ctrl->DownLoadRemoteFile(server.Url("/gone.bin"), [&] { called = true; }); // 404
    ctrl->DownLoadRemoteFile(server.Url("/y.bin"), [&] { called = true; });    // cannot be renamed into place
    ASSERT_TRUE(StepUntil([&] { return ctrl->assetList.empty(); }));
    EXPECT_FALSE(called);
    EXPECT_EQ(ReadAll(persistent + "/TempFile/gone.bin"), "older copy");
    // There is one line for two failures: the 404 is not logged as an error, and only the failed
    // save is.
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"the remote file could not be saved" + persistent +
                                                     "/TempFile/y.bin"});
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(persistent + "/TempFile"))
        left.push_back(e.path().filename());
    // Directory iteration has no fixed order, so the names are sorted before the comparison. Only
    // the two planted entries may remain, which shows that the temporary file was removed.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"gone.bin", "y.bin"}));
}

// ---- hostile bundles, manifests and remote files ----

namespace {

/// Rewrites the uncompressed size an archive declares for one entry, in its local and
/// central headers alike, so a tiny file claims to expand to `size` bytes.
void DeclareSize(std::string& zip, const std::string& entry, uint32_t size) {
    // Zip stores its numbers low byte first. The bytes go through uint8_t because a plain char may
    // be negative and would spoil the sum.
    auto le16 = [&](size_t at) {
        return static_cast<size_t>(static_cast<uint8_t>(zip[at]) | static_cast<uint8_t>(zip[at + 1]) << 8);
    };
    // Writes the size low byte first: 200 MiB is 0x0C800000, stored as 00 00 80 0C.
    auto put = [&](size_t at) {
        for (int i = 0; i < 4; ++i)
            zip[at + static_cast<size_t>(i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
    };
    // A central header has 46 fixed bytes, so this bound keeps every fixed field read below inside
    // the string. The shorter local headers are not missed, because the central directory follows
    // them.
    for (size_t at = 0; at + 46 <= zip.size(); ++at) {
        // The entry name is compared as well as the signature, so other entries keep their true
        // sizes. Both headers must be changed, or a reader could notice that they disagree.
        if (zip.compare(at, 4, "PK\x03\x04") == 0 && zip.compare(at + 30, le16(at + 26), entry) == 0)
            put(at + 22);
        if (zip.compare(at, 4, "PK\x01\x02") == 0 && zip.compare(at + 46, le16(at + 28), entry) == 0)
            put(at + 24);
    }
}

} // namespace

TEST_F(AssetBundleTest, HostileBundlesAreRefusedOrLoadNothingWithOneReason) {
    // Valid JSON, 50,000 objects deep, with every bracket closed. The refusal must therefore come
    // from the depth limit and not from a syntax error.
    std::string nested;
    for (int i = 0; i < 50000; ++i)
        nested += R"({"name": "n", "children": [)";
    nested += std::string(50000 * 2, ' ');
    for (int i = 0; i < 50000; ++i)
        nested += "]}";
    // Two entries of this size make 400 MiB, under the whole-bundle limit of 536870912 bytes (512
    // MiB); three make 600 MiB and go over it. No single entry is too large in either row.
    const uint32_t mib200 = 200u << 20;
    struct Row {
        const char* name;
        std::map<std::string, std::string> assets;
        std::vector<std::pair<std::string, uint32_t>> declared; // entry, declared size
        bool opens;
        std::string error; // the reason it does not open, or the one line of LoadAsset("x")
    } rows[] = {
        {"expands to 400 MiB",
         {{"x.prefab.json", kUnitPrefab}, {"y.bin", "y"}, {"z.bin", "z"}},
         {{"assets/y.bin", mib200}, {"assets/z.bin", mib200}},
         true,
         ""},
        {"expands past the whole-bundle limit in entries under the entry limit",
         {{"x.prefab.json", kUnitPrefab}, {"y.bin", "y"}, {"z.bin", "z"}, {"w.bin", "w"}},
         {{"assets/y.bin", mib200}, {"assets/z.bin", mib200}, {"assets/w.bin", mib200}},
         false,
         "the asset bundle expands to more than 536870912 bytes bundle data"},
        {"prefab nested 50,000 deep",
         {{"x.prefab.json", nested}},
         {},
         true,
         "bad resource file hostile/x.prefab.json: nested deeper than 256 levels"},
        {"JSON asset over its limit",
         {{"x.prefab.json", "[" + std::string(17u << 20, ' ') + "]"}},
         {},
         true,
         "the bundle asset could not be read hostile/x.prefab.json"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        std::string error;
        ASSERT_TRUE(bundletool::WriteBundle(dir.str() + "/hostile", "hostile", {}, row.assets, error))
            << error;
        std::string bytes = ReadAll(dir.str() + "/hostile");
        // Only the copy in memory is altered. The real contents stay one byte long, so the test
        // never needs the declared space.
        for (const auto& [entry, size] : row.declared)
            DeclareSize(bytes, entry, size);
        engine::LogCapture log;
        std::string why;
        auto bundle = AssetBundle::LoadFromMemory(std::vector<uint8_t>(bytes.begin(), bytes.end()), &why);
        ASSERT_EQ(bundle != nullptr, row.opens) << why;
        if (!bundle) {
            EXPECT_EQ(why, row.error);
            continue;
        }
        // An empty error means that "x" must load. In the first row it does, because the
        // overstated entries are only declared and never read.
        EXPECT_EQ(bundle->LoadAsset("x") != nullptr, row.error.empty());
        EXPECT_EQ(log.Errors(),
                  row.error.empty() ? std::vector<std::string>{} : std::vector<std::string>{row.error});
    }
}

TEST_F(AssetBundleTest, ManifestNamesThatAreNotPlainFileNamesAreNeverOpened) {
    Asset("a", "x.prefab.json", kUnitPrefab);
    Asset("outside", "y.prefab.json", kUnitPrefab);
    // The manifest written here is replaced in the loop; what matters are the real bundle files,
    // which a followed path could open.
    Build(streaming);
    // A real bundle one folder above the bundle folder, where "../outside" would lead.
    fs::copy_file(streaming + "/AssetBundles/outside", streaming + "/outside");
    struct Row {
        std::string dependency;
        std::string shown;
    } rows[] = {
        {"../outside", "../outside"},
        {streaming + "/outside", streaming + "/outside"},
        {"..\\outside", "..\\outside"},
        {"sub/../../outside", "sub/../../outside"},
        {"..", ".."},
        {"a\nb", "a\\x0Ab"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        nlohmann::json manifest{{"bundles", {{{"name", "a"}, {"dependencies", {row.dependency}}}}}};
        std::string error;
        ASSERT_TRUE(bundletool::WriteBundle(streaming + "/AssetBundles/Android/Android", "Android", {},
                                            {{"AssetBundleManifest.asset.json", manifest.dump()}}, error));
        // Each round reads a new manifest, so "a" has only this row's dependency. The log capture
        // starts afterwards and sees the load alone.
        ctrl->Initialize();
        engine::LogCapture log;
        ctrl->LoadAssetBundle("a");
        EXPECT_TRUE(Loaded("a")) << "the bundle itself still loads";
        EXPECT_FALSE(Loaded(row.dependency));
        EXPECT_EQ(log.Errors(), std::vector<std::string>{"the assetbundle name is not safe" + row.shown});
        // Gives back the reference so that the next row opens "a" from scratch and walks its new
        // dependency list.
        ctrl->UnloadAssetBundle("a");
    }
    engine::LogCapture log;
    ctrl->LoadAssetBundle("../outside");
    EXPECT_FALSE(Loaded("../outside")) << "a caller's name is checked the same way";
    EXPECT_EQ(log.Errors(), std::vector<std::string>{"the assetbundle name is not safe../outside"});
}

TEST_F(AssetBundleTest, LongDependencyChainsOpenEachBundleOnceAndCountAsNestedLoads) {
    constexpr int kChain = 300;
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < kChain; ++i) {
        nlohmann::json deps = nlohmann::json::array();
        if (i + 1 < kChain) deps.push_back("b" + std::to_string(i + 1));
        list.push_back({{"name", "b" + std::to_string(i)}, {"dependencies", deps}});
    }
    std::string error;
    ASSERT_TRUE(bundletool::WriteBundle(
        streaming + "/AssetBundles/Android/Android", "Android", {},
        {{"AssetBundleManifest.asset.json", nlohmann::json{{"bundles", list}}.dump()}}, error));
    ctrl->Initialize();
    // The head lists everything below it, 299 names, although its own manifest entry names only
    // "b1".
    ASSERT_EQ(ctrl->dependencieDic.at("b0").size(), static_cast<size_t>(kChain - 1));

    // Every bundle missing: each one is tried once in the request, however many list it.
    {
        engine::LogCapture log;
        ctrl->LoadAssetBundle("b0");
        std::vector<std::string> expected;
        // Dependencies load before the bundles that need them, so the lines run from b299 down to
        // b0. Trying a bundle again for each list that names it would repeat lines many thousands
        // of times.
        for (int i = kChain - 1; i >= 0; --i)
            expected.push_back("the assetbundle is null, check the nameb" + std::to_string(i));
        EXPECT_EQ(log.Errors(), expected) << "deepest first, each once";
    }
    // Every bundle present: each counts one reference per bundle that lists it, as
    // nested loads would, and one release of the head gives them all back.
    for (int i = 0; i < kChain; ++i)
        ASSERT_TRUE(bundletool::WriteBundle(streaming + "/AssetBundles/b" + std::to_string(i),
                                            "b" + std::to_string(i), {}, {{"x.asset.json", "{}"}}, error));
    // The failed pass left null entries and counted references behind. They are cleared so that
    // the counts below come from the next load alone.
    ctrl->assetBundleRefCountDic.clear();
    ctrl->assetBundleDic.clear();
    ctrl->LoadAssetBundle("b0");
    for (int i : {0, 1, 2, kChain - 1}) {
        EXPECT_TRUE(Loaded("b" + std::to_string(i)));
        // Bundle i is listed by the i bundles before it: b3 by b0, b1 and b2, which gives 3, and
        // b299 gives 299. No bundle lists b0, so its 1 is the caller's own reference, hence the
        // maximum with 1.
        EXPECT_EQ(ctrl->GetRefCount("b" + std::to_string(i)), std::max(i, 1)) << i;
    }
    ctrl->UnloadAssetBundle("b0");
    EXPECT_TRUE(ctrl->assetBundleDic.empty());
    EXPECT_EQ(ctrl->GetRefCount("b" + std::to_string(kChain - 1)), 0);
}

TEST_F(AssetBundleTest, ManifestListingTooManyDependenciesIsRefusedAsAWhole) {
    // A chain of n bundles lists n(n-1)/2 names over its full dependency lists.
    const int n = 2100;
    // With n = 2100 the full lists hold 2100 * 2099 / 2 = 2,203,950 names, just over the limit of
    // 2,097,152. The file itself names only 2,099 direct dependencies, so the limit has to count
    // the expanded lists and not the entries as written.
    nlohmann::json list = nlohmann::json::array();
    for (int i = 0; i < n; ++i)
        list.push_back({{"name", "b" + std::to_string(i)},
                        {"dependencies",
                         i + 1 < n ? nlohmann::json{"b" + std::to_string(i + 1)} : nlohmann::json::array()}});
    std::string error;
    ASSERT_TRUE(bundletool::WriteBundle(
        streaming + "/AssetBundles/Android/Android", "Android", {},
        {{"AssetBundleManifest.asset.json", nlohmann::json{{"bundles", list}}.dump()}}, error));
    ctrl->dependencieDic["kept"] = {"x"};
    engine::LogCapture log;
    ctrl->Initialize();
    EXPECT_EQ(log.Errors(),
              std::vector<std::string>{"the bundle manifest lists more than 2097152 dependencies in all"});
    // Nothing of the refused manifest is used: no object is kept, and the planted entry is still
    // the only one.
    EXPECT_FALSE(ctrl->assetBundleManifest);
    EXPECT_EQ(ctrl->dependencieDic.size(), 1u);
}

TEST_F(AssetBundleTest, DesktopLinuxHasAPlatformFolderOfItsOwnInTheGameAndTheTool) {
    Asset("a", "x.prefab.json", kUnitPrefab);
    Asset("b", "y.prefab.json", kUnitPrefab);
    Depends("a", {"b"});
    // Replaces the Android setting from SetUp. Build is not used below because it always passes a
    // platform, and here the tool has to choose its own.
    engine::Application::SetPlatform(engine::RuntimePlatform::LinuxPlayer);
    std::ostringstream out, err;
    ASSERT_EQ(bundletool::Run({"build", dir.str() + "/src", streaming}, out, err), 0) << err.str();
    EXPECT_TRUE(fs::exists(streaming + "/AssetBundles/Linux/Linux")) << "the tool's default on this desktop";
    ctrl->Initialize();
    ASSERT_TRUE(ctrl->assetBundleManifest);
    ctrl->LoadAssetBundle("a");
    EXPECT_TRUE(Loaded("b")) << "dependencies work on the desktop";
}

TEST_F(AssetBundleTest, HostileRemoteFilesNeitherFollowLinksNorOverflowNames) {
    // A temporary name made by adding to this one would be too long to create, so the download
    // must find its working name another way.
    const std::string longName = std::string(251, 'n') + ".bin"; // 255 bytes, the longest file name
    dir.Write("srv/" + longName, "long");
    dir.Write("srv/linked.bin", "fresh");
    dir.Write("srv/big.bin", std::string(2000, 'b'));
    dir.Write("victim", "victim's own");
    // This write also creates TempFile, which has to exist before the link can be placed in it.
    dir.Write("persistent/TempFile/big.bin", "older copy");
    // Opening this path for writing would follow the link and overwrite "victim"; renaming a
    // finished file over it replaces the link instead.
    fs::create_symlink(dir.str() + "/victim", persistent + "/TempFile/linked.bin");
    // The 2000 byte file is over this limit, while the other two are far below it.
    engine::Settings::Set("DownloadMaxRemoteFileBytes", "1000");
    TestServer server(dir.str() + "/srv");
    ASSERT_TRUE(server.ok());
    struct Row {
        std::string file;
        bool saved;
        std::string content; // of TempFile/<file> afterwards
        std::vector<std::string> errors;
    } rows[] = {
        {longName, true, "long", {}},
        {"linked.bin", true, "fresh", {}},
        {"big.bin",
         false,
         "older copy",
         {"the download is larger than 1000 bytes, refused: " + server.Url("/big.bin")}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.file.substr(0, 12));
        engine::LogCapture log;
        bool called = false;
        ctrl->DownLoadRemoteFile(server.Url("/" + row.file), [&] { called = true; });
        ASSERT_TRUE(StepUntil([&] { return ctrl->assetList.empty(); }));
        // The callback runs only for a saved file. For the oversized one the older copy stays as
        // it was.
        EXPECT_EQ(called, row.saved);
        EXPECT_EQ(ReadAll(persistent + "/TempFile/" + row.file), row.content);
        EXPECT_EQ(log.Errors(), row.errors);
    }
    // The setting is cleared so that the small limit does not reach other tests in the same
    // program.
    engine::Settings::Clear();
    EXPECT_EQ(ReadAll(dir.str() + "/victim"), "victim's own");
    EXPECT_FALSE(fs::is_symlink(persistent + "/TempFile/linked.bin")) << "the link itself was replaced";
    // Each row accounts for one file in the folder: the long name, the former link and the older
    // copy.
    size_t files = 0;
    for ([[maybe_unused]] const auto& e : fs::directory_iterator(persistent + "/TempFile"))
        ++files;
    EXPECT_EQ(files, 3u) << "no temporary file left behind";
}
