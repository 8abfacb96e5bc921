// Whole-game runs: the real start scene, boot sequence and frame loop.

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "config/ConfigData.h"
#include "core/CommonCtrl.h"
#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"

using namespace engine;

TEST(BootTest, StartSceneHasEveryFixedObject) {
    World world;
    // Capturing starts before InstallGame, so errors logged during installation and during scene
    // loading both count in the check at the end.
    LogCapture capture;
    InstallGame();
    ASSERT_TRUE(LoadStartScene());
    EXPECT_NE(CommonCtrl::ContainerTrans(), nullptr);
    EXPECT_NE(CommonCtrl::SceneContainerTrans(), nullptr);
    EXPECT_NE(CommonCtrl::UICamera(), nullptr);
    EXPECT_TRUE(CommonCtrl::UICamera()->orthographic);
    EXPECT_NE(CommonCtrl::SceneCamera(), nullptr);
    EXPECT_FALSE(CommonCtrl::SceneCamera()->orthographic);
    // A missing object ends the test here, because the next line reads childCount through the
    // pointer.
    ASSERT_NE(CommonCtrl::MonsterTrans(), nullptr);
    EXPECT_EQ(CommonCtrl::MonsterTrans()->childCount(), 15);
    ASSERT_NE(CommonCtrl::BossTrans(), nullptr);
    EXPECT_GE(CommonCtrl::BossTrans()->childCount(), 15);
    for (GameObject* layer :
         {CommonCtrl::FirstLayerObj(), CommonCtrl::SecondLayerObj(), CommonCtrl::ThirdLayerObj()}) {
        ASSERT_NE(layer, nullptr);
        ASSERT_NE(layer->GetComponent<CanvasScaler>(), nullptr);
        EXPECT_EQ(layer->GetComponent<CanvasScaler>()->matchWidthOrHeight, 1.0f)
            << "1080x2340 is the reference";
    }
    for (const char* name : {"AudioSource/BG", "AudioSource/Clip", "AudioSource/BGM"})
        EXPECT_NE(GameObject::Find(name), nullptr) << name;
    EXPECT_TRUE(Application::runInBackground());
    // The message is built just when the check fails, so front() is not reached on an empty list.
    EXPECT_TRUE(capture.Errors().empty()) << capture.Errors().front();
}

TEST(BootTest, TablesArriveThroughTheDownloadPass) {
    World world;
    InstallGame();
    ASSERT_TRUE(LoadStartScene());
    // The test above never steps the world; here ten frames run so that the boot sequence can
    // bring the tables in before they are read.
    world.StepFrames(10);
    // Asked before the first Instance() call, so the lookups below work on the object the boot
    // made.
    ASSERT_TRUE(ConfigData::HasInstance());
    EXPECT_NE(ConfigData::Instance()->GetMonsterConfigByID(1), nullptr);
    EXPECT_NE(ConfigData::Instance()->GetBossConfigByLevel(1), nullptr);
    EXPECT_FALSE(ConfigData::Instance()->GetTipConfigArr().empty());
}
