#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "common/TempDir.h"
#include "engine/Application.h"
#include "engine/Camera.h"
#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/JsonValue.h"
#include "engine/Resources.h"
#include "engine/World.h"

using namespace engine;

namespace {

struct PointsAsset : ScriptableAsset {
    std::vector<int> points;
    void LoadFromJson(const nlohmann::json& d) override { points = d.value("points", std::vector<int>{}); }
};

class ResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        oldResources_ = Application::resourcesPath();
        Application::SetResourcesPath(dir_.str() + "/Resources");
        dir_.Write("Resources/Prefabs/Cell.prefab.json", R"({
            "name": "Cell", "layer": 8, "position": [1, 2, 3],
            "components": [{"type": "Camera", "orthographic": true, "orthographicSize": 7}],
            "children": [{"name": "Glow", "active": false}]})");
        dir_.Write("Resources/Prefabs/Arrow.prefab.json", R"({"name": "Arrow"})");
        dir_.Write("Resources/Prefabs/Broken.prefab.json",
                   R"({"name": "B", "components": [{"type": "Nope"}]})");
        dir_.Write("Resources/Config/Points.asset.json", R"({"points": [1, 2, 3]})");
    }
    void TearDown() override { Application::SetResourcesPath(oldResources_); }

    testing_support::TempDir dir_;
    std::string oldResources_;
};

} // namespace

TEST_F(ResourcesTest, LoadGivesAnInactiveTemplateOutsideTheScene) {
    World world;
    GameObject* tmpl = Resources::Load("Prefabs/Cell");
    ASSERT_NE(tmpl, nullptr);
    EXPECT_TRUE(tmpl->IsAsset());
    EXPECT_EQ(GameObject::Find("Cell"), nullptr);
    EXPECT_EQ(Resources::Load("Prefabs/Cell"), tmpl) << "cached";
    GameObject* clone = Object::Instantiate(tmpl);
    EXPECT_EQ(clone->name(), "Cell(Clone)");
    EXPECT_EQ(clone->layer(), 8);
    EXPECT_EQ(clone->transform()->localPosition(), (Vector3{1, 2, 3}));
    ASSERT_NE(clone->GetComponent<Camera>(), nullptr);
    EXPECT_TRUE(clone->GetComponent<Camera>()->orthographic);
    EXPECT_EQ(clone->GetComponent<Camera>()->orthographicSize, 7);
    EXPECT_FALSE(clone->transform()->Find("Glow")->gameObject()->activeSelf());
    EXPECT_EQ(GameObject::Find("Cell(Clone)"), clone);
}

TEST_F(ResourcesTest, MissingAndBrokenFiles) {
    World world;
    LogCapture capture;
    EXPECT_EQ(Resources::Load("Prefabs/Missing"), nullptr);
    EXPECT_TRUE(capture.Lines().empty());
    GameObject* b = Resources::Load("Prefabs/Broken");
    ASSERT_NE(b, nullptr) << "an unknown component is skipped, the object stays";
    EXPECT_EQ(capture.Errors(),
              (std::vector<std::string>{"unknown component type Nope in Prefabs/Broken.prefab.json"}));
    dir_.Write("Resources/Prefabs/Bad.prefab.json", "{ not json");
    EXPECT_EQ(Resources::Load("Prefabs/Bad"), nullptr);
    EXPECT_EQ(capture.Errors().size(), 2u);
}

TEST_F(ResourcesTest, LoadAllIsOrderedAndEmptyForMissingFolders) {
    World world;
    LogCapture capture;
    auto all = Resources::LoadAll("Prefabs");
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all[0]->name(), "Arrow");
    EXPECT_TRUE(Resources::LoadAll("Nothing").empty());
}

TEST_F(ResourcesTest, ConfigurationAssetsLoadOncePerWorld) {
    World world;
    auto* a = Resources::LoadAsset<PointsAsset>("Config/Points");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->points, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(a->name(), "Points");
    EXPECT_EQ(Resources::LoadAsset<PointsAsset>("Config/Points"), a);
    EXPECT_EQ(Resources::LoadAsset<PointsAsset>("Config/None"), nullptr);
    {
        LogCapture capture;
        dir_.Write("Resources/Config/Wrong.asset.json", R"({"points": "not a list"})");
        EXPECT_EQ(Resources::LoadAsset<PointsAsset>("Config/Wrong"), nullptr);
        ASSERT_EQ(capture.Errors().size(), 1u);
        EXPECT_EQ(capture.Errors()[0].rfind("bad resource file Config/Wrong.asset.json: ", 0), 0u);
        std::filesystem::remove(dir_.path() / "Resources/Config/Wrong.asset.json");
    }
    dir_.Write("Resources/Config/More.asset.json", R"({"points": [4]})");
    auto all = Resources::LoadAllAssets<PointsAsset>("Config");
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0]->name(), "More");
    EXPECT_EQ(all[1], a);
}

TEST_F(ResourcesTest, SceneLoadReplacesRootsButKeepsSurvivors) {
    World world;
    GameObject* keep = GameObject::Create("Keep");
    keep->MarkDontDestroyOnLoad();
    Handle<GameObject> old(GameObject::Create("Old"));
    dir_.Write("Main.scene.json",
               R"({"roots": [{"name": "Game", "children": [{"name": "UIRoot"}]}, {"name": "Scene"}]})");
    ASSERT_TRUE(SceneManager::LoadSceneFile(dir_.str() + "/Main.scene.json"));
    EXPECT_FALSE(old);
    EXPECT_NE(GameObject::Find("Game/UIRoot"), nullptr);
    EXPECT_NE(GameObject::Find("Scene"), nullptr);
    EXPECT_EQ(world.roots().size(), 3u);
}

TEST(JsonValueTest, WholeNumbersAnIntCanHoldAreReadAndAnythingElseFallsBack) {
    struct Row {
        const char* json;
        int expected;
    };
    const Row rows[] = {
        {R"({"n": 7})", 7},
        {R"({"n": -3})", -3},
        {R"({"n": 4.0})", 4},
        {R"({"n": 4.5})", -1},
        {R"({"n": 1e30})", -1},
        {R"({"n": -1e30})", -1},
        {R"({"n": 3000000000})", -1},
        {R"({"n": -3000000000})", -1},
        {R"({"n": "7"})", -1},
        {R"({"m": 7})", -1},
        {R"([7])", -1},
    };
    for (const Row& row : rows)
        EXPECT_EQ(engine::JsonInt(nlohmann::json::parse(row.json), "n", -1), row.expected) << row.json;
}
