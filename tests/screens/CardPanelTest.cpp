// Both unit catalogues through taps: which units they list, their tabs, and buying a
// reached unit through a rewarded video.

#include "screens/CardPanel.h"
#include "SideWorld.h"
#include "battle/RegionCtrl.h"
#include "config/ConfigData.h"
#include "engine/Overlay.h"
#include "screens/CardADPanel.h"
#include "services/ADManager.h"

namespace {

class CardPanelTest : public SideWorld {
protected:
    void SetUp() override {
        SideWorld::SetUp();
        BootToReady();
    }
    /// The player has reached dragon 3 and warrior 52.
    static void ReachDragon3Warrior52() {
        // Both kinds report progress through the same call and neither replaces the other: the
        // lists below hold dragons 1 to 3 beside warriors 51 and 52.
        RegionCtrl::Instance()->RefreshMaxLV(3);
        RegionCtrl::Instance()->RefreshMaxLV(52);
    }
    // attackType 1 marks a dragon and any other value a warrior, so Count(true) and Count(false)
    // together give the whole table.
    static int Count(bool dragons) {
        int n = 0;
        for (const auto& c : ConfigData::Instance()->GetMonsterConfigArr())
            n += (c->attackType == 1) == dragons;
        return n;
    }
    // itemList holds the entries of both tabs, so they are told apart by the container they sit
    // in. The ids keep the list's order, which the comparisons rely on.
    static std::vector<int> Ids(const CardADPanel* panel,
                                const engine::Handle<engine::RectTransform>& content) {
        std::vector<int> ids;
        for (const auto& item : panel->itemList)
            if (item->itemTrans->parent() == content.Get()) ids.push_back(item->monsterId);
        return ids;
    }
    /// The tab state: which container shows, which underline, which caption is white.
    static void ExpectTab(const CardListPanel* p, int tab, engine::Color unselected) {
        const bool dragons = tab == CardListPanel::kDragonTab;
        EXPECT_EQ(p->selectedTab(), tab);
        EXPECT_EQ(p->dragonContent->gameObject()->activeSelf(), dragons);
        EXPECT_EQ(p->warriorContent->gameObject()->activeSelf(), !dragons);
        EXPECT_EQ(p->dragonImage->enabled(), dragons);
        EXPECT_EQ(p->warriorImage->enabled(), !dragons);
        // The scroll view has to switch with the tab, or it would go on moving the hidden
        // container.
        EXPECT_EQ(p->itemScroll->content(), dragons ? p->dragonContent : p->warriorContent);
        const engine::Color white{1, 1, 1, 1};
        EXPECT_EQ((dragons ? p->dragonText : p->warriorText)->color(), white);
        // The unselected colour is a parameter because the two panels differ: CardPanel uses its
        // normalColor, CardADPanel a half grey.
        EXPECT_EQ((dragons ? p->warriorText : p->dragonText)->color(), unselected);
    }
};

} // namespace

TEST_F(CardPanelTest, CatalogueListsEveryUnitOnceWithItsRecord) {
    ReachDragon3Warrior52();
    Tap(GamePart<engine::Button>("CardBtn"));
    Seconds(0.6f);
    auto* panel = ViewOf<CardPanel>(PanelType::CardPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(RegionItem::IsOverUI());
    EXPECT_EQ(panel->dragonContent->childCount(), Count(true));
    EXPECT_EQ(panel->warriorContent->childCount(), Count(false));
    EXPECT_EQ(static_cast<int>(panel->itemArr.size()), Count(true) + Count(false));
    const CardItem& first = *panel->itemArr.front();
    auto record = ConfigData::Instance()->GetMonsterConfigArr().front();
    EXPECT_EQ(first.monsterNameText->text(), record->monsterIconName);
    EXPECT_EQ(first.bloodText->text(), std::to_string(record->bloodValue));
    EXPECT_EQ(first.attackText->text(), std::to_string(record->reduceValue));
    EXPECT_EQ(SpriteOf(first.monsterImage), record->iconName);
    ExpectTab(panel, CardListPanel::kDragonTab, panel->normalColor);
    // Drops the sounds made so far, so the list taken below holds just the clicks of the two tabs.
    TakeSounds();
    Tap(panel->warriorBtn);
    ExpectTab(panel, CardListPanel::kWarriorTab, panel->normalColor);
    Tap(panel->dragonBtn);
    ExpectTab(panel, CardListPanel::kDragonTab, panel->normalColor);
    EXPECT_EQ(TakeClips(), (std::vector<std::string>{"btn", "btn"}));
    TapBackground();
    Seconds(0.5f);
    EXPECT_FALSE(IsOpen(panel));
    EXPECT_FALSE(RegionItem::IsOverUI());
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"btn"});
    UIPanelCtrl::Instance()->OpenPanel(PanelType::CardPanel);
    EXPECT_EQ(panel->dragonContent->childCount(), Count(true)) << "built once";
}

