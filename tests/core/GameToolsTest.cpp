/*
 * Exercises the GameTools helpers on real engine objects: cleaning names, loading prefabs,
 * changing parents and layers, clearing children, and the popup scale tweens. The loading tests
 * share a fixture that writes small prefab files to a temporary folder and points the resources
 * path there. Starting values are picked to differ from the expected results, so a value that was
 * merely left alone does not pass for one that was set.
 */
#include <gtest/gtest.h>

#include "common/TempDir.h"
#include "core/GameTools.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/World.h"
#include "tween/Ease.h"

using namespace engine;

TEST(GameToolsTest, RemoveName) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Item(Clone)", "Item"}, {"Item(1)(Clone)", "Item(1)"}, {"Item(1)", "Item(1)"}, {"Plain", "Plain"},
        {"(Clone)", ""},         {"A(Clone)B", "AB"},
    };
    for (auto& c : cases)
        EXPECT_EQ(GameTools::RemoveName(c.in), c.out) << c.in;
}

// The resources path is shared by the whole process, so SetUp saves the old one and TearDown puts
// it back for later tests. Members are destroyed in reverse order, so the world goes before the
// folder its prefabs were loaded from.
class GameToolsLoadTest : public ::testing::Test {
protected:
    void SetUp() override {
        old_ = Application::resourcesPath();
        Application::SetResourcesPath(dir_.str());
        // Both prefabs carry non-zero positions, and the dragon a scale of 3, so zeros and ones
        // after loading show that the loader reset them.
        dir_.Write("Panel/Card.prefab.json", R"({"name": "Card", "rect": true, "position": [3, 4, 0],
            "rectTransform": {"anchoredPosition": [30, 40], "sizeDelta": [200, 100]}})");
        dir_.Write("Units/Dragon.prefab.json",
                   R"({"name": "Dragon", "position": [7, 8, 9], "scale": [3, 3, 3],
            "rotation": [0, 90, 0], "children": [{"name": "Body"}]})");
    }
    void TearDown() override { Application::SetResourcesPath(old_); }
    testing_support::TempDir dir_;
    std::string old_;
    World world;
};

TEST_F(GameToolsLoadTest, LoadersPlaceTheirClones) {
    GameObject* root = GameObject::Create("Root");
    // Moves the parent away from the origin so that world and local position differ: for the
    // dragon to be at world zero, its local x has to be -100.
    root->transform()->SetPosition({100, 0, 0});
    GameObject* d = GameTools::ResourceLoad("Units/Dragon", root->transform());
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->name(), "Dragon");
    EXPECT_EQ(d->transform()->position(), Vector3::zero()) << "world position reset";
    EXPECT_EQ(d->transform()->localScale(), Vector3::one());

    GameObject* canvas = GameObject::CreateUI("Canvas");
    static_cast<RectTransform*>(canvas->transform())->SetSizeDelta({1080, 2340});
    GameObject* rect = GameTools::ResourceLoadRect("Panel/Card", canvas->transform());
    EXPECT_EQ(rect->transform()->localPosition(), Vector3::zero());
    // The panel loader fits the clone to its parent, so the card's own 200x100 gives way to the
    // canvas size.
    GameObject* panel = GameTools::ResourceLoadPanel("Panel/Card", canvas->transform());
    auto* prt = static_cast<RectTransform*>(panel->transform());
    EXPECT_EQ(prt->rect().size(), (Vector2{1080, 2340}));
    EXPECT_EQ(panel->name(), "Card");

    // Without a parent the clone is left as instantiated: it stays at the top of the scene and
    // keeps its "(Clone)" suffix, which the overload with a parent removes.
    GameObject* raw = GameTools::ResourceLoad("Units/Dragon");
    EXPECT_EQ(raw->name(), "Dragon(Clone)");
    EXPECT_EQ(raw->transform()->parent(), nullptr);
}

