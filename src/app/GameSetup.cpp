#include "app/GameSetup.h"

#include "config/ConfigData.h"
#include "config/ConfigureManager.h"
#include "core/CommonCtrl.h"
#include "core/Game.h"
#include "engine/Resources.h"

void InstallGame() {
    RegisterCoreComponents();
    auto& hooks = CommonCtrl::Hooks();
    hooks.startConfigureManager = [] { ConfigureManager::Instance()->StartUp(); };
    hooks.startConfigData = [] { ConfigData::Instance()->StartUp(); };
}

bool LoadStartScene() { return engine::SceneManager::LoadScene("Start"); }
