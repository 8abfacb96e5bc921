// The bundle part of the download manager: reference-counted bundles by name, the
// manifest's dependencies, and remote files saved into persistent storage.

#include "net/WebRequestCtrl.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <unordered_set>

#include <fmt/format.h>

#include "core/AppPath.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "net/DownloadLimits.h"

// ---- asset bundles ----

int WebRequestCtrl::IncreaseRefCount(const std::string& assetName) {
    return ++assetBundleRefCountDic[assetName];
}

int WebRequestCtrl::DecreaseRefCount(const std::string& assetName) {
    return --assetBundleRefCountDic[assetName];
}

int WebRequestCtrl::GetRefCount(const std::string& assetName) const {
    auto it = assetBundleRefCountDic.find(assetName);
    return it == assetBundleRefCountDic.end() ? 0 : it->second;
}

std::string WebRequestCtrl::AssetBundleFolder() {
    std::error_code ec;
    const std::string& persistent = AppPath::PersistentDataPath();
    bool downloaded = !persistent.empty() && std::filesystem::is_directory(persistent + "/AssetBundles", ec);
    return (downloaded ? persistent : AppPath::StreamingAssetsPath()) + "/AssetBundles/";
}

namespace {

/// The name with control bytes shown as \xNN, so a hostile name cannot forge log lines.
std::string Printable(std::string_view name) {
    std::string out;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F)
            out += fmt::format("\\x{:02X}", c);
        else
            out.push_back(static_cast<char>(c));
    }
    return out;
}

/// The first bundle reachable from assetName through the dependency map that lies on a
/// dependency cycle, or empty.
std::string FindDependencyCycle(const std::map<std::string, std::vector<std::string>>& dependencieDic,
                                const std::string& assetName) {
    // Iterative three-colour walk: names on the current path are grey, finished ones black.
    enum Colour { Grey, Black };
    std::unordered_map<std::string_view, Colour> colour;
    using Frame = std::pair<const std::vector<std::string>*, size_t>;
    std::vector<Frame> stack;
    std::vector<std::string_view> path;
    auto enter = [&](std::string_view name) {
        colour[name] = Grey;
        path.push_back(name);
        auto it = dependencieDic.find(std::string(name));
        static const std::vector<std::string> none;
        stack.emplace_back(it == dependencieDic.end() ? &none : &it->second, 0);
    };
    enter(assetName);
    while (!stack.empty()) {
        auto& [deps, next] = stack.back();
        if (next >= deps->size()) {
            colour[path.back()] = Black;
            path.pop_back();
            stack.pop_back();
            continue;
        }
        std::string_view dep = (*deps)[next++];
        auto seen = colour.find(dep);
        if (seen == colour.end())
            enter(dep);
        else if (seen->second == Grey)
            return std::string(dep);
    }
    return {};
}

} // namespace

WebRequestCtrl::BundlePtr WebRequestCtrl::LoadedBundle(const std::string& assetName) const {
    auto it = assetBundleDic.find(assetName);
    return it == assetBundleDic.end() ? nullptr : it->second;
}

WebRequestCtrl::BundlePtr WebRequestCtrl::OpenBundle(const std::string& assetName) {
    // Names come from the manifest as well as from callers: only a plain file name can
    // stay inside the bundle folder.
    if (!IsSafeFileName(assetName)) {
        engine::Debug::LogError("the assetbundle name is not safe" + Printable(assetName));
        return nullptr;
    }
    std::string error;
    BundlePtr bundle = engine::AssetBundle::LoadFromFile(AssetBundleFolder() + assetName, &error);
    if (!bundle) engine::Debug::LogError("the assetbundle is null, check the name" + assetName);
    assetBundleDic[assetName] = bundle;
    return bundle;
}

WebRequestCtrl::BundlePtr WebRequestCtrl::LoadWithDependencies(const std::string& assetName) {
    // The nested loads of the dependencies, walked with a stack of their own: every
    // dependency met counts one reference as a nested load would, but within this
    // request a bundle is opened (and its list walked) at most once, so a bundle that
    // failed is not tried again for each bundle that lists it.
    static const std::vector<std::string> none;
    const bool withDependencies = assetBundleManifest && !dependencieDic.empty();
    auto dependenciesOf = [&](const std::string& name) -> const std::vector<std::string>* {
        if (!withDependencies) return &none;
        auto it = dependencieDic.find(name);
        return it == dependencieDic.end() ? &none : &it->second;
    };
    struct Frame {
        const std::string* name;
        const std::vector<std::string>* dependencies;
        size_t next;
    };
    std::unordered_set<std::string_view> tried{assetName};
    std::vector<Frame> stack{{&assetName, dependenciesOf(assetName), 0}};
    BundlePtr bundle;
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next < frame.dependencies->size()) {
            const std::string& dep = (*frame.dependencies)[frame.next++];
            IncreaseRefCount(dep);
            if (!LoadedBundle(dep) && tried.insert(dep).second)
                stack.push_back({&dep, dependenciesOf(dep), 0});
            continue;
        }
        bundle = OpenBundle(*frame.name); // the last one opened is the bundle asked for
        stack.pop_back();
    }
    return bundle;
}

void WebRequestCtrl::LoadAssetBundle(const std::string& assetName, AssetBundleCallBack callBack) {
    IncreaseRefCount(assetName);
    BundlePtr bundle = LoadedBundle(assetName);
    if (!bundle) {
        // Loading through a cycle would never end: refuse before counting any dependency.
        if (assetBundleManifest && !dependencieDic.empty() &&
            !FindDependencyCycle(dependencieDic, assetName).empty()) {
            engine::Debug::LogError("the assetbundle dependencies form a cycle" + assetName);
            assetBundleDic[assetName] = nullptr;
            if (callBack) callBack(nullptr);
            return;
        }
        bundle = LoadWithDependencies(assetName);
    }
    if (callBack) callBack(bundle.get());
}

