// The bundle loaders of GameTools. They live with the bundle manager because they sit
// on its reference-counted LoadAssetBundle.

#include "core/GameTools.h"
#include "engine/Debug.h"
#include "net/WebRequestCtrl.h"

using namespace engine;

// The lambda may write to the local clone by reference because LoadAssetBundle runs its callback
// before it returns, whether the bundle was already loaded, is opened now or fails. Each call adds
// one reference to the bundle, even when no clone results.
GameObject* GameTools::AssetLoad(std::string_view bundleName, std::string_view assetName) {
    GameObject* clone = nullptr;
    WebRequestCtrl::Instance()->LoadAssetBundle(
        std::string(bundleName), [&clone, assetName](AssetBundle* bundle) {
            if (GameObject* tmpl = bundle ? bundle->LoadAsset(assetName) : nullptr)
                clone = Object::Instantiate(tmpl);
        });
    // A null clone covers both a bundle that did not load and an asset the bundle does not hold.
    if (!clone)
        Debug::LogError("the bundle obj is null, check the name" + std::string(bundleName) + "/" +
                        std::string(assetName));
    return clone;
}

namespace {

/// The shared first steps of the placing loaders: clone, plain name, parent, scale 1,
/// local position 0.
GameObject* AssetLoadUnder(std::string_view bundleName, std::string_view assetName, Transform* parent) {
    GameObject* go = GameTools::AssetLoad(bundleName, assetName);
    if (!go) return nullptr;
    go->SetName(GameTools::RemoveName(go->name()));
    // The parent goes first: scale and position are local, so they must be set relative to the new
    // parent.
    go->transform()->SetParent(parent);
    go->transform()->SetLocalScale(Vector3::one());
    go->transform()->SetLocalPosition(Vector3::zero());
    return go;
}

/// AssetLoadUnder, then stretched over the whole parent.
GameObject* AssetLoadStretched(std::string_view bundleName, std::string_view assetName, Transform* parent) {
    GameObject* go = AssetLoadUnder(bundleName, assetName, parent);
    if (!go) return nullptr;
    // Only a RectTransform has anchors; a clone with a plain transform keeps just the placement
    // from AssetLoadUnder. Anchors at opposite corners with a zero size delta give the parent's
    // own size, so 800 by 600 under an 800 by 600 parent.
    if (auto* rt = dynamic_cast<RectTransform*>(go->transform())) {
        rt->SetSizeDelta({0, 0});
        rt->SetAnchorMin({0, 0});
        rt->SetAnchorMax({1, 1});
    }
    return go;
}

} // namespace

GameObject* GameTools::AssetLoadPanel(std::string_view bundleName, std::string_view assetName,
                                      RectTransform* parent) {
    return AssetLoadStretched(bundleName, assetName, parent);
}

GameObject* GameTools::AssetLoadPanel(std::string_view bundleName, std::string_view assetName,
                                      GameObject* parent) {
    // A missing parent is passed on as a null transform, so the clone is still created.
    return AssetLoadStretched(bundleName, assetName, IsMissing(parent) ? nullptr : parent->transform());
}

GameObject* GameTools::ResourceAssetLoad(std::string_view bundleName, std::string_view assetName,
                                         Transform* parent) {
    GameObject* go = AssetLoadUnder(bundleName, assetName, parent);
    // Rotation is reset only by this loader; the panel loaders leave it as it is.
    if (go) go->transform()->SetLocalRotation(Quaternion::identity());
    return go;
}

GameObject* GameTools::ResourceAssetLoad(std::string_view bundleName, std::string_view assetName,
                                         GameObject* parent) {
    // The argument is a Transform pointer, so this picks the overload above and does not call
    // itself.
    return ResourceAssetLoad(bundleName, assetName, IsMissing(parent) ? nullptr : parent->transform());
}
