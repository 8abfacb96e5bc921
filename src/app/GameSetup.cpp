#include "app/GameSetup.h"

#include "core/CommonCtrl.h"
#include "core/Game.h"
#include "engine/Resources.h"

void InstallGame() {
    RegisterCoreComponents();
    auto& hooks = CommonCtrl::Hooks();
    (void)hooks;
}

bool LoadStartScene() { return engine::SceneManager::LoadScene("Start"); }
