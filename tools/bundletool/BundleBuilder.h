#pragma once
// Building asset bundles from folders of assets.
//
//   bundletool build SOURCE OUTPUT [--platform NAME]
//     SOURCE holds one folder per bundle, named after the bundle. Every file below a
//     bundle folder becomes an asset under its path relative to that folder, except
//     hidden files and the folder's own "bundle.json", which names the bundles it
//     depends on: {"dependencies": ["common"]}. Writes OUTPUT/AssetBundles/<bundle>
//     for every folder and the manifest bundle OUTPUT/AssetBundles/<NAME>/<NAME>
//     (NAME is the game's platform folder name, by default the one of the desktop the
//     tool runs on: "Linux" on Linux). Unknown dependencies and dependency cycles are
//     refused before anything is written.
//   bundletool list BUNDLE
//     Prints the bundle's name and its asset paths, or a manifest's bundles.

#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace bundletool {

/// One bundle to write: its name, its direct dependencies and its assets as
/// (asset path inside the bundle, source file) pairs.
struct BundleSource {
    std::string name;
    std::vector<std::string> dependencies;
    std::vector<std::pair<std::string, std::string>> assets;
};

/// Whether a bundle name is a plain file name: letters, digits, '.', '_' and '-',
/// not starting with '.'.
bool IsValidBundleName(const std::string& name);

/// Reads the bundle folders under the source root, sorted by name. False with the
/// reason in error on an unreadable folder, a bad bundle.json or a bad asset file.
bool ScanSources(const std::string& sourceRoot, std::vector<BundleSource>& bundles, std::string& error);

/// Refuses unknown and self dependencies and cycles, naming them in error.
bool CheckDependencies(const std::vector<BundleSource>& bundles, std::string& error);

/// Writes one bundle archive (assets from files, plus in-memory assets) to path,
/// replacing it only once complete.
bool WriteBundle(const std::string& path, const std::string& name,
                 const std::vector<std::pair<std::string, std::string>>& fileAssets,
                 const std::map<std::string, std::string>& memoryAssets, std::string& error);

/// Scans, checks and writes every bundle and the manifest bundle.
bool BuildAll(const std::string& sourceRoot, const std::string& outputRoot, const std::string& platform,
              std::ostream& out, std::string& error);

/// The platform folder name the game uses on the machine running the tool.
std::string DefaultPlatform();

/// The command line; returns the process exit code (0 done, 1 failed, 2 bad arguments).
int Run(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace bundletool
