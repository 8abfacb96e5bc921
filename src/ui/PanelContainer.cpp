/*
 * Turns the configured list of parts into a name-to-object map. Load reads the entries, PackDic
 * resolves them into the map that Get searches, and RemapReferences redirects stored handles
 * through a clone map.
 */
#include "ui/PanelContainer.h"

#include <nlohmann/json.hpp>

void PanelContainer::PackDic() {
    objDic.clear();
    for (const auto& c : configArr) {
        if (objDic.find(c.itemName) != objDic.end()) {
            engine::Debug::LogError("the itemName is already Exist->" + c.itemName);
            continue;
        }
        engine::Object* obj = c.itemObj.Get();
        // A direct reference wins over the path. An unresolved part is still entered as null, so
        // it occupies its name against later duplicates and Get reports it as not in the map.
        if (!obj && !c.itemType.empty()) obj = Resolve(c);
        objDic.emplace(c.itemName, engine::Handle<engine::Object>(obj));
    }
}

engine::Object* PanelContainer::Resolve(const ContainerConfig& c) const {
    engine::Transform* t = c.itemPath.empty() ? transform() : transform()->Find(c.itemPath);
    if (!t) return nullptr;
    engine::GameObject* go = t->gameObject();
    if (c.itemType == "GameObject") return go;
    if (c.itemType == "Transform" || c.itemType == "RectTransform") return t;
    // The type name must match exactly, so a base class name does not find a derived component;
    // the first live match is taken.
    for (const auto& comp : go->components())
        if (comp->IsAlive() && c.itemType == comp->TypeName()) return comp.get();
    return nullptr;
}

void PanelContainer::Load(const nlohmann::json& d) {
    auto it = d.find("configArr");
    if (it == d.end() || !it->is_array()) return;
    configArr.clear();
    for (const auto& e : *it) {
        ContainerConfig c;
        c.itemName = e.value("itemName", std::string());
        c.itemPath = e.value("itemObj", std::string());
        c.itemType = e.value("itemType", std::string("GameObject"));
        configArr.push_back(std::move(c));
    }
}

// Handles with no counterpart in the map stay as they are. Paths need no change, because Resolve
// starts from the registry's own transform.
void PanelContainer::RemapReferences(const engine::CloneMap& map) {
    for (auto& c : configArr)
        if (auto it = map.find(c.itemObj.Get()); it != map.end())
            c.itemObj = engine::Handle<engine::Object>(it->second);
    for (auto& [name, h] : objDic)
        if (auto it = map.find(h.Get()); it != map.end()) h = engine::Handle<engine::Object>(it->second);
}
