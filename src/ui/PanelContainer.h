#pragma once
// The parts registry on a panel template's root: designers list the template's parts
// as (name, object) pairs once; the view fills a map from the list when the panel is
// built and asks for each part by name and kind.
//
// Prefab entry: { "type": "PanelContainer", "configArr": [
//     { "itemName": "StartBtn", "itemObj": "Anchor/Bottom/StartBtn", "itemType": "Button" } ] }
// "itemObj" is the path below the registry's object ("" for the object itself);
// "itemType" is "GameObject", "RectTransform" or a component type name.

#include <fmt/format.h>

#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "engine/Component.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"

struct ContainerConfig {
    std::string itemName;
    /// The part itself: a UI object or one of its components.
    engine::Handle<engine::Object> itemObj;
    /// Designer reference, resolved when the map is filled (when itemObj is empty).
    std::string itemPath;
    std::string itemType;
};

class PanelContainer : public engine::ComponentOf<PanelContainer, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "PanelContainer";

    std::vector<ContainerConfig> configArr;
    std::map<std::string, engine::Handle<engine::Object>, std::less<>> objDic;

    /// Empties the map and enters the list in order; a repeated name keeps the first
    /// entry and writes one error line.
    void PackDic();

    /// The part stored under the name if it is of the requested kind; otherwise null
    /// with one error line.
    template <class T>
    T* Get(const std::string& name) const;

    void Load(const nlohmann::json& data) override;
    void RemapReferences(const engine::CloneMap& map) override;

    /// The kind's name in the wrong-kind error line.
    template <class T>
    static const char* KindName() {
        if constexpr (std::is_same_v<T, engine::GameObject>)
            return "GameObject";
        else if constexpr (std::is_same_v<T, engine::Object>)
            return "Object";
        else
            return T::kTypeName;
    }

private:
    /// The object a designer reference names, or null.
    engine::Object* Resolve(const ContainerConfig& config) const;
};

template <class T>
T* PanelContainer::Get(const std::string& name) const {
    auto it = objDic.find(name);
    engine::Object* obj = it == objDic.end() ? nullptr : it->second.Get();
    if (!obj) {
        engine::Debug::LogError("the obj is not in dic ->" + name);
        return nullptr;
    }
    if (T* t = dynamic_cast<T*>(obj)) return t;
    engine::Debug::LogError(fmt::format("the objName :{0} is not the type-> :{1}", name, KindName<T>()));
    return nullptr;
}
