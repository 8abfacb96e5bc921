/*
 * Checks the object pools of GamePoolCtrl against a small configuration and prefabs that the
 * fixture writes to a temporary folder. Each pool type has a queue of parked clones: a request
 * takes one from it or makes a new clone, recycling hides the object and queues it again, and
 * Dispose destroys what is parked. The fixture points the resources path at its folder and writes
 * the files before the base SetUp runs, so they are in place when the pools are first asked for.
 */
#include <string>
#include <vector>

#include "common/TempDir.h"
#include "core/ConstValue.h"
#include "pool/GamePoolCtrl.h"
#include "pool/PoolConfigAsset.h"
#include "services/ServiceWorld.h"

using namespace engine;

namespace {

/// Pools from a small configuration of the test's own.
class PoolTest : public ServiceWorld {
protected:
    // The old resources path is kept first, because it is a setting shared by the whole process.
    void SetUp() override {
        old = Application::resourcesPath();
        Application::SetResourcesPath(dir.str());
        // Type 52 is listed twice with different templates, so a test can tell which record was
        // used. Type 2 names a template that has no file, and type 1 starts with nothing parked.
        dir.Write("Config/PoolConfig.asset.json", R"({
          "poolConfigArr": [
            {"poolType": 1, "initCount": 0, "MaxCount": 5, "templatePath": "Units/Dragon"},
            {"poolType": 52, "initCount": 3, "MaxCount": 9, "templatePath": "Arrow"},
            {"poolType": 52, "initCount": 1, "MaxCount": 7, "templatePath": "Other"},
            {"poolType": 2, "initCount": 2, "templatePath": "Units/Missing"}],
          "effectArr": [{"effectType": 4, "templatePath": "Fx/Up"}]})");
        dir.Write("Units/Dragon.prefab.json", R"({"name": "Dragon", "layer": 3, "position": [1, 2, 3],
                                                  "scale": [2, 2, 2], "rotation": [0, 90, 0]})");
        dir.Write("Arrow.prefab.json", R"({"name": "Arrow"})");
        dir.Write("Other.prefab.json", R"({"name": "Other"})");
        dir.Write("Fx/Up.prefab.json", R"({"name": "Up"})");
        ServiceWorld::SetUp();
        // Layer 5 and the shifted position differ from the prefab's own values, so it shows
        // whether an object took its layer and place from the container or from its template.
        container->SetLayer(5);
        container->transform()->SetPosition({10, 0, 0});
    }
    // The path is put back once the world is gone, so that later tests find their own resources
    // again.
    void TearDown() override {
        ServiceWorld::TearDown();
        Application::SetResourcesPath(old);
    }
    testing_support::TempDir dir;
    std::string old;
};

} // namespace

TEST_F(PoolTest, PoolsAreBuiltFromTheConfigurationWithItsErrors) {
    LogCapture capture;
    auto* pools = GamePoolCtrl::Instance();
    // The first record asks for three clones. The second asks for one and is refused with an
    // error, so it neither replaces nor adds to them.
    EXPECT_EQ(pools->ParkedCount(PoolType::Arrow), 3u); // the first record of a type wins here
    EXPECT_EQ(pools->ParkedCount(PoolType::Player1), 0u);
    EXPECT_EQ(pools->ParkedCount(PoolType::Enemy1), 0u); // missing template: nothing enqueued
    EXPECT_TRUE(pools->HasPool(PoolType::Enemy1));
    // The missing template is reported twice because its initCount is 2 and each clone is tried by
    // itself.
    EXPECT_EQ(capture.Errors(),
              (std::vector<std::string>{"the poolType is already exist",
                                        "the path obj is null, check the pathUnits/Missing",
                                        "the path obj is null, check the pathUnits/Missing"}));
    // The lookup keeps the later record of a type.
    EXPECT_EQ(PoolConfigAsset::Instance()->GetPoolTemplatePath(PoolType::Arrow), "Other");
    // So the two sides disagree about a type listed twice: three arrows were parked from the first
    // record, but the lookup gives the second one's limit of 7.
    EXPECT_EQ(PoolConfigAsset::Instance()->GetPoolMaxCountByPoolType(PoolType::Arrow), 7);
    capture.Clear();
    EXPECT_EQ(PoolConfigAsset::Instance()->GetPoolConfigByPoolType(PoolType::Boss3), nullptr);
    EXPECT_EQ(capture.Errors(), std::vector<std::string>{"the poolType is not existBoss3"});
}