TEST_F(GameToolsLoadTest, MissingPathsAreReportedAndTouchNothing) {
    LogCapture capture;
    GameObject* root = GameObject::Create("Root");
    EXPECT_EQ(GameTools::ResourceLoad("Units/None", root->transform()), nullptr);
    EXPECT_TRUE(GameTools::ResourceLoadAll("Empty").empty());
    // Adjacent literals join, so these are two messages, each ending in the path with no space
    // before it.
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the path obj is null, check the path"
                                                          "Units/None",
                                                          "the resources obj is null,check the path"
                                                          "Empty"}));
    EXPECT_EQ(root->transform()->childCount(), 0);
}

TEST_F(GameToolsLoadTest, InstantiateKeepsTheTemplatesWorldPosition) {
    GameObject* tmpl = GameObject::Create("Item");
    tmpl->transform()->SetPosition({4, 5, 6});
    GameObject* parent = GameObject::Create("List");
    parent->transform()->SetPosition({1, 1, 1});
    // Keeping the world position means the local one is worked out from the parent: (4,5,6) under
    // a parent at (1,1,1) becomes (3,4,5). The suffix stays, unlike with ResourceLoad under a
    // parent.
    GameObject* clone = GameTools::Instantiate(tmpl, parent->transform());
    EXPECT_EQ(clone->transform()->position(), (Vector3{4, 5, 6}));
    EXPECT_EQ(clone->name(), "Item(Clone)");
}

TEST(GameToolsGraphTest, LayersAndChildren) {
    World world;
    GameObject* parent = GameObject::Create("P");
    parent->SetLayer(5);
    GameObject* obj = GameObject::Create("O");
    GameObject* child = GameObject::Create("C");
    child->transform()->SetParent(obj->transform());
    obj->transform()->SetLocalScale({2, 2, 2});
    // The object takes the parent's layer and its local scale goes back to one.
    GameTools::SetObjectParent(obj, parent);
    EXPECT_EQ(obj->layer(), 5);
    EXPECT_EQ(child->layer(), 0) << "children keep their layers";
    EXPECT_EQ(obj->transform()->localScale(), Vector3::one());
    // The child is a grandchild of this parent, so the layer has to travel down the whole subtree.
    GameTools::SetChildLayer(parent, 8);
    EXPECT_EQ(child->layer(), 8);

    GameTools::ClearAllChild(child->transform()); // no children: nothing
    GameTools::ClearAllChild(parent);
    // The count is read after a frame step, so nothing here promises that the children are gone as
    // soon as the call returns.
    world.Step();
    EXPECT_EQ(parent->transform()->childCount(), 0);
}

TEST(GameToolsPopupTest, OpenStartsFromZeroAndCloseShrinksToZeroThenCallsBack) {
    World world;
    // A fixed step of 0.05 seconds turns frame counts into times for the checks below.
    world.SetFrameTime(0.05f);
    GameObject* go = GameObject::CreateUI("Anchor");
    auto* rt = static_cast<RectTransform*>(go->transform());
    int opened = 0, closed = 0;
    GameTools::PlayOpenTweener(rt, CallBack([&] { ++opened; }), tween::Ease::OutBounce);
    EXPECT_EQ(rt->localScale(), Vector3::zero()) << "already at scale 1, it still starts from 0";
    // Five frames are 0.25 seconds, still inside the opening tween; two more make 0.35, by which
    // time it has ended and called back once.
    world.StepFrames(5);
    EXPECT_EQ(opened, 0);
    EXPECT_GT(rt->localScale().x, 0.0f);
    world.StepFrames(2);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rt->localScale(), Vector3::one());

    GameTools::PlayCloseTweener(rt, CallBack([&] { ++closed; }));
    // Closing is shorter: unfinished after 0.15 seconds, finished by 0.25.
    world.StepFrames(3);
    EXPECT_EQ(closed, 0);
    world.StepFrames(2);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(rt->localScale(), Vector3::zero());
    GameTools::PlayOpenTweener(rt, nullptr, tween::Ease::OutBounce); // no callback: fine
    world.StepFrames(8);
    EXPECT_EQ(rt->localScale(), Vector3::one());
}
