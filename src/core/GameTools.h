#pragma once
// Bringing packaged templates into the scene (load, clone, rename, place) and small
// scene-graph helpers, plus the popup open/close scale animations. Holds no state.

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "core/CallBack.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/Resources.h"
#include "tween/Ease.h"

class GameTools {
public:
    // -- loaders -------------------------------------------------------------------------
    /// A new clone of the template at the path (no parent, name still "...(Clone)"), or
    /// nullptr with the error line "the path obj is null, check the path" + path.
    static engine::GameObject* ResourceLoad(std::string_view path);
    /// Every resource of type T under the path (prefab templates by default, or any
    /// type with an engine::ResourceType, such as animation clips), unchanged; an
    /// empty result is reported with "the resources obj is null,check the path" + path.
    template <class T = engine::GameObject>
    static auto ResourceLoadAll(std::string_view path) {
        auto all = engine::Resources::LoadAll<T>(path);
        if (all.empty()) ReportEmptyLoad(path);
        return all;
    }

    /// Clone placed under the parent: renamed, local scale 1, world position 0,
    /// local rotation identity.
    static engine::GameObject* ResourceLoad(std::string_view path, engine::Transform* parent);
    /// UI clone: renamed, local scale 1, local position 0.
    static engine::GameObject* ResourceLoadRect(std::string_view path, engine::Transform* parent);
    /// UI clone stretched over the whole parent.
    static engine::GameObject* ResourceLoadPanel(std::string_view path, engine::Transform* parent);
    /// Clones the template under the parent at the template's world position; the
    /// name keeps its clone suffix.
    static engine::GameObject* Instantiate(const engine::GameObject* original, engine::Transform* parent);
    static void ReportEmptyLoad(std::string_view path);

    // -- bundle loaders ----------------------------------------------------------------------
    // Defined with the bundle manager (net/GameToolsBundle.cpp), which owns the reference
    // counts; callers link the download layer. Each call counts one more reference to
    // the bundle. A missing bundle or asset writes "the bundle obj is null, check the
    // name" + "bundle/asset" and yields nothing.

    /// A clone of the asset (a prefab) taken from the bundle, name still "...(Clone)".
    static engine::GameObject* AssetLoad(std::string_view bundleName, std::string_view assetName);
    /// AssetLoad, then the clone's component of type T (nullptr when it has none), or
    /// the clone itself for T = GameObject.
    template <class T>
    static T* AssetLoad(std::string_view bundleName, std::string_view assetName) {
        engine::GameObject* go = AssetLoad(bundleName, assetName);
        if constexpr (std::is_same_v<T, engine::GameObject>)
            return go;
        else
            return go ? go->GetComponent<T>() : nullptr;
    }
    /// AssetLoad stretched over the whole parent rectangle: renamed, scale 1, local
    /// position 0, size delta 0, anchors (0,0)-(1,1).
    static engine::GameObject* AssetLoadPanel(std::string_view bundleName, std::string_view assetName,
                                              engine::RectTransform* parent);
    static engine::GameObject* AssetLoadPanel(std::string_view bundleName, std::string_view assetName,
                                              engine::GameObject* parent);
    /// AssetLoad under the parent: renamed, scale 1, local position 0, local rotation
    /// identity.
    static engine::GameObject* ResourceAssetLoad(std::string_view bundleName, std::string_view assetName,
                                                 engine::Transform* parent);
    static engine::GameObject* ResourceAssetLoad(std::string_view bundleName, std::string_view assetName,
                                                 engine::GameObject* parent);

    // -- scene graph -----------------------------------------------------------------------
    /// Gives the object the parent's layer (not its children), parents it and resets
    /// its local rotation, scale and position.
    static void SetObjectParent(engine::GameObject* obj, engine::GameObject* parent);
    /// Removes the seven characters from the last "(" on ("(Clone)").
    static std::string RemoveName(std::string_view name);
    static void SetChildLayer(engine::GameObject* obj, int layer);
    static void SetChildLayer(engine::Transform* trans, int layer);
    /// Destroys every child, last index first.
    static void ClearAllChild(engine::Transform* trans);
    static void ClearAllChild(engine::GameObject* obj);

    // -- popup animations ------------------------------------------------------------------
    /// Scale 0 -> 1 over OpenScaleTime with the easing, then the callback.
    static void PlayOpenTweener(engine::RectTransform* rect, const CallBack& callBack, tween::Ease ease);
    /// Scale -> 0 over CloseScaleTime with in-out flash, then the callback.
    static void PlayCloseTweener(engine::RectTransform* rect, const CallBack& callBack);

    // -- save cipher -----------------------------------------------------------------------
    /// DES-CBC with PKCS#7 padding under StrKey and StrIV, then standard Base64. On
    /// failure returns an empty text and, if given, fills error.
    static std::string Encrypt(const std::string& str, std::string* error = nullptr);
    /// The reverse of Encrypt. On failure returns an empty text and, if given, fills error.
    static std::string Decrypt(const std::string& str, std::string* error = nullptr);
};
