#pragma once
// Boot and shutdown of the game, the screen and canvas settings, and cached look-ups
// of the fixed objects of the start scene. A cached object that has been destroyed is
// looked up again on the next request.

#include <functional>

#include "engine/AudioSource.h"
#include "engine/Camera.h"
#include "engine/GameObject.h"

class CommonCtrl {
public:
    // -- boot ------------------------------------------------------------------------------
    /// Background running on, screen sleep never, multi-touch off, canvas match rule.
    static void OnAwaken();
    /// The canvas match rule: factor 1 when width/height >= 6/13, else 0, on the
    /// scalers of the three UI layers.
    static void InitParam();
    static float MatchFactor(int width, int height);
    /// The boot sequence, before the first frame.
    static void OnStartn();
    /// Shutdown: disposes the panel manager and forgets the three UI layers.
    static void OnDestroyn();

    /// The boot steps that reach managers above this folder; the program installs them
    /// (configuration manager, game tables, loading screen, panel manager disposal).
    struct BootHooks {
        std::function<void()> startConfigureManager;
        std::function<void()> startConfigData;
        std::function<void()> openLoadingPanel;
        std::function<void()> disposePanelManager;
    };
    static BootHooks& Hooks();

    // -- scene look-ups ---------------------------------------------------------------------
    static engine::Transform* ContainerTrans();
    static engine::Transform* SceneTrans();
    static engine::Transform* BossTrans();
    static engine::Transform* MonsterTrans();
    static engine::GameObject* FirstLayerObj();
    static engine::GameObject* SecondLayerObj();
    static engine::GameObject* ThirdLayerObj();
    static engine::Transform* FirstLayerTrans();
    static engine::Transform* SecondLayerTrans();
    static engine::Transform* ThirdLayerTrans();
    static engine::GameObject* SceneContainerObj();
    static engine::Transform* SceneContainerTrans();
    static engine::Camera* UICamera();
    static engine::GameObject* SceneCameraObj();
    static engine::Camera* SceneCamera();

    // -- audio channels ---------------------------------------------------------------------
    /// The audio sources of "AudioSource/BG", "AudioSource/Clip" and "AudioSource/BGM",
    /// cached and looked up again while the cache is empty or its object is gone.
    static engine::AudioSource* BGAudioSource();
    static engine::AudioSource* ClipAudioSource();
    static engine::AudioSource* BGMAudioSource();
};
