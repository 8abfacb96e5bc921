// How the program reaches the overlay: the --fps switch, the window's diagnostics key
// (installed with the game) and the registered component type.

#include <gtest/gtest.h>

#include "app/GameSetup.h"
#include "app/Options.h"
#include "diag/FPS.h"
#include "engine/ComponentRegistry.h"
#include "engine/Debug.h"
#include "engine/Overlay.h"
#include "engine/World.h"

using namespace engine;

TEST(FPSAppTest, TheSwitchTheKeyAndTheComponentType) {
    std::string error;
    auto with = ParseOptions({"--headless", "--fps"}, error);
    ASSERT_TRUE(with) << error;
    EXPECT_TRUE(with->fps);
    auto without = ParseOptions({"--headless"}, error);
    ASSERT_TRUE(without) << error;
    EXPECT_FALSE(without->fps);

    World world;
    Debug::SetEcho(false);
    InstallGame();
    EXPECT_TRUE(ComponentRegistry::IsRegistered("FPS"));
    // The key shows the overlay (adding it), hides it and shows it again.
    ASSERT_TRUE(Overlay::Current().ShowDiagnostics(true));
    world.Step();
    FPS* fps = world.FindObjectOfType<FPS>();
    ASSERT_NE(fps, nullptr);
    EXPECT_EQ(Overlay::Current().guiCalls().size(), 2u);
    Overlay::Current().ShowDiagnostics(false);
    world.Step();
    EXPECT_FALSE(fps->enabled());
    EXPECT_TRUE(Overlay::Current().guiCalls().empty());
    Overlay::Current().ShowDiagnostics(true);
    world.Step();
    EXPECT_TRUE(fps->enabled());
    EXPECT_EQ(Overlay::Current().guiCalls().size(), 2u);
}
