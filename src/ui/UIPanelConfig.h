#pragma once
// The panel configuration: one designer row per panel type, in the asset
// "Config/PanelConfig":
//   { "panelArr": [ { "panelType": 1, "panelTemplatePath": "Panel/GamePanel",
//                     "logicType": "GameLogic", "panelHideType": 0, "panelLayerType": 0 } ] }

#include <map>
#include <string>
#include <vector>

#include "engine/Resources.h"
#include "ui/PanelType.h"

struct UIPanelConfig {
    PanelType panelType = PanelType::None;
    /// Resource path of the template, without extension.
    std::string panelTemplatePath;
    /// Class name of the panel's logic.
    std::string logicType;
    PanelHideType panelHideType = PanelHideType::Hide;
    PanelLayerType panelLayerType = PanelLayerType::FirstLayer;
};

/// The row values handed from the logic to the view while a panel is built.
struct PanelStruct {
    std::string panelPath;
    PanelHideType hideType = PanelHideType::Hide;
    PanelLayerType layerType = PanelLayerType::FirstLayer;
    PanelType panelType = PanelType::None;

    PanelStruct() = default;
    explicit PanelStruct(const UIPanelConfig& config)
        : panelPath(config.panelTemplatePath), hideType(config.panelHideType),
          layerType(config.panelLayerType), panelType(config.panelType) {}
};

class PanelConfigAsset : public engine::ScriptableAsset {
public:
    static constexpr const char* Path = "Config/PanelConfig";

    /// The shared asset, loaded from Path on first use and whenever the cached one is
    /// gone (null when the asset cannot be read).
    static PanelConfigAsset* Instance();

    /// The rows as the designers entered them.
    std::vector<UIPanelConfig> panelArr;
    /// Rows by panel type; a later row of one type replaces an earlier one.
    std::map<PanelType, UIPanelConfig> panelConfigDic;

    /// The row of the type, or null.
    const UIPanelConfig* GetPanelConfigByPanelType(PanelType panelType) const;
    /// Rebuilds panelConfigDic from panelArr (done on load).
    void OnEnable();

    void LoadFromJson(const nlohmann::json& data) override;
};
