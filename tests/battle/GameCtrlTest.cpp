/*
 * Checks how the shared battle state changes by direct call, by broadcast, and through the region
 * controller's start of a battle. Each test opens its own World before touching the controllers.
 * The first Instance call creates the state holder and its message listeners, so a broadcast sent
 * earlier reaches nobody and is logged as an error. Release takes back both the listeners and the
 * per-frame call.
 */
#include <gtest/gtest.h>

#include "battle/GameCtrl.h"
#include "battle/RegionCtrl.h"
#include "core/MessageCtrl.h"
#include "core/MonoUpdateManager.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/World.h"
#include "services/ADManager.h"

TEST(GameCtrlTest, StateChangesArriveDirectlyAndByMessage) {
    engine::World world;
    // This call creates the holder, which the broadcasts below depend on. It starts in None.
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::None);
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Ready);
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Over);
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Over);
    MessageCtrl::BroadMessage("OnHandleNetworkPanelState", false);
    EXPECT_FALSE(GameCtrl::Instance()->NetworkPanelState());
}

TEST(GameCtrlTest, MessagesBeforeTheStateHolderExistsAreLost) {
    engine::World world;
    engine::LogCapture capture;
    MessageCtrl::BroadMessage("OnHandleNetworkPanelState", false);
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Ready);
    // Adjacent literals join into one string, so two errors are expected, not four, each with the
    // message name straight after the text.
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the message name is not exist"
                                                          "OnHandleNetworkPanelState",
                                                          "the message name is not exist"
                                                          "OnHandleGameState"}));
    // Broadcasting does not create the holder as a side effect.
    EXPECT_FALSE(GameCtrl::HasInstance());
}

TEST(GameCtrlTest, RegistersItsFrameStepOnce) {
    engine::World world;
    GameCtrl::Instance()->OnHandleGameState(GameState::Ready);
    GameCtrl::Instance()->OnHandleGameState(GameState::Runing);
    world.StepFrames(3);
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Runing);
}

TEST(GameCtrlTest, StartShowsAndOverHidesTheBanner) {
    engine::World world;
    engine::Debug::SetEcho(false);
    auto* ad = engine::GameObject::Create("ADManager")->AddComponent<ADManager>();
    world.Step();
    GameCtrl::Instance()->SetGameStating(GameState::Ready);
    // The start goes to the region controller, and its verdict is then read from GameCtrl's state.
    RegionCtrl::Instance()->OnHandleGameState(GameState::Start);
    // An empty board has lost before the first step: the start shows the banner, the
    // immediate end hides it again, and the battle does not run on.
    EXPECT_EQ(GameCtrl::Instance()->GameStating(), GameState::Over);
    EXPECT_FALSE(ad->bannerShowing);
    RegionCtrl::Instance()->OnHandleGameState(GameState::Start);
    EXPECT_TRUE(ad->bannerShowing) << "nothing decides a battle twice: the banner stays";
}

TEST(GameCtrlTest, AReleasedControllerHearsNoMoreMessagesOrFrames) {
    engine::World world;
    engine::LogCapture capture;
    GameCtrl::Instance()->OnHandleGameState(GameState::Runing);
    // Counted once the holder exists, so its own frame call is included and Release must lower the
    // number by exactly one.
    size_t frameCalls = MonoUpdateManager::UpdateCount();
    GameCtrl::Instance()->Release(); // its subscriptions go with it
    EXPECT_EQ(MonoUpdateManager::UpdateCount(), frameCalls - 1);
    world.StepFrames(2);
    MessageCtrl::BroadMessage("OnHandleGameState", GameState::Over);
    EXPECT_FALSE(GameCtrl::HasInstance());
    // The error shows that no listener for the message is left.
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the message name is not exist"
                                                          "OnHandleGameState"}));
}
