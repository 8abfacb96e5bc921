/*
 * Exercises the life of game objects: creation, activation, lookup, cloning, reordering and
 * destruction, plus the table of layer names. Destruction is observed through handles, which read
 * false once their target is gone, whereas the raw pointers must not be used after that point.
 * Object::Destroy takes effect when the world is stepped, while DestroyImmediate and scene
 * unloading show their result without a step. Probe logs lifecycle callbacks so that their order
 * can be compared as one list.
 */
#include <gtest/gtest.h>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/LayerMask.h"
#include "engine/RectTransform.h"
#include "engine/World.h"

using namespace engine;

namespace {

struct Probe : ComponentOf<Probe, Behaviour> {
    static constexpr const char* kTypeName = "Probe";
    std::vector<std::string>* log = nullptr;
    void Say(const char* what) {
        // The log is optional, so a Probe can also serve as a plain component to be cloned.
        if (log) log->push_back(name() + ":" + what);
    }
    void Awake() override { Say("Awake"); }
    void OnEnable() override { Say("OnEnable"); }
    void Start() override { Say("Start"); }
    void OnDisable() override { Say("OnDisable"); }
    void OnDestroy() override { Say("OnDestroy"); }
};

} // namespace

// The transform goes with its object, so a handle to it empties in the same step.
TEST(ObjectTest, HandlesReadEmptyAfterDestroyAtEndOfFrame) {
    World world;
    GameObject* go = GameObject::Create("Unit");
    Handle<GameObject> h(go);
    Handle<Transform> ht(go->transform());
    Object::Destroy(go);
    EXPECT_TRUE(h) << "Destroy waits for the end of the frame";
    world.Step();
    EXPECT_FALSE(h);
    EXPECT_FALSE(ht);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(ObjectTest, DestroyImmediateTakesChildrenAndLeavesSiblings) {
    World world;
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child");
    GameObject* other = GameObject::Create("Other");
    child->transform()->SetParent(parent->transform());
    // Taken before the destruction, because afterwards child can no longer be asked anything.
    Handle<GameObject> hc(child), ho(other);
    Object::DestroyImmediate(parent);
    EXPECT_FALSE(hc);
    EXPECT_TRUE(ho);
    // Child had left the roots when it got a parent, and Parent is destroyed, so Other is the one
    // root left.
    EXPECT_EQ(world.roots().size(), 1u);
}

TEST(ObjectTest, InstanceIdsAreUniqueAndClonesGetNewOnes) {
    World world;
    GameObject* a = GameObject::Create("A");
    GameObject* b = Object::Instantiate(a);
    EXPECT_NE(a->GetInstanceID(), b->GetInstanceID());
    // The clone's name is the source's name with a suffix, so looking up "A" by name doesn't match
    // it.
    EXPECT_EQ(b->name(), "A(Clone)");
}

// Awake and OnEnable follow activation, Start needs a frame, and OnDestroy still arrives for an
// object that is inactive by then.
TEST(ObjectTest, LifecycleOrderFollowsActivation) {
    World world;
    std::vector<std::string> log;
    GameObject* go = GameObject::Create("P");
    // Switched off before the component is added, which holds Awake back until the log has been
    // attached.
    go->SetActive(false);
    auto* p = go->AddComponent<Probe>();
    p->log = &log;
    EXPECT_TRUE(log.empty()) << "inactive objects do not wake";
    go->SetActive(true);
    world.Step();
    // OnDisable is logged for this call; destroying the inactive object afterwards must not log it
    // a second time.
    go->SetActive(false);
    Object::DestroyImmediate(go);
    EXPECT_EQ(log,
              (std::vector<std::string>{"P:Awake", "P:OnEnable", "P:Start", "P:OnDisable", "P:OnDestroy"}));
}

// A name without a slash matches at any depth, while one with a slash is followed from a root
// object.
TEST(ObjectTest, FindByPathAndNameSeesActiveObjectsOnly) {
    World world;
    GameObject* game = GameObject::Create("Game");
    GameObject* ui = GameObject::Create("UIRoot");
    GameObject* layer = GameObject::Create("FirstLayer");
    ui->transform()->SetParent(game->transform());
    layer->transform()->SetParent(ui->transform());
    EXPECT_EQ(GameObject::Find("Game/UIRoot/FirstLayer"), layer);
    EXPECT_EQ(GameObject::Find("FirstLayer"), layer);
    EXPECT_EQ(GameObject::Find("UIRoot/FirstLayer"), nullptr) << "a path starts at a root";
    // The layer's own flag stays on; it drops out of the search because an ancestor is inactive.
    ui->SetActive(false);
    EXPECT_EQ(GameObject::Find("Game/UIRoot/FirstLayer"), nullptr);
    EXPECT_EQ(GameObject::Find("FirstLayer"), nullptr);
    // The path is relative to game, so it begins with a child's name and not with "Game".
    EXPECT_EQ(game->transform()->Find("UIRoot/FirstLayer"), layer->transform())
        << "child look-up sees inactive";
}

TEST(ObjectTest, SceneUnloadKeepsObjectsMarkedToSurvive) {
    World world;
    GameObject* keep = GameObject::Create("Keep");
    keep->MarkDontDestroyOnLoad();
    Handle<GameObject> gone(GameObject::Create("Gone"));
    // Acts at once, since the handle is checked without a step in between.
    world.UnloadSceneObjects();
    EXPECT_FALSE(gone);
    EXPECT_EQ(world.roots().size(), 1u);
    EXPECT_EQ(world.roots()[0], keep);
}

TEST(ObjectTest, SiblingOrderCanBeChanged) {
    World world;
    GameObject* root = GameObject::Create("R");
    std::vector<GameObject*> kids;
    for (const char* n : {"a", "b", "c"}) {
        kids.push_back(GameObject::Create(n));
        kids.back()->transform()->SetParent(root->transform());
    }
    // The order goes from a, b, c to c, a, b, which moves a to index 1; SetAsLastSibling below
    // restores a, b, c.
    kids[2]->transform()->SetAsFirstSibling();
    EXPECT_EQ(root->transform()->GetChild(0)->gameObject()->name(), "c");
    EXPECT_EQ(kids[0]->transform()->GetSiblingIndex(), 1);
    kids[2]->transform()->SetAsLastSibling();
    EXPECT_EQ(root->transform()->GetChild(2)->gameObject()->name(), "c");
}

TEST(ObjectTest, InstantiateKeepsStructureActiveFlagsAndComponents) {
    World world;
    GameObject* tmpl = GameObject::Create("Item");
    GameObject* child = GameObject::Create("Icon");
    child->transform()->SetParent(tmpl->transform());
    // Sets the child's own flag, which the clone must copy although the template around it is
    // active.
    child->SetActive(false);
    tmpl->AddComponent<Probe>();
    GameObject* parent = GameObject::Create("List");
    GameObject* clone = Object::Instantiate(tmpl, parent->transform());
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(clone->transform()->parent(), parent->transform());
    ASSERT_EQ(clone->transform()->childCount(), 1);
    EXPECT_FALSE(clone->transform()->GetChild(0)->gameObject()->activeSelf());
    EXPECT_NE(clone->GetComponent<Probe>(), nullptr);
    // The clone needs a component of its own; a shared one would pass the check above but fail
    // here.
    EXPECT_NE(clone->GetComponent<Probe>(), tmpl->GetComponent<Probe>());
}

namespace {
// Destroys the parent from inside its own destruction, so the outer call is re-entered through the
// hierarchy. It needs a parent, so it can't be put on a root object.
struct KillsParent : ComponentOf<KillsParent, Behaviour> {
    static constexpr const char* kTypeName = "KillsParent";
    void OnDestroy() override { Object::DestroyImmediate(transform()->parent()->gameObject()); }
};
} // namespace

TEST(ObjectTest, OnDestroyThatDestroysItsParentFinishesCleanly) {
    World world;
    GameObject* parent = GameObject::Create("Parent");
    GameObject* child = GameObject::Create("Child");
    child->transform()->SetParent(parent->transform());
    child->AddComponent<KillsParent>();
    Handle<GameObject> hp(parent), hc(child);
    // Child's OnDestroy destroys Parent, whose subtree contains the child that is already being
    // destroyed. Both calls must finish with each object removed once and none left over.
    Object::DestroyImmediate(child);
    EXPECT_FALSE(hp);
    EXPECT_FALSE(hc);
    EXPECT_EQ(world.ObjectCount(), 0u);
}

TEST(LayerMaskTest, BuiltInAndProjectLayersByName) {
    engine::World world;
    EXPECT_EQ(engine::LayerMask::NameToLayer("UI"), 5);
    EXPECT_EQ(engine::LayerMask::NameToLayer("Default"), 0);
    // An unknown name gives -1, which must not be used as a shift count for a mask.
    EXPECT_EQ(engine::LayerMask::NameToLayer("Units"), -1);
    EXPECT_TRUE(engine::LayerMask::SetLayerName(8, "Units"));
    EXPECT_FALSE(engine::LayerMask::SetLayerName(5, "Other")) << "built-in layers keep their names";
    EXPECT_EQ(engine::LayerMask::NameToLayer("Units"), 8);
    // A mask holds a bit and not an index: layer 8 gives 1 << 8 = 256.
    EXPECT_EQ(engine::LayerMask::GetMask("Units"), 1 << 8);
    EXPECT_EQ(engine::LayerMask::LayerToName(8), "Units");
}
