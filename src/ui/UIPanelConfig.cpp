/*
 * Turns the designers' JSON rows into a list and a lookup map keyed by panel type. LoadFromJson
 * fills the list and then calls OnEnable, which rebuilds the map from it, so lookups see the new
 * rows.
 */
#include "ui/UIPanelConfig.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/JsonValue.h"
#include "engine/World.h"

PanelConfigAsset* PanelConfigAsset::Instance() {
    struct Cached {
        engine::Handle<PanelConfigAsset> asset;
    };
    engine::Handle<PanelConfigAsset>& cached = engine::WorldLocal<Cached>().asset;
    // The handle yields null before the first load and once the asset is gone, so both cases fall
    // through to a fresh load. A failed load is tried again on the next call.
    if (PanelConfigAsset* a = cached.Get()) return a;
    PanelConfigAsset* loaded = engine::Resources::LoadAsset<PanelConfigAsset>(Path);
    cached = engine::Handle<PanelConfigAsset>(loaded);
    return loaded;
}

const UIPanelConfig* PanelConfigAsset::GetPanelConfigByPanelType(PanelType panelType) const {
    auto it = panelConfigDic.find(panelType);
    // The pointer refers into the map and dangles once OnEnable clears it, so don't hold it across
    // a reload.
    return it == panelConfigDic.end() ? nullptr : &it->second;
}

void PanelConfigAsset::OnEnable() {
    panelConfigDic.clear();
    for (const auto& row : panelArr)
        panelConfigDic[row.panelType] = row;
}

void PanelConfigAsset::LoadFromJson(const nlohmann::json& data) {
    panelArr.clear();
    auto rows = data.find("panelArr");
    if (rows == data.end() || !rows->is_array()) {
        engine::Debug::LogError("the panel configuration has no panelArr");
    } else {
        int index = 0;
        for (const auto& r : *rows) {
            // Catching inside the loop means a bad row is logged with its index and skipped while
            // the others still load.
            try {
                UIPanelConfig row;
                // A row without a numeric type is refused as before; a number no int can
                // hold reads as 0 instead of converting out of range.
                if (const auto& type = r.at("panelType"); !type.is_number()) (void)type.get<int>();
                row.panelType = static_cast<PanelType>(engine::JsonInt(r, "panelType", 0));
                row.panelTemplatePath = r.value("panelTemplatePath", std::string());
                row.logicType = r.value("logicType", std::string());
                row.panelHideType = static_cast<PanelHideType>(engine::JsonInt(r, "panelHideType", 0));
                row.panelLayerType = static_cast<PanelLayerType>(engine::JsonInt(r, "panelLayerType", 0));
                panelArr.push_back(std::move(row));
            } catch (const std::exception& e) {
                engine::Debug::LogError("bad panel configuration row " + std::to_string(index) + ": " +
                                        e.what());
            }
            ++index;
        }
    }
    // Runs after a missing panelArr too, leaving the map as empty as the list.
    OnEnable();
}
