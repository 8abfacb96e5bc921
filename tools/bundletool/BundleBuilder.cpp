/*
 * Turns folders of asset files into zip bundles and adds a manifest bundle that lists them with
 * their dependencies. A build scans the source folders into records, checks the dependency graph,
 * and then writes the bundles one by one, reading each back before it is listed. The manifest
 * comes last, so a failed build does not replace it. Failures travel as a false return with the
 * reason in an error string, which the command line turns into a message and an exit code. Sorted
 * input and a fixed entry time keep the output repeatable.
 */
#include "BundleBuilder.h"

#include <zip.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "ReadWholeFile.h"
#include "engine/AssetBundle.h"
#include "net/WebRequestCtrl.h"

namespace fs = std::filesystem;

namespace bundletool {
namespace {

constexpr const char* kDependencyFile = "bundle.json";
// Every entry carries the same time stamp (1980-01-01, the earliest a zip can hold),
// so building the same folders twice gives the same bytes.
constexpr time_t kEntryTime = 315532800;

bool EndsWith(const std::string& s, const std::string& suffix) {
    // The size test must come first: the subtraction is unsigned and would wrap for a string
    // shorter than the suffix.
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

/// Already compressed formats are stored as they are.
bool StoreUncompressed(const std::string& path) {
    // Compares in lower case, so "Logo.PNG" is stored like "logo.png". The inner cast matters
    // because tolower is undefined for negative char values.
    std::string lower = path;
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* ext : {".png", ".jpg", ".jpeg", ".mp3", ".ogg"})
        if (EndsWith(lower, ext)) return true;
    return false;
}

std::string ZipError(zip_t* archive) {
    // The text is copied into a string, so it outlives the archive that the caller discards next.
    return zip_error_strerror(zip_get_error(archive));
}

} // namespace

bool IsValidBundleName(const std::string& name) {
    // The empty test guards front(). Refusing a leading dot also refuses "." and "..", and as no
    // slash passes the test below, a name is always a single path component.
    if (name.empty() || name.front() == '.') return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    });
}

bool ScanSources(const std::string& sourceRoot, std::vector<BundleSource>& bundles, std::string& error) {
    std::error_code ec;
    if (!fs::is_directory(sourceRoot, ec)) {
        error = "the source folder does not exist: " + sourceRoot;
        return false;
    }
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(sourceRoot, ec))
        if (entry.is_directory() && entry.path().filename().string().front() != '.')
            folders.push_back(entry.path());
    if (ec) {
        error = "the source folder cannot be read: " + sourceRoot + ": " + ec.message();
        return false;
    }
    // Directory order is unspecified; sorting fixes the order in which bundles are written and
    // listed in the manifest.
    std::sort(folders.begin(), folders.end());
    for (const auto& folder : folders) {
        BundleSource bundle;
        bundle.name = folder.filename().string();
        if (!IsValidBundleName(bundle.name)) {
            error = "not a valid bundle name: " + bundle.name;
            return false;
        }
        if (fs::exists(folder / kDependencyFile)) {
            std::string text;
            // Parsing without exceptions yields a discarded value on bad text, and an unreadable
            // file is given the same value, so both fail the one is_object test below.
            nlohmann::json deps = tools::ReadWholeFile(folder / kDependencyFile, text)
                                      ? nlohmann::json::parse(text, nullptr, false)
                                      : nlohmann::json(nlohmann::json::value_t::discarded);
            auto list = deps.is_object() ? deps.find("dependencies") : deps.end();
            // A missing "dependencies" key is allowed and means none; a key that holds anything
            // but an array is refused. For a non-object the first test decides, and the iterator
            // is not looked at.
            if (!deps.is_object() || (list != deps.end() && !list->is_array())) {
                error = "bad dependency file: " + (folder / kDependencyFile).string();
                return false;
            }
            if (list != deps.end()) {
                for (const auto& d : *list) {
                    if (!d.is_string()) {
                        error = "bad dependency file: " + (folder / kDependencyFile).string();
                        return false;
                    }
                    bundle.dependencies.push_back(d.get<std::string>());
                }
            }
        }
        // The error code form of increment does not throw; a failure ends the loop and is reported
        // after it.
        for (auto it = fs::recursive_directory_iterator(folder, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            std::string leaf = it->path().filename().string();
            if (leaf.front() == '.') {
                // Skipping the entry alone would still descend into it: ".cache/a.png" has the
                // leaf "a.png", which passes the dot test, so the folder itself has to be closed
                // to the walk.
                if (it->is_directory()) it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file()) continue;
            // The asset path uses forward slashes on every platform: "common/ui/a.png" below the
            // source root becomes "ui/a.png" in bundle "common".
            std::string rel = fs::relative(it->path(), folder).generic_string();
            // The whole relative path is compared, so a "bundle.json" in a subfolder is still
            // packed as an asset.
            if (rel == kDependencyFile) continue;
            // The parse is a check and its result is dropped; the file is later packed byte for
            // byte from its path.
            if (EndsWith(rel, ".json")) {
                std::string text;
                if (!tools::ReadWholeFile(it->path(), text) ||
                    nlohmann::json::parse(text, nullptr, false).is_discarded()) {
                    error = "not a readable JSON asset: " + it->path().string();
                    return false;
                }
            }
            bundle.assets.emplace_back(rel, it->path().string());
        }
        if (ec) {
            error = "the bundle folder cannot be read: " + folder.string() + ": " + ec.message();
            return false;
        }
        // Entries are added to the archive in this order, so it has to be independent of the file
        // system's.
        std::sort(bundle.assets.begin(), bundle.assets.end());
        bundles.push_back(std::move(bundle));
    }
    return true;
}

