#pragma once
// The panel enumerations; their numeric values are stored in the panel configuration
// asset and are fixed.

#include <string>

enum class PanelType {
    None = 0,
    GamePanel = 1,
    CelebratePanel = 2,
    LoadingPanel = 3,
    TipPanel = 4,
    SettingPanel = 5,
    CardPanel = 6,
    OffLinePanel = 7,
    CardADPanel = 8,
    ScenePanel = 9,
    MonsterPanel = 10,
    PVPPanel = 11,
    RatePanel = 12,
    NetworkPanel = 13,
};

/// Button groups of the routing: a logic owns one hundred, a value inside it names one
/// button of that group.
enum class PanelBtnType {
    None = 0,
    GamePanelBtn = 100,
    StartPanelTestBtn = 101,
    LoadingPanelBtn = 200,
    CelebratePanelBtn = 300,
    CelebratePanelBtn_CloseBtn = 301,
    TipPanelBtn = 400,
    SettingPanelBtn = 500,
    CardPanelBtn = 600,
    OffLinePanelBtn = 700,
    CardADPanelBtn = 800,
    ScenePanelBtn = 900,
    MonsterPanelBtn = 1000,
    PVPPanelBtn = 1100,
    RatePanelBtn = 1200,
    NetworkPanelBtn = 1300,
};

/// What closing a panel does.
enum class PanelHideType { Hide = 0, Destroy = 1 };

/// The UI layer a panel hangs under.
enum class PanelLayerType { FirstLayer = 0, SecondLayer = 1, ThirdLayer = 2 };

/// The member's name; a value with no name is written as its decimal number.
std::string ToString(PanelType type);
std::string ToString(PanelBtnType type);
/// The panel type of a member name ("GamePanel"); None for unknown names.
PanelType PanelTypeFromName(const std::string& name);
