#pragma once
// The entry component on the start scene's "Game" object: forwards the engine's
// start-up and shutdown to CommonCtrl.

#include "engine/Component.h"

class Game : public engine::ComponentOf<Game, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "Game";

    /// Whether the engine logger writes anything; applied once at creation.
    bool LogEnable = true;

    void Load(const nlohmann::json& data) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;
};

/// Registers the core folder's component types with the engine registry.
void RegisterCoreComponents();
