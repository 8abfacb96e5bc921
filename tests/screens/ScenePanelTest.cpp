// The scene selection through taps: owned and locked entries, equipping (the backdrop
// and the bonus change in the running scene), unlocking through a rewarded video.

#include "screens/ScenePanel.h"
#include "SideWorld.h"
#include "battle/Monster.h"
#include "battle/RegionCtrl.h"
#include "config/ConfigData.h"
#include "engine/Overlay.h"
#include "services/ADManager.h"

namespace {

// The panel is reached as a player would, through the game screen's scene button, and its entries
// are found by scene id. Taps on an entry change the user data, send the refresh message counted
// here and alter the running scene, and the tests compare all three. Entries further down must be
// scrolled into view before a tap, because taps go to a screen position.
class ScenePanelTest : public SideWorld {
protected:
    void SetUp() override {
        SideWorld::SetUp();
        BootToReady();
        // Counting starts before the panel opens, so a refresh sent by the opening itself would
        // show in the totals.
        refreshes = CountMessage("OnHandleRefreshScene");
        Tap(GamePart<engine::Button>("SceneBtn"));
        Seconds(0.6f);
        panel = ViewOf<ScenePanel>(PanelType::ScenePanel);
        ASSERT_NE(panel, nullptr);
        // One entry for every scene record, which the loops over either list rely on.
        ASSERT_EQ(panel->itemArr.size(), ConfigData::Instance()->GetSceneConfigArr().size());
        TakeSounds();
    }
    SceneItem& Entry(int sceneId) {
        for (auto& item : panel->itemArr)
            if (item->sceneID == sceneId) return *item;
        ADD_FAILURE() << "no entry " << sceneId;
        // The function must return a reference, so after recording the failure it falls back to
        // the first entry; the list must not be empty.
        return *panel->itemArr.front();
    }
    /// Scrolls the list the way a finger would, so that the entry is in view.
    SceneItem& Shown(int sceneId) {
        SceneItem& e = Entry(sceneId);
        const int n = static_cast<int>(panel->itemArr.size());
        int index = 0;
        while (index < n && panel->itemArr[index]->sceneID != sceneId)
            ++index;
        // Position 1 is the top of the list and 0 the bottom. With five entries, index 1 gives 1 -
        // 1/4 = 0.75. A single entry takes 1, which avoids dividing by zero.
        panel->itemScroll->SetNormalizedPosition(
            {0, n > 1 ? 1.0f - static_cast<float>(index) / (n - 1) : 1.0f});
        // Lets the scroll take effect before Tap works out where the button is.
        world->Step();
        return e;
    }
    /// "ad" for a locked entry, else its equip caption.
    std::string State(int sceneId) {
        SceneItem& e = Entry(sceneId);
        bool ad = e.adBtn->gameObject()->activeSelf(), equip = e.equipBtn->gameObject()->activeSelf();
        // Exactly one of the two buttons may show. This text equals no expected state, so a
        // comparison with it fails and names the problem.
        if (ad == equip) return "both or neither";
        return ad ? "ad" : e.equipText->text();
    }
    /// The player's first unit and its record, to see the bonus.
    static Monster* FirstUnit() {
        // Despite its name, this list is read here for the player's own units; null means it is
        // empty.
        auto& units = RegionCtrl::Instance()->enemyMonsterList;
        return units.empty() ? nullptr : units.front().get();
    }
    ScenePanel* panel = nullptr;
    int* refreshes = nullptr;
};

} // namespace

TEST_F(ScenePanelTest, EntriesShowTheirRecordAndOwnership) {
    EXPECT_TRUE(RegionItem::IsOverUI());
    for (const auto& config : ConfigData::Instance()->GetSceneConfigArr()) {
        SceneItem& e = Entry(config->sceneId);
        EXPECT_EQ(e.sceneNameText->text(), config->sceneName);
        EXPECT_EQ(SpriteOf(e.sceneIconImage), config->sceneIcon);
        EXPECT_EQ(e.infoText->text(), SceneItem::InfoText(config->attributeType, config->attributeValue));
    }
    const int equipped = UserdataCtrl::Instance()->SceneId();
    for (const auto& item : panel->itemArr) {
        const bool owned = UserdataCtrl::Instance()->IsExistScene(item->sceneID);
        // Ownership is decided first: a locked entry reads "ad", and the captions then tell the
        // equipped scene from the other owned ones.
        EXPECT_EQ(State(item->sceneID), !owned ? "ad" : item->sceneID == equipped ? "使用中" : "使用");
        ASSERT_NE(item->lockObj, nullptr);
        EXPECT_EQ(item->lockObj->activeSelf(), !owned) << item->sceneID;
    }
}

