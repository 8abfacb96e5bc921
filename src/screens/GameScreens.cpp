/*
 * Pairs a logic class with a view class for each of five screens by registering both with the
 * panel factory under string names. The strings are written by hand, so renaming a class leaves
 * its key as it was.
 */
#include "screens/GameScreens.h"

#include "screens/CelebratePanel.h"
#include "screens/GamePanel.h"
#include "screens/LoadingPanel.h"
#include "screens/PVPPanel.h"
#include "screens/TipPanel.h"
#include "ui/PanelFactory.h"

void RegisterGameScreens() {
    PanelFactory::RegisterLogic<LoadingLogic>("LoadingLogic");
    PanelFactory::RegisterPanel<LoadingPanel>("LoadingPanel");
    PanelFactory::RegisterLogic<GameLogic>("GameLogic");
    PanelFactory::RegisterPanel<GamePanel>("GamePanel");
    PanelFactory::RegisterLogic<CelebrateLogic>("CelebrateLogic");
    PanelFactory::RegisterPanel<CelebratePanel>("CelebratePanel");
    PanelFactory::RegisterLogic<TipLogic>("TipLogic");
    PanelFactory::RegisterPanel<TipPanel>("TipPanel");
    PanelFactory::RegisterLogic<PVPLogic>("PVPLogic");
    PanelFactory::RegisterPanel<PVPPanel>("PVPPanel");
}