TEST_F(PoolTest, HandedOutObjectsHangUnderTheContainerWithAnIdentityPose) {
    auto* pools = GamePoolCtrl::Instance();
    GameObject* obj = pools->GetPoolObjByType(PoolType::Player1); // initCount 0: a new clone
    ASSERT_NE(obj, nullptr);
    EXPECT_TRUE(obj->activeInHierarchy());
    EXPECT_EQ(obj->transform()->parent(), container->transform());
    // The prefab says layer 3, and the container's 5 replaces it.
    EXPECT_EQ(obj->layer(), 5);
    // Position, scale and rotation from the prefab are all reset. A local zero puts the object at
    // the container, x = 10, and not at the prefab's 1, 2, 3.
    EXPECT_EQ(obj->transform()->localPosition(), Vector3::zero());
    EXPECT_EQ(obj->transform()->localScale(), Vector3::one());
    EXPECT_EQ(obj->transform()->localRotation(), Quaternion::identity());
    EXPECT_EQ(obj->name(), "Dragon(Clone)");
    // Recycled, it comes back next; twice recycled, it is queued once.
    pools->RecycleByPoolType(PoolType::Player1, obj);
    EXPECT_FALSE(obj->activeSelf());
    EXPECT_EQ(obj->transform()->position(), ConstValue::HideVec);
    pools->RecycleByPoolType(PoolType::Player1, obj);
    // If the second recycle queued the object again, two later requests would get the same object
    // and two users would move it at once.
    EXPECT_EQ(pools->ParkedCount(PoolType::Player1), 1u);
    EXPECT_EQ(pools->GetPoolObjByType(PoolType::Player1), obj);
    // The queue is empty after the call above, so this one has to make a new clone.
    GameObject* second = pools->GetPoolObjByType(PoolType::Player1);
    EXPECT_NE(second, obj);
}

TEST_F(PoolTest, MoreThanTheInitialCountGivesDistinctObjectsInQueueOrder) {
    auto* pools = GamePoolCtrl::Instance();
    std::vector<GameObject*> got;
    // Three requests empty the queue of parked arrows, and the last two are met with new clones.
    for (int i = 0; i < 5; ++i)
        got.push_back(pools->GetPoolObjByType(PoolType::Arrow));
    // Each pair is compared, as one object handed out twice would be the error to catch.
    for (size_t i = 0; i < got.size(); ++i)
        for (size_t j = i + 1; j < got.size(); ++j)
            EXPECT_NE(got[i], got[j]);
    EXPECT_EQ(got[0]->name(), "Arrow"); // pre-made clones are renamed, on-demand ones are not
    // Clones made on demand get their template from the lookup, which holds the later record, so
    // they come from Other, while the parked ones were made from Arrow.
    EXPECT_EQ(got[4]->name(), "Other(Clone)");
}

TEST_F(PoolTest, RequestsForTypesWithoutAPoolYieldNothing) {
    auto* pools = GamePoolCtrl::Instance();
    LogCapture capture;
    EXPECT_EQ(pools->GetPoolObjByType(PoolType::None), nullptr);
    EXPECT_EQ(pools->GetPoolObjByType(PoolType::Boss9), nullptr);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the poolType is not in the poolObjDicNone",
                                                          "the poolType is not in the poolObjDicBoss9"}));
    // Asking the queue level directly makes no pool for the type either.
    capture.Clear();
    // This call finds no configuration and gives up. An empty pool left behind would make the type
    // look known to HasPool and to the next request.
    EXPECT_EQ(pools->GetObjByPoolType(PoolType::Boss9), nullptr);
    EXPECT_FALSE(pools->HasPool(PoolType::Boss9));
    EXPECT_EQ(pools->GetPoolObjByType(PoolType::Boss9), nullptr);
    EXPECT_EQ(capture.Errors(), (std::vector<std::string>{"the poolType is not existBoss9",
                                                          "the poolType is not in the poolObjDicBoss9"}));
    auto* loose = GameObject::Create("Loose");
    pools->RecycleByPoolType(PoolType::Boss9, loose); // no pool: ignored
    // Recycling would have switched the object off, so being active still shows it was left alone.
    EXPECT_TRUE(loose->activeSelf());
    // A parked object destroyed by someone else is skipped.
    Object::DestroyImmediate(pools->GetPoolObjByType(PoolType::Arrow));
    GameObject* a = pools->GetPoolObjByType(PoolType::Arrow);
    pools->RecycleByPoolType(PoolType::Arrow, a);
    Object::DestroyImmediate(a);
    EXPECT_NE(pools->GetPoolObjByType(PoolType::Arrow), nullptr);
}

TEST_F(PoolTest, DisposeDestroysTheParkedObjects) {
    auto* pools = GamePoolCtrl::Instance();
    // One of the three arrows is taken out, which leaves two parked.
    Handle<GameObject> out = pools->GetPoolObjByType(PoolType::Arrow);
    size_t before = world->ObjectCount();
    pools->Dispose();
    // Just the two parked arrows go. The one handed out stays alive, and its caller must destroy
    // it, since its pool no longer exists.
    EXPECT_EQ(world->ObjectCount(), before - 2);
    EXPECT_TRUE(out); // handed out: the caller's
    EXPECT_FALSE(pools->HasPool(PoolType::Arrow));
}