TEST(SceneBonusLineTest, ByAttributeType) {
    // Types 1 to 3 have a line of their own; those just outside, and a negative one, give an empty
    // text whatever the value. No world is needed, as the text depends on the two numbers alone.
    const struct {
        int type, value;
        const char* line;
    } cases[] = {{0, 100, ""},         {1, 100, "金币掉落 +100%"},
                 {2, 25, "血量 +25%"}, {3, 7, "攻击力 +7%"},
                 {4, 100, ""},         {-1, 5, ""}};
    for (const auto& c : cases)
        EXPECT_EQ(SceneItem::InfoText(c.type, c.value), c.line) << c.type;
}

TEST_F(ScenePanelTest, UnlockingThroughAVideoOwnsAndEquipsAtOnceWithItsBonus) {
    const int before = UserdataCtrl::Instance()->SceneId();
    // The scene must start locked, or the video button would not be there to tap.
    ASSERT_FALSE(UserdataCtrl::Instance()->IsExistScene(4));
    Tap(Shown(4).adBtn);
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"btn"});
    EXPECT_NE(engine::Overlay::Current().FindKind("rewardVideo"), nullptr);
    // Time for the video to run and its reward to arrive; ownership is not checked before that.
    Seconds(1.5f);
    EXPECT_TRUE(UserdataCtrl::Instance()->IsExistScene(4));
    EXPECT_EQ(UserdataCtrl::Instance()->SceneId(), 4);
    EXPECT_EQ(State(4), "使用中");
    EXPECT_FALSE(Entry(4).lockObj->activeSelf());
    EXPECT_EQ(State(before), "使用");
    // Unlocking also equips, yet one refresh covers both.
    EXPECT_EQ(*refreshes, 1);
    // The running scene: backdrop 4 and its health bonus on the player's units.
    EXPECT_EQ(RegionCtrl::Instance()->SceneId(), 4);
    ASSERT_NE(RegionCtrl::Instance()->curScene(), nullptr);
    EXPECT_EQ(RegionCtrl::Instance()->curScene()->ID, 4);
    Monster* unit = FirstUnit();
    ASSERT_NE(unit, nullptr) << "the default board has units";
    // Twice the record's value, a bonus of 100%: a unit with 50 health in its record must now have
    // 100.
    EXPECT_EQ(unit->BloodVaue, ConfigData::Instance()->GetMonsterConfigByID(unit->MonsterID)->bloodValue * 2);
}

TEST_F(ScenePanelTest, EquippingAnOwnedSceneSwitchesCaptionsOnceAndTheInUseEntryDoesNothing) {
    const int before = UserdataCtrl::Instance()->SceneId();
    UserdataCtrl::Instance()->AddScene(5);
    // The scene was added to the user data behind the panel's back, so the entries have to be
    // refreshed before the new caption can show.
    panel->OnHandleCallBack();
    ASSERT_EQ(State(5), "使用");
    Tap(Shown(before).equipBtn); // "使用中": nothing
    EXPECT_TRUE(TakeClips().empty());
    EXPECT_EQ(*refreshes, 0);
    Tap(Shown(5).equipBtn);
    // Equipping plays "compose", where the video button plays "btn".
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"compose"});
    EXPECT_EQ(*refreshes, 1);
    EXPECT_EQ(UserdataCtrl::Instance()->SceneId(), 5);
    EXPECT_EQ(State(5), "使用中");
    EXPECT_EQ(State(before), "使用");
    EXPECT_EQ(RegionCtrl::Instance()->curScene()->ID, 5);
    Monster* unit = FirstUnit();
    ASSERT_NE(unit, nullptr);
    // Scene 5 doubles attack, where scene 4 doubled health.
    EXPECT_EQ(unit->attackValue,
              ConfigData::Instance()->GetMonsterConfigByID(unit->MonsterID)->reduceValue * 2);
    Tap(Shown(before).equipBtn);
    EXPECT_EQ(UserdataCtrl::Instance()->SceneId(), before);
    // Going back counts as a second switch, while the tap on the entry in use added nothing.
    EXPECT_EQ(*refreshes, 2);
}

TEST_F(ScenePanelTest, WithoutAReadyVideoTheTipShowsAndTheSceneStaysLocked) {
    // Ads fill by default in these tests, so one may already be loaded. Dropping it and then
    // refusing new ones are both needed for no video to be ready.
    ADManager::Instance()->rewardAd.reset();
    engine::Settings::Set("AdsFill", "never");
    // Watching starts before the tap so the tip it causes is caught.
    auto* tips = WatchTips();
    Tap(Shown(3).adBtn);
    Seconds(1.5f);
    EXPECT_EQ(*tips, std::vector<std::string>{"广告还在准备中!"});
    EXPECT_FALSE(UserdataCtrl::Instance()->IsExistScene(3));
    EXPECT_EQ(State(3), "ad");
    EXPECT_EQ(*refreshes, 0);
}

TEST_F(ScenePanelTest, CloseAndBackgroundCloseSilentlyAndGiveTheBoardBack) {
    // The empty list stands for no clips at all, unlike the rating prompt, which plays "btn" when
    // closed.
    ExpectClosesBothWays(panel, panel->closeBtn, "SceneBtn", {});
}
