// Nine-slice borders in the atlas index: read when present, absent as zero, and a
// malformed one reported without losing the sprite.

#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Sprite.h"
#include "engine/SpriteAtlas.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Writes a four-sprite atlas index into a temporary resource folder and points the engine there
// for the length of a test. No texture image is written: these tests need only the index.
class AtlasBorderTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = Application::resourcesPath();
        Application::SetResourcesPath(dir_.str());
        dir_.Write("Atlas/Skin.asset.json", R"({"texture": "Atlas/Skin.png", "pixelsPerUnit": 100,
          "sprites": [{"name": "Panel", "rect": [0, 0, 96, 96], "border": [30, 20, 31, 22]},
                      {"name": "Icon", "rect": [96, 0, 64, 64]},
                      {"name": "Bent", "rect": [0, 96, 32, 32], "border": [4, 4, 4]},
                      {"name": "Negative", "rect": [32, 96, 32, 32], "border": [4, -1, 4, 4]}]})");
    }
    void TearDown() override { Application::SetResourcesPath(old_); }
    testing_support::TempDir dir_;
    std::string old_;
    // Declared last, so it is destroyed first, while the temporary directory still exists.
    World world;
};

} // namespace

TEST_F(AtlasBorderTest, BordersAreReadPerSpriteAndZeroWhereAbsent) {
    LogCapture log;
    SpriteAtlas* atlas = SpriteAtlas::Load("Atlas/Skin");
    ASSERT_NE(atlas, nullptr);
    Vector4 b = atlas->GetBorder("Panel");
    // Four different values, so swapped components would show: [30, 20, 31, 22] must arrive as x,
    // y, z, w in that order.
    EXPECT_EQ(b.x, 30);
    EXPECT_EQ(b.y, 20);
    EXPECT_EQ(b.z, 31);
    EXPECT_EQ(b.w, 22);
    Vector4 none = atlas->GetBorder("Icon");
    EXPECT_EQ(none.x + none.y + none.z + none.w, 0);
    EXPECT_EQ(atlas->GetBorder("unknown").x, 0);
    // found again from the sprite alone, through its texture
    EXPECT_EQ(SpriteAtlas::BorderOf(*atlas->GetSprite("Panel")).z, 31);
}

TEST_F(AtlasBorderTest, MalformedBordersAreReportedAndTheSpriteKept) {
    LogCapture log;
    SpriteAtlas* atlas = SpriteAtlas::Load("Atlas/Skin");
    ASSERT_NE(atlas, nullptr);
    for (const char* name : {"Bent", "Negative"}) {
        EXPECT_NE(atlas->GetSprite(name), nullptr) << name;
        EXPECT_EQ(atlas->GetBorder(name).x, 0) << name;
    }
    // One error per malformed border: neither the valid Panel nor Icon, which has no border entry,
    // may add a third.
    ASSERT_EQ(log.Errors().size(), 2u);
    EXPECT_NE(log.Errors()[0].find("bad sprite border in atlas Skin"), std::string::npos);
}

TEST_F(AtlasBorderTest, ASpriteWithoutAnIndexBesideItsTextureHasNoBorderAndNoError) {
    LogCapture log;
    // Loose names a texture with no index beside it, and Bare has no texture path at all; both
    // must read as zero without a logged error.
    auto loose = Sprite::Create("Loose", "Pictures/loose.png", {0, 0, 8, 8});
    EXPECT_EQ(SpriteAtlas::BorderOf(*loose).x, 0);
    auto bare = Sprite::Create("Bare", "", {0, 0, 8, 8});
    EXPECT_EQ(SpriteAtlas::BorderOf(*bare).x, 0);
    EXPECT_TRUE(log.Errors().empty());
}