// Works in two passes. The first proves that every dependency names a known bundle, which the
// second relies on when it follows byName without a null test.
bool CheckDependencies(const std::vector<BundleSource>& bundles, std::string& error) {
    std::map<std::string, const BundleSource*> byName;
    for (const auto& b : bundles)
        byName[b.name] = &b;
    for (const auto& b : bundles) {
        for (const auto& d : b.dependencies) {
            if (d == b.name) {
                error = "the bundle depends on itself: " + b.name;
                return false;
            }
            if (!byName.count(d)) {
                error = "unknown dependency " + d + " of bundle " + b.name;
                return false;
            }
        }
    }
    // Depth-first walk that keeps the current path, so a cycle can be shown in full.
    std::map<std::string, int> state; // 1 on the path, 2 finished
    std::vector<std::string> path;
    // A std::function, because the lambda has to call itself by name. A false return leaves path
    // as it is, since the whole walk stops there.
    std::function<bool(const BundleSource&)> visit = [&](const BundleSource& b) {
        state[b.name] = 1;
        path.push_back(b.name);
        for (const auto& d : b.dependencies) {
            // A name not seen yet reads as 0. Meeting a 1 closes a cycle: with a -> b -> c -> b
            // the path is a, b, c, the search finds b, and the message reads "dependency cycle: b
            // -> c -> b", without the a that merely leads there.
            if (state[d] == 1) {
                auto from = std::find(path.begin(), path.end(), d);
                error = "dependency cycle:";
                for (auto it = from; it != path.end(); ++it)
                    error += " " + *it + " ->";
                error += " " + d;
                return false;
            }
            if (state[d] == 0 && !visit(*byName[d])) return false;
        }
        // Marking it finished lets two bundles share a dependency without a second visit or a
        // false cycle.
        state[b.name] = 2;
        path.pop_back();
        return true;
    };
    // One start is not enough, as the graph may fall into unconnected parts.
    for (const auto& b : bundles)
        if (state[b.name] == 0 && !visit(b)) return false;
    return true;
}

