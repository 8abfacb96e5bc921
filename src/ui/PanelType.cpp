/*
 * Converts panel and button values to their names, and panel names back to values, by searching
 * two constant tables from the front. A new enumerator needs a row here, otherwise it prints as a
 * number and its name is not recognised.
 */
#include "ui/PanelType.h"

#include <array>
#include <utility>

namespace {
// The array size must equal the number of rows. A larger size would add rows with a null name,
// which PanelTypeFromName would compare with a string.
constexpr std::array<std::pair<PanelType, const char*>, 14> kPanelNames{{
    {PanelType::None, "None"},
    {PanelType::GamePanel, "GamePanel"},
    {PanelType::CelebratePanel, "CelebratePanel"},
    {PanelType::LoadingPanel, "LoadingPanel"},
    {PanelType::TipPanel, "TipPanel"},
    {PanelType::SettingPanel, "SettingPanel"},
    {PanelType::CardPanel, "CardPanel"},
    {PanelType::OffLinePanel, "OffLinePanel"},
    {PanelType::CardADPanel, "CardADPanel"},
    {PanelType::ScenePanel, "ScenePanel"},
    {PanelType::MonsterPanel, "MonsterPanel"},
    {PanelType::PVPPanel, "PVPPanel"},
    {PanelType::RatePanel, "RatePanel"},
    {PanelType::NetworkPanel, "NetworkPanel"},
}};

constexpr std::array<std::pair<PanelBtnType, const char*>, 16> kBtnNames{{
    {PanelBtnType::None, "None"},
    {PanelBtnType::GamePanelBtn, "GamePanelBtn"},
    {PanelBtnType::StartPanelTestBtn, "StartPanelTestBtn"},
    {PanelBtnType::LoadingPanelBtn, "LoadingPanelBtn"},
    {PanelBtnType::CelebratePanelBtn, "CelebratePanelBtn"},
    {PanelBtnType::CelebratePanelBtn_CloseBtn, "CelebratePanelBtn_CloseBtn"},
    {PanelBtnType::TipPanelBtn, "TipPanelBtn"},
    {PanelBtnType::SettingPanelBtn, "SettingPanelBtn"},
    {PanelBtnType::CardPanelBtn, "CardPanelBtn"},
    {PanelBtnType::OffLinePanelBtn, "OffLinePanelBtn"},
    {PanelBtnType::CardADPanelBtn, "CardADPanelBtn"},
    {PanelBtnType::ScenePanelBtn, "ScenePanelBtn"},
    {PanelBtnType::MonsterPanelBtn, "MonsterPanelBtn"},
    {PanelBtnType::PVPPanelBtn, "PVPPanelBtn"},
    {PanelBtnType::RatePanelBtn, "RatePanelBtn"},
    {PanelBtnType::NetworkPanelBtn, "NetworkPanelBtn"},
}};
} // namespace

std::string ToString(PanelType type) {
    for (const auto& [t, n] : kPanelNames)
        if (t == type) return n;
    return std::to_string(static_cast<int>(type));
}

// For example, 301 gives "CelebratePanelBtn_CloseBtn", while 302 has no row and gives "302".
std::string ToString(PanelBtnType type) {
    for (const auto& [t, n] : kBtnNames)
        if (t == type) return n;
    return std::to_string(static_cast<int>(type));
}

// The match is exact and case-sensitive, and numbers written by ToString are not read back: "99"
// gives None, just as the name "None" does.
PanelType PanelTypeFromName(const std::string& name) {
    for (const auto& [t, n] : kPanelNames)
        if (name == n) return t;
    return PanelType::None;
}
