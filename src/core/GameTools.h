#pragma once
// Bringing packaged templates into the scene (load, clone, rename, place) and small
// scene-graph helpers, plus the popup open/close scale animations. Holds no state.

#include <string>
#include <string_view>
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