bool WriteBundle(const std::string& path, const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& fileAssets,
                 const std::map<std::string, std::string>& memoryAssets, std::string& error) {
    std::error_code ec;
    // The result is not tested here: if the folder cannot be made, opening or closing the archive
    // fails and gives the reason.
    fs::create_directories(fs::path(path).parent_path(), ec);
    const std::string temp = path + ".building";
    fs::remove(temp, ec);
    int code = 0;
    zip_t* archive = zip_open(temp.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!archive) {
        // With no archive to ask, the open code is turned into text through a separate error
        // object, which has to be released.
        zip_error_t ze;
        zip_error_init_with_code(&ze, code);
        error = "cannot create " + temp + ": " + zip_error_strerror(&ze);
        zip_error_fini(&ze);
        return false;
    }
    // In-memory entries are read when the archive is closed, so their texts live until then.
    std::map<std::string, std::string> texts = memoryAssets;
    texts[engine::AssetBundle::kIndexEntry] =
        nlohmann::json{{"format", engine::AssetBundle::kFormat}, {"name", name}}.dump(2);
    // The message must be taken before the discard, which frees the archive. Returns false so that
    // callers can return its result directly.
    auto fail = [&](const std::string& what) {
        error = what + ": " + ZipError(archive);
        zip_discard(archive);
        fs::remove(temp, ec);
        return false;
    };
    auto add = [&](const std::string& entry, zip_source_t* source) {
        if (!source) return false;
        zip_int64_t index = zip_file_add(archive, entry.c_str(), source, ZIP_FL_ENC_UTF_8);
        if (index < 0) {
            // The archive owns a source once it has been added; after a failed add it is still
            // ours to free.
            zip_source_free(source);
            return false;
        }
        auto i = static_cast<zip_uint64_t>(index);
        zip_set_file_compression(archive, i, StoreUncompressed(entry) ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9);
        zip_file_set_mtime(archive, i, kEntryTime, 0);
        return true;
    };
    const std::string index = engine::AssetBundle::kIndexEntry;
    // The index goes in first and without the asset prefix. The final 0 tells libzip not to free
    // the buffer, which stays owned by texts.
    if (!add(index, zip_source_buffer(archive, texts[index].data(), texts[index].size(), 0)))
        return fail("cannot add " + index);
    for (const auto& [entry, text] : texts) {
        // Already added above; every other text goes under the asset prefix.
        if (entry == index) continue;
        std::string full = engine::AssetBundle::kAssetPrefix + entry;
        if (!add(full, zip_source_buffer(archive, text.data(), text.size(), 0)))
            return fail("cannot add " + full);
    }
    for (const auto& [entry, file] : fileAssets) {
        std::string full = engine::AssetBundle::kAssetPrefix + entry;
        // The range 0, -1 takes the whole file. Its contents are read at close, so a read error
        // can surface there.
        if (!add(full, zip_source_file(archive, file.c_str(), 0, -1))) return fail("cannot add " + file);
    }
    // A failed close leaves the archive open, so fail can still read its error and discard it.
    if (zip_close(archive) != 0) return fail("cannot write " + temp);
    // The temporary file lies in the same folder as the target, so the rename swaps in a complete
    // file and an older bundle stays in place until then.
    fs::rename(temp, path, ec);
    if (ec) {
        // The message is built before the cleanup, which reuses ec.
        error = "cannot replace " + path + ": " + ec.message();
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

bool BuildAll(const std::string& sourceRoot, const std::string& outputRoot, const std::string& platform,
              std::ostream& out, std::string& error) {
    if (platform.empty()) {
        error = "this machine has no platform folder name: give one with --platform";
        return false;
    }
    if (!IsValidBundleName(platform)) {
        error = "not a valid platform folder name: " + platform;
        return false;
    }
    std::vector<BundleSource> bundles;
    // Both checks run before the first write, so bad sources leave the output untouched.
    if (!ScanSources(sourceRoot, bundles, error) || !CheckDependencies(bundles, error)) return false;
    for (const auto& b : bundles) {
        // The two would need the same path: for "Linux", AssetBundles/Linux is the folder that
        // holds the manifest bundle.
        if (b.name == platform) {
            error = "a bundle may not be named after the platform folder: " + b.name;
            return false;
        }
    }
    const std::string folder = (fs::path(outputRoot) / "AssetBundles").string();
    nlohmann::json list = nlohmann::json::array();
    for (const auto& b : bundles) {
        std::string path = folder + "/" + b.name;
        if (!WriteBundle(path, b.name, b.assets, {}, error)) return false;
        // Read back with the engine's own reader, so a bundle the game cannot open never ships.
        std::string why;
        auto check = engine::AssetBundle::LoadFromFile(path, &why);
        // Comparing the counts also catches a bundle that opens but has lost or gained assets.
        if (!check || check->GetAllAssetNames().size() != b.assets.size()) {
            error = "the written bundle does not read back: " + path + (why.empty() ? "" : ": " + why);
            return false;
        }
        list.push_back({{"name", b.name}, {"dependencies", b.dependencies}});
        out << "bundle " << b.name << ": " << b.assets.size() << " assets\n";
    }
    std::map<std::string, std::string> manifest{
        {std::string(engine::AssetBundle::kManifestAsset) + ".asset.json",
         nlohmann::json{{"bundles", list}}.dump(2)}};
    // Written after all bundles have read back, so the new manifest names none that failed. It has
    // no file assets, just the one in-memory text.
    if (!WriteBundle(folder + "/" + platform + "/" + platform, platform, {}, manifest, error)) return false;
    out << "manifest " << platform << ": " << bundles.size() << " bundles\n";
    return true;
}

std::string DefaultPlatform() {
    // The game's own table, for the platform this program runs on.
    return WebRequestCtrl::GetPlatformForAssetBundles();
}

int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    const char* usage = "usage: bundletool build SOURCE OUTPUT [--platform NAME]\n"
                        "       bundletool list BUNDLE\n"
                        "NAME is the game's platform folder: Android, iOS, Linux, OSX or StandaloneWindows\n"
                        "(default: the one of the desktop the tool runs on)\n";
    if (args.size() == 2 && args[0] == "list") {
        std::string why;
        auto bundle = engine::AssetBundle::LoadFromFile(args[1], &why);
        if (!bundle) {
            err << "bundletool: " << why << "\n";
            return 1;
        }
        out << "bundle " << bundle->bundleName() << "\n";
        for (const auto& a : bundle->GetAllAssetNames())
            out << "  " << a << "\n";
        // An ordinary bundle has no manifest asset; the null pointer then skips this part and the
        // listing ends with the asset names.
        if (auto manifest =
                bundle->Contains(engine::AssetBundle::kManifestAsset) ? bundle->LoadManifest() : nullptr) {
            for (const auto& b : manifest->GetAllAssetBundles()) {
                out << "  bundle " << b << ":";
                for (const auto& d : manifest->GetDirectDependencies(b))
                    out << " " << d;
                out << "\n";
            }
        }
        return 0;
    }
    if ((args.size() == 3 || args.size() == 5) && args[0] == "build") {
        // An empty default is not an error yet: --platform may still replace it, and BuildAll does
        // the test.
        std::string platform = DefaultPlatform();
        if (args.size() == 5) {
            if (args[3] != "--platform") {
                err << usage;
                return 2;
            }
            platform = args[4];
        }
        std::string error;
        if (!BuildAll(args[1], args[2], platform, out, error)) {
            err << "bundletool: " << error << "\n";
            return 1;
        }
        return 0;
    }
    err << usage;
    return 2;
}

} // namespace bundletool
