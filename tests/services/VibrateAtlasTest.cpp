/*
 * Tests two device and asset services: vibration through a fake Android activity, and sprite
 * lookup through cached atlases. The vibration tests install a recording vibrator and read back
 * what reached it. Order matters there, because the tool binds its vibrator when it is created.
 * The atlas tests load real game sprites, then check caching, error reporting and the path by
 * which an Image finds its sprite.
 */
#include <memory>

#include <nlohmann/json.hpp>

#include "engine/AndroidBridge.h"
#include "engine/Image.h"
#include "player/UserdataCtrl.h"
#include "services/AtlasCtrl.h"
#include "services/ServiceWorld.h"
#include "services/VibrateTools.h"

using namespace engine;

namespace {
// Call this before the first VibrateTools::Instance() if the tool is to see the vibrator. The
// service is found under the key "vibrator", and the returned pointer lets a test read the
// recorded calls.
std::shared_ptr<RecordingVibrator> InstallVibrator() {
    auto activity = std::make_shared<FakeAndroidActivity>();
    auto vib = std::make_shared<RecordingVibrator>();
    activity->services["vibrator"] = vib;
    AndroidBridge::SetCurrentActivity(activity);
    return vib;
}
} // namespace

using VibrateToolsTest = ServiceWorld;
using AtlasCtrlTest = ServiceWorld;

TEST_F(VibrateToolsTest, VibratesOnlyWithTheSwitchExactlyOne) {
    auto vib = InstallVibrator();
    auto* tools = VibrateTools::Instance();
    ASSERT_TRUE(tools->HasVibrator());
    // Of the five states only the two 1s let a call through, giving two entries of 20. The values
    // 2 and -1 show that the switch is compared with 1 and not merely tested for non-zero.
    for (int state : {1, 0, 2, -1, 1}) {
        UserdataCtrl::Instance()->UpdateVibState(state);
        tools->StartVibrate(20);
    }
    EXPECT_EQ(vib->vibrations, (std::vector<int64_t>{20, 20}));
    tools->Cancel();
    EXPECT_EQ(vib->cancels, 1);
}

TEST_F(VibrateToolsTest, WithoutTheServiceNothingHappens) {
    auto* tools = VibrateTools::Instance(); // desktop: no activity
    EXPECT_FALSE(tools->HasVibrator());
    tools->StartVibrate(50);
    tools->Cancel();
    // The vibrator is bound once, at creation: a later activity is not seen.
    auto vib = InstallVibrator();
    // The vibrator now exists, but the tool was created without one, so the call is still dropped.
    tools->StartVibrate(50);
    EXPECT_TRUE(vib->vibrations.empty());
}

TEST_F(AtlasCtrlTest, SpritesOfEveryAtlasTheGameNames) {
    auto* atlas = AtlasCtrl::Instance();
    struct Case {
        const char* atlas;
        const char* sprite;
    } cases[] = {{"Game", "GA_Bloodred_001"}, {"Game", "GA_Bloodgreen_001"}, {"Monsters", "monster_001"},
                 {"Monsters", "monster_101"}, {"Scenes", "scene_05"},        {"Setting", "SE_On_001"},
                 {"Setting", "SE_Off_001"},   {"Setting", "RA_Star_001a"},   {"Setting", "RA_Star_001b"}};
    for (const auto& c : cases) {
        auto sprite = atlas->LoadSprite(c.atlas, c.sprite);
        ASSERT_NE(sprite, nullptr) << c.atlas << "/" << c.sprite;
        // The name is compared too, so a lookup that returned some other sprite of the atlas would
        // fail.
        EXPECT_EQ(sprite->name(), c.sprite);
    }
    // An unknown sprite in a known atlas gives null.
    EXPECT_EQ(atlas->LoadSprite("Game", "nope"), nullptr);
}

TEST_F(AtlasCtrlTest, AtlasesAreLoadedOnceAndAMissingOneIsReported) {
    auto* atlas = AtlasCtrl::Instance();
    auto first = atlas->LoadSprite("Game", "GA_Bloodred_001");
    EXPECT_TRUE(atlas->HasAtlas("Game"));
    EXPECT_EQ(atlas->LoadSprite("Game", "GA_Bloodred_001"), first);
    // Capture begins after the good loads, so it holds only what the missing atlas causes.
    LogCapture capture;
    EXPECT_EQ(atlas->LoadSprite("Nope", "x"), nullptr);
    EXPECT_EQ(atlas->LoadSprite("Nope", "y"), nullptr);
    // Two failed lookups give one message, so the missing atlas is remembered after the first. The
    // text runs straight into the path with no space, and the comparison is exact.
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"the atlas is not existAtlas/Nope"});
    // Disposing empties the cache, so "Game" no longer counts as loaded.
    atlas->Dispose();
    EXPECT_FALSE(atlas->HasAtlas("Game"));
}

TEST_F(AtlasCtrlTest, ImagesResolveDesignerSpritesThroughIt) {
    // Called only to make sure the controller exists before the image resolves its atlas and
    // sprite names.
    AtlasCtrl::Instance();
    auto* go = GameObject::CreateUI("Icon");
    auto* img = go->AddComponent<Image>();
    img->Load(nlohmann::json{{"sprite", {{"atlas", "Setting"}, {"name", "SE_On_001"}}}});
    ASSERT_NE(img->sprite(), nullptr);
    EXPECT_EQ(img->sprite()->name(), "SE_On_001");
}
