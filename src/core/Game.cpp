/*
 * Passes the log switch from scene data to the engine logger at wake-up and registers the core
 * component types.
 */
#include "core/Game.h"

#include <nlohmann/json.hpp>

#include "core/CommonCtrl.h"
#include "core/MonoUpdateManager.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"

void Game::Load(const nlohmann::json& data) {
    // When the key is absent, the current value stays.
    LogEnable = data.value("LogEnable", LogEnable);
}

void Game::Awake() {
    CommonCtrl::OnAwaken();
    // Runs after OnAwaken, so messages logged in there still follow the logger's earlier setting.
    engine::Debug::SetLogEnabled(LogEnable);
}

void Game::Start() {
    CommonCtrl::OnStartn();
}

void Game::OnDestroy() {
    CommonCtrl::OnDestroyn();
}

void RegisterCoreComponents() {
    engine::ComponentRegistry::Register<Game>();
    engine::ComponentRegistry::Register<MonoUpdateManager>();
}