void WebRequestCtrl::UnloadAssetBundle(const std::string& assetName) {
    if (GetRefCount(assetName) < 1) return;
    if (DecreaseRefCount(assetName) > 0) return;
    auto it = assetBundleDic.find(assetName);
    if (it == assetBundleDic.end() || !it->second) return;
    BundlePtr bundle = it->second;
    if (auto deps = dependencieDic.find(assetName); deps != dependencieDic.end()) {
        const std::vector<std::string> names = deps->second;
        for (const auto& dep : names)
            UnloadAssetBundle(dep);
    }
    bundle->Unload(false);
    assetBundleDic.erase(assetName);
}

void WebRequestCtrl::Initialize() {
    std::string folder = AssetBundleFolder();
    Initialize(folder.substr(0, folder.size() - std::string_view("/AssetBundles/").size()));
}

void WebRequestCtrl::Initialize(const std::string& baseFolder) {
    std::string base = baseFolder;
    if (!base.empty() && base.back() != '/') base.push_back('/');
    std::string platform = GetPlatformForAssetBundles();
    auto bundle = engine::AssetBundle::LoadFromFile(fmt::format("{0}AssetBundles/{1}/{1}", base, platform));
    std::shared_ptr<engine::AssetBundleManifest> manifest = bundle ? bundle->LoadManifest() : nullptr;
    if (!manifest) {
        engine::Debug::LogError("initlize failed the mainfest is none");
        return;
    }
    // Every bundle keeps the whole list of what it depends on, so a long chain lists
    // quadratically many names: a manifest past the limit is refused as a whole.
    std::map<std::string, std::vector<std::string>> dependencies;
    size_t listed = 0;
    for (const auto& name : manifest->GetAllAssetBundles()) {
        auto& all = dependencies[name] = manifest->GetAllDependencies(name);
        listed += all.size();
        if (listed > kMaxDependencyEntries) {
            bundle->Unload(false);
            engine::Debug::LogError(fmt::format("the bundle manifest lists more than {} dependencies in all",
                                                kMaxDependencyEntries));
            return;
        }
    }
    assetBundleManifest = manifest;
    dependencieDic = std::move(dependencies);
    bundle->Unload(false);
}

std::string WebRequestCtrl::GetPlatformForAssetBundles() {
    switch (engine::Application::platform()) {
    case engine::RuntimePlatform::OSXPlayer:
        return "OSX";
    case engine::RuntimePlatform::WindowsPlayer:
        return "StandaloneWindows";
    case engine::RuntimePlatform::IPhonePlayer:
        return "iOS";
    case engine::RuntimePlatform::Android:
        return "Android";
    case engine::RuntimePlatform::LinuxPlayer:
        return "Linux";
    default:
        return "";
    }
}

// ---- remote files ----

namespace {

/// Saves a remote file's bytes under its checked name, then calls doneCallBack.
void WriteRemoteFile(const std::string& name, const std::any& result, const CallBack& doneCallBack) {
    auto bytes = DownObjectAs<std::shared_ptr<const std::vector<uint8_t>>>(result);
    if (!bytes) return;
    const std::string folder = AppPath::PersistentDataPath() + "/TempFile/";
    const std::string target = folder + name;
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // Written beside the target under a unique hidden name and renamed over it, so a
    // failed write leaves neither a partial file nor a missing older copy. mkstemp
    // creates the name exclusively (a link planted there is never followed), and the
    // name is short and fixed in length, so it fits wherever the target's name fits.
    std::string temp = folder + ".download-XXXXXX";
    int fd = ec ? -1 : ::mkstemp(temp.data());
    bool ok = fd >= 0;
    for (size_t done = 0; ok && done < bytes->size();) {
        ssize_t n = ::write(fd, bytes->data() + done, bytes->size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0)
            ok = false;
        else
            done += static_cast<size_t>(n);
    }
    if (ok && ::fsync(fd) != 0) ok = false;
    if (fd >= 0 && ::close(fd) != 0) ok = false;
    if (ok && ::rename(temp.c_str(), target.c_str()) != 0) ok = false;
    if (!ok) {
        if (fd >= 0) ::unlink(temp.c_str());
        engine::Debug::LogError("the remote file could not be saved" + Printable(target));
        return;
    }
    if (doneCallBack) doneCallBack();
}

} // namespace

bool WebRequestCtrl::IsSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == "..") return false;
    for (unsigned char c : name)
        if (c == '/' || c == '\\' || c < 0x20 || c == 0x7F) return false;
    return true;
}

void WebRequestCtrl::DownLoadRemoteFile(const std::string& url, CallBack doneCallBack) {
    if (!url.empty()) {
        size_t slash = url.rfind('/');
        std::string name = slash == std::string::npos ? url : url.substr(slash + 1);
        if (!IsSafeFileName(name)) {
            engine::Debug::LogError("the remote file name is not safe" + Printable(name));
            return;
        }
        DownSuccessCallBack write = [name, doneCallBack](const std::any& bytes) {
            WriteRemoteFile(name, bytes, doneCallBack);
        };
        assetList.push_back(std::make_shared<AssetBundleLoadOperation>(url, DownloadContentType::Bytes, write,
                                                                       DownloadLimits::MaxRemoteFileBytes()));
        return;
    }
    // No request: the operation logs "the url is null" and leaves in the next pass.
    assetList.push_back(std::make_shared<AssetBundleLoadOperation>(url, DownloadContentType::Bytes, nullptr));
}