// Progress is set before the panel opens and raised again while it is closed; the second opening
// has to show the change on entries that already exist.
TEST_F(CardPanelTest, CatalogueTellsReachedUnitsFromTheOnesStillAhead) {
    ReachDragon3Warrior52();
    auto* panel = Open<CardPanel>(PanelType::CardPanel);
    ASSERT_NE(panel, nullptr);
    // Reports whether an entry is locked and checks that its two signs agree: the lock object
    // shows exactly when the picture is dark. It uses EXPECT because gtest's ASSERT macros return
    // without a value, which a function returning bool does not allow. A missing id is a failure
    // of its own, whatever the caller makes of the false.
    auto locked = [&](int id) {
        for (const auto& item : panel->itemArr)
            if (item->recordId == id) {
                EXPECT_NE(item->lockObj, nullptr);
                const bool lock = item->lockObj && item->lockObj->activeSelf();
                const bool dark = item->monsterImage->color().r < 0.5f;
                EXPECT_EQ(lock, dark) << id;
                return lock;
            }
        ADD_FAILURE() << "no entry " << id;
        return false;
    };
    for (int id : {1, 3, 51, 52})
        EXPECT_FALSE(locked(id)) << id;
    // 4 and 53 are the first units past the progress. 50 is locked although it is below the
    // reached 52, so one comparison with the highest id would not do.
    for (int id : {4, 50, 53})
        EXPECT_TRUE(locked(id)) << id;
    UIPanelCtrl::Instance()->ClosePanel(PanelType::CardPanel);
    Seconds(0.5f);
    RegionCtrl::Instance()->RefreshMaxLV(4);
    UIPanelCtrl::Instance()->OpenPanel(PanelType::CardPanel);
    EXPECT_FALSE(locked(4)) << "every opening follows the progress";
    EXPECT_TRUE(locked(5));
}

TEST_F(CardPanelTest, AdvertisementCatalogueListsOnlyReachedUnitsOneSetPerOpening) {
    ReachDragon3Warrior52();
    auto* panel = Open<CardADPanel>(PanelType::CardADPanel);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(Ids(panel, panel->dragonContent), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(Ids(panel, panel->warriorContent), (std::vector<int>{51, 52}));
    ExpectTab(panel, CardListPanel::kDragonTab, {0.5f, 0.5f, 0.5f, 1});
    Tap(panel->warriorBtn);
    ExpectTab(panel, CardListPanel::kWarriorTab, {0.5f, 0.5f, 0.5f, 1});
    Tap(panel->closeBtn);
    Seconds(0.5f);
    EXPECT_FALSE(IsOpen(panel));
    RegionCtrl::Instance()->RefreshMaxLV(4);
    UIPanelCtrl::Instance()->OpenPanel(PanelType::CardADPanel);
    world->Step();
    EXPECT_EQ(Ids(panel, panel->dragonContent), (std::vector<int>{1, 2, 3, 4}));
    // The entries of the first opening must be gone: kept beside the new ones, they would make 3 +
    // 4 = 7 children.
    EXPECT_EQ(panel->dragonContent->childCount(), 4);
    EXPECT_EQ(panel->warriorContent->childCount(), 2);
    // The panel was closed on the warrior tab, and opening it goes back to the dragons.
    ExpectTab(panel, CardListPanel::kDragonTab, {0.5f, 0.5f, 0.5f, 1});
}

TEST_F(CardPanelTest, RewardPlacesExactlyOneUnitOfTheEntryOnTheLowestFreeCell) {
    ReachDragon3Warrior52();
    auto* panel = Open<CardADPanel>(PanelType::CardADPanel);
    ASSERT_NE(panel, nullptr);
    const int before = UnitsOnBoard(2);
    const auto board = UserdataCtrl::Instance()->MonsterArr();
    // The index of the first -1, which marks an empty cell. The board must have one here; on a
    // full board this would be its size, one past the last cell.
    const auto freeCell = std::find(board.begin(), board.end(), -1) - board.begin();
    TakeSounds();
    Tap(panel->itemList[1]->adBtn);
    EXPECT_EQ(TakeClips(), std::vector<std::string>{"btn"});
    EXPECT_NE(engine::Overlay::Current().FindKind("rewardVideo"), nullptr);
    Seconds(1.5f);
    EXPECT_EQ(UnitsOnBoard(2), before + 1);
    // The reward has to show in two places: in the player's data and, below, as a monster standing
    // on the platform with the same index.
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr()[freeCell], 2);
    ASSERT_NE(RegionCtrl::Instance()->platfromArr[freeCell], nullptr);
    ASSERT_TRUE(RegionCtrl::Instance()->platfromArr[freeCell]->ItemMonster());
    EXPECT_EQ(RegionCtrl::Instance()->platfromArr[freeCell]->ItemID(), 2);
}

TEST_F(CardPanelTest, AFullBoardRefusesWithATipAndPlaysNoVideo) {
    ReachDragon3Warrior52();
    // Fifteen cells holding unit 1 leave no -1 to place anything in.
    std::vector<int> full(15, 1);
    UserdataCtrl::Instance()->UpdateMonsterArr(full);
    auto* panel = Open<CardADPanel>(PanelType::CardADPanel);
    ASSERT_NE(panel, nullptr);
    auto* tips = WatchTips();
    Tap(panel->itemList[0]->adBtn);
    // The tip says that there is no free place left.
    EXPECT_EQ(*tips, std::vector<std::string>{"没有空位了!"});
    EXPECT_EQ(engine::Overlay::Current().FindKind("rewardVideo"), nullptr);
    // Waits as long as the reward test does, so a unit placed late would still be caught.
    Seconds(1.5f);
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr(), full);
}

TEST_F(CardPanelTest, WithoutAReadyVideoTheAdvertisingTipShowsAndNothingIsPlaced) {
    ReachDragon3Warrior52();
    auto* panel = Open<CardADPanel>(PanelType::CardADPanel);
    ASSERT_NE(panel, nullptr);
    ADManager::Instance()->rewardAd.reset(); // the ready video is gone
    // Both steps are needed: the reset drops the video already loaded, and "never" keeps a new one
    // from being filled in its place.
    engine::Settings::Set("AdsFill", "never");
    auto* tips = WatchTips();
    const auto board = UserdataCtrl::Instance()->MonsterArr();
    Tap(panel->itemList[0]->adBtn);
    Seconds(1.5f);
    EXPECT_EQ(*tips, std::vector<std::string>{"广告还在准备中!"});
    EXPECT_EQ(UserdataCtrl::Instance()->MonsterArr(), board);
}
