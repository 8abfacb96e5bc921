#pragma once
// Shared set-up of the UI framework tests: a fresh world with the three UI layers of
// the start scene ("Game/UIRoot/<Layer>"), the UI components registered, and a resource
// folder of the test's own.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "common/TempDir.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/RectTransform.h"
#include "engine/World.h"
#include "ui/UIComponents.h"

class UiFixture : public ::testing::Test {
protected:
    void SetUp() override {
        oldResources_ = engine::Application::resourcesPath();
        engine::Application::SetResourcesPath(dir.str() + "/Resources");
        world = std::make_unique<engine::World>();
        RegisterUIComponents();
        engine::GameObject* game = engine::GameObject::Create("Game");
        engine::GameObject* root = engine::GameObject::Create("UIRoot");
        root->transform()->SetParent(game->transform());
        const char* names[] = {"FirstLayer", "SecondLayer", "ThirdLayer"};
        for (int i = 0; i < 3; ++i) {
            engine::GameObject* layer = engine::GameObject::CreateUI(names[i]);
            layer->transform()->SetParent(root->transform());
            layer->AddComponent<engine::CanvasScaler>();
            layer->AddComponent<engine::Canvas>()->sortingOrder = i;
            layers[i] = layer;
        }
    }
    void TearDown() override {
        world.reset();
        engine::Application::SetResourcesPath(oldResources_);
    }
    /// Writes a resource file ("Panel/X.prefab.json", ...).
    void Resource(const std::string& relative, const std::string& text) {
        dir.Write("Resources/" + relative, text);
    }

    testing_support::TempDir dir;
    std::unique_ptr<engine::World> world;
    engine::GameObject* layers[3] = {};

private:
    std::string oldResources_;
};
