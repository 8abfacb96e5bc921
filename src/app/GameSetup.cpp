#include "app/GameSetup.h"

#include "battle/AttackMachineBehaviour.h"
#include "battle/RegionItem.h"
#include "config/ConfigData.h"
#include "config/ConfigureManager.h"
#include "core/CommonCtrl.h"
#include "core/Game.h"
#include "diag/FPS.h"
#include "engine/Overlay.h"
#include "engine/Resources.h"
#include "screens/GameScreens.h"
#include "screens/LoadingPanel.h"
#include "screens/SideScreens.h"
#include "services/ADManager.h"
#include "ui/PanelType.h"
#include "ui/UIComponents.h"
#include "ui/UIPanelCtrl.h"

void InstallGame() {
    RegisterCoreComponents();
    RegisterUIComponents();
    RegisterBattleBehaviours();
    // Scene component types live in the world's registry, so each world needs them.
    RegisterBattleComponents();
    ADManager::RegisterComponent();
    RegisterGameScreens();
    RegisterSideScreens();
    RegisterDiagComponents();
    // A window's diagnostics key switches the frame-rate and log overlay.
    engine::Overlay::Current().SetDiagnosticsSwitch([](bool shown) { FPS::ShowInScene(shown); });
    // The facade asks before a splash whether the player is past the loading screen.
    ADManager::SetGameStartQuery([] { return LoadingPanel::GameStart(); });
    auto& hooks = CommonCtrl::Hooks();
    hooks.startConfigureManager = [] { ConfigureManager::Instance()->StartUp(); };
    hooks.startConfigData = [] { ConfigData::Instance()->StartUp(); };
    hooks.openLoadingPanel = [] { UIPanelCtrl::Instance()->OpenPanel(PanelType::LoadingPanel); };
    // Only a panel manager that exists is disposed: a run that never booted has none.
    hooks.disposePanelManager = [] {
        if (UIPanelCtrl::HasInstance()) UIPanelCtrl::Instance()->Dispose();
    };
}

bool LoadStartScene() {
    return engine::SceneManager::LoadScene("Start");
}
