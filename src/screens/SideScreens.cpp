/*
 * Ties each popup's logic class and view class to the strings under which the panel factory knows
 * them.
 */
#include "screens/SideScreens.h"

#include "screens/CardADPanel.h"
#include "screens/CardPanel.h"
#include "screens/MonsterPanel.h"
#include "screens/NetworkPanel.h"
#include "screens/OffLinePanel.h"
#include "screens/RatePanel.h"
#include "screens/ScenePanel.h"
#include "screens/SettingPanel.h"
#include "ui/PanelFactory.h"

// Each popup takes two entries, one for its logic and one for its view. The names are plain
// literals that the compiler does not compare with the template argument: renaming a class leaves
// its string unchanged, and a mistyped string still compiles, so check both when adding or
// renaming a popup.
void RegisterSideScreens() {
    PanelFactory::RegisterLogic<SettingLogic>("SettingLogic");
    PanelFactory::RegisterPanel<SettingPanel>("SettingPanel");
    PanelFactory::RegisterLogic<RateLogic>("RateLogic");
    PanelFactory::RegisterPanel<RatePanel>("RatePanel");
    PanelFactory::RegisterLogic<NetworkLogic>("NetworkLogic");
    PanelFactory::RegisterPanel<NetworkPanel>("NetworkPanel");
    PanelFactory::RegisterLogic<OffLineLogic>("OffLineLogic");
    PanelFactory::RegisterPanel<OffLinePanel>("OffLinePanel");
    PanelFactory::RegisterLogic<CardLogic>("CardLogic");
    PanelFactory::RegisterPanel<CardPanel>("CardPanel");
    PanelFactory::RegisterLogic<CardADLogic>("CardADLogic");
    PanelFactory::RegisterPanel<CardADPanel>("CardADPanel");
    PanelFactory::RegisterLogic<MonsterLogic>("MonsterLogic");
    PanelFactory::RegisterPanel<MonsterPanel>("MonsterPanel");
    PanelFactory::RegisterLogic<SceneLogic>("SceneLogic");
    PanelFactory::RegisterPanel<ScenePanel>("ScenePanel");
}
