#include "ui/UIPanelConfig.h"

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/World.h"

PanelConfigAsset* PanelConfigAsset::Instance() {
    struct Cached {
        engine::Handle<PanelConfigAsset> asset;
    };
    engine::Handle<PanelConfigAsset>& cached = engine::WorldLocal<Cached>().asset;
    if (PanelConfigAsset* a = cached.Get()) return a;
    PanelConfigAsset* loaded = engine::Resources::LoadAsset<PanelConfigAsset>(Path);
    cached = engine::Handle<PanelConfigAsset>(loaded);
    return loaded;
}

const UIPanelConfig* PanelConfigAsset::GetPanelConfigByPanelType(PanelType panelType) const {
    auto it = panelConfigDic.find(panelType);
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
            try {
                UIPanelConfig row;
                row.panelType = static_cast<PanelType>(r.at("panelType").get<int>());
                row.panelTemplatePath = r.value("panelTemplatePath", std::string());
                row.logicType = r.value("logicType", std::string());
                row.panelHideType = static_cast<PanelHideType>(r.value("panelHideType", 0));
                row.panelLayerType = static_cast<PanelLayerType>(r.value("panelLayerType", 0));
                panelArr.push_back(std::move(row));
            } catch (const std::exception& e) {
                engine::Debug::LogError("bad panel configuration row " + std::to_string(index) + ": " +
                                        e.what());
            }
            ++index;
        }
    }
    OnEnable();
}
