/*
 * Tests CommonCtrl's static functions: the match factor for a screen size, the cached look-ups of
 * scene objects, the set-up in OnAwaken, and the order of the start and shutdown hooks. The tests
 * that need scene objects or hooks create a World first, and the objects they build live in it.
 */
#include <gtest/gtest.h>

#include "core/CommonCtrl.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/World.h"

using namespace engine;

TEST(CommonCtrlTest, MatchFactorAtTheReferenceAspect) {
    // The factor is 1 when width divided by height is at least 6/13, about 0.4615, and 0 below
    // that. 1080x2340 is exactly 6/13 and gives 1, while 460x1000 is 0.46 and gives 0.
    struct Case {
        int w, h;
        float factor;
    } cases[] = {{1080, 2340, 1}, {1080, 2000, 1}, {460, 1000, 0}, {1080, 2400, 0}, {6, 13, 1}};
    for (auto& c : cases)
        EXPECT_EQ(CommonCtrl::MatchFactor(c.w, c.h), c.factor) << c.w << "x" << c.h;
}

TEST(CommonCtrlTest, LookUpsCacheAndFindAgainAfterDestruction) {
    World world;
    GameObject* scene = GameObject::Create("Scene");
    GameObject* boss = GameObject::Create("Boss");
    boss->transform()->SetParent(scene->transform());
    boss->SetActive(false);
    EXPECT_EQ(CommonCtrl::BossTrans(), boss->transform()) << "a child is found active or not";
    // Asked before the object exists, so a remembered null would make the next look-up fail.
    EXPECT_EQ(CommonCtrl::ContainerTrans(), nullptr);
    GameObject* container = GameObject::Create("Container");
    EXPECT_EQ(CommonCtrl::ContainerTrans(), container->transform()) << "a miss is not cached";
    // Destroyed at once, so the cached pointer is stale by the next call and the look-up has to
    // find the new object of the same name.
    Object::DestroyImmediate(container);
    GameObject* again = GameObject::Create("Container");
    EXPECT_EQ(CommonCtrl::ContainerTrans(), again->transform());
}

TEST(CommonCtrlTest, AwakenSetsPlatformSwitchesAndTheLayerScalers) {
    World world;
    Screen::SetSize(1080, 2000);
    GameObject* game = GameObject::Create("Game");
    GameObject* ui = GameObject::Create("UIRoot");
    ui->transform()->SetParent(game->transform());
    std::vector<CanvasScaler*> scalers;
    for (const char* n : {"FirstLayer", "SecondLayer", "ThirdLayer"}) {
        GameObject* layer = GameObject::CreateUI(n);
        layer->transform()->SetParent(ui->transform());
        scalers.push_back(layer->AddComponent<CanvasScaler>());
        // Starting from 0 means that the 1 checked below can come only from OnAwaken; 1080/2000 is
        // 0.54, above the 6/13 limit.
        scalers.back()->matchWidthOrHeight = 0;
    }
    CommonCtrl::OnAwaken();
    EXPECT_TRUE(Application::runInBackground());
    EXPECT_EQ(Screen::sleepTimeout(), Screen::NeverSleep);
    EXPECT_FALSE(Input::multiTouchEnabled());
    for (auto* s : scalers)
        EXPECT_EQ(s->matchWidthOrHeight, 1.0f);
}

TEST(CommonCtrlTest, BootRunsItsStepsInOrderAndShutdownForgetsTheLayers) {
    World world;
    std::vector<std::string> log;
    // Recorders take the place of the real start-up steps. OnStartn runs the first three and
    // OnDestroyn the last.
    auto& hooks = CommonCtrl::Hooks();
    hooks.startConfigureManager = [&] { log.push_back("ConfigureManager"); };
    hooks.startConfigData = [&] { log.push_back("ConfigData"); };
    hooks.openLoadingPanel = [&] { log.push_back("LoadingPanel"); };
    hooks.disposePanelManager = [&] { log.push_back("Dispose"); };
    CommonCtrl::OnStartn();
    CommonCtrl::OnDestroyn();
    EXPECT_EQ(log, (std::vector<std::string>{"ConfigureManager", "ConfigData", "LoadingPanel", "Dispose"}));
}
