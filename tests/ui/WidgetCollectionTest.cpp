// The list widget: construction, selection, insertion, deletion and rebinding.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "ui/Widget_Collection.h"

namespace {

// Builds Widget_Collection lists from a small item prefab and checks that ids, positions, clones
// and the selection marker stay in step. An item's id names its clone and is what a tap reports,
// while its position is its place in itemList; the two differ once items are inserted or deleted.
// Make wires a callback that records taps and where the marker was at that moment. A deleted item
// leaves itemList at once but its clone only when the frame ends, so tests step the world before
// reading the children.
class WidgetCollectionTest : public UiFixture {
protected:
    void SetUp() override {
        UiFixture::SetUp();
        Resource("Panel/Item.prefab.json", R"({"name": "Item", "rect": true,
            "components": [{"type": "Image"}, {"type": "Button"}],
            "children": [{"name": "Text", "rect": true, "components": [{"type": "Text"}]}]})");
        content = engine::GameObject::CreateUI("Content");
        content->transform()->SetParent(layers[0]->transform(), false);
        // The marker starts beside the content and not in it, so counts of the content's children
        // cover items only.
        marker = engine::GameObject::CreateUI("Select");
        marker->transform()->SetParent(layers[0]->transform(), false);
    }
    std::vector<Info_Item> Entries(int n) {
        std::vector<Info_Item> out;
        for (int i = 0; i < n; ++i)
            out.push_back({"item " + std::to_string(i), "Game", "Icon"});
        return out;
    }
    // A defaultIndex of -1 selects nothing and makes no callback. The callback captures the
    // fixture, so the widget must not outlive it.
    std::unique_ptr<Widget_Collection> Make(int n, int defaultIndex) {
        Delegate<int, int> cb([this](int id, int type) {
            taps.emplace_back(id, type);
            markerParentAtTap = marker->transform()->parent();
        });
        return std::make_unique<Widget_Collection>(CollectionStruct(
            "Panel/Item", Entries(n), content->transform(), marker->transform(), defaultIndex, cb));
    }
    std::vector<std::string> ChildNames() {
        std::vector<std::string> out;
        for (engine::Transform* t : content->transform()->children())
            out.push_back(t->gameObject()->name());
        return out;
    }
    // Takes a position among the children, not an id, and expects a child to exist there.
    std::string Label(int childIndex) {
        return content->transform()
            ->GetChild(childIndex)
            ->Find("Text")
            ->gameObject()
            ->GetComponent<engine::Text>()
            ->text();
    }

    engine::GameObject* content = nullptr;
    engine::GameObject* marker = nullptr;
    std::vector<std::pair<int, int>> taps;
    engine::Transform* markerParentAtTap = nullptr;
};

} // namespace

TEST_F(WidgetCollectionTest, ConstructionClonesEntriesAndSelectsTheDefault) {
    auto w = Make(3, 1);
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"0", "1", "2"}));
    // The default selection goes through the owner's callback like a tap, and does so once.
    EXPECT_EQ(taps, (std::vector<std::pair<int, int>>{{1, 0}}));
    EXPECT_EQ(marker->transform()->parent(), content->transform()->GetChild(1));
    EXPECT_EQ(marker->transform()->localPosition(), engine::Vector3::zero());
    EXPECT_EQ(Label(2), "item 2");
}

TEST_F(WidgetCollectionTest, ATapCallsTheOwnerBeforeTheMarkerMoves) {
    auto w = Make(3, -1);
    EXPECT_TRUE(taps.empty());
    w->itemList[2]->selectBtn->Press();
    EXPECT_EQ(taps, (std::vector<std::pair<int, int>>{{2, 0}}));
    // The marker was still in its first place when the callback ran, so an owner that looks at it
    // there sees the previous selection.
    EXPECT_EQ(markerParentAtTap, layers[0]->transform());
    EXPECT_EQ(marker->transform()->parent(), content->transform()->GetChild(2));
}

TEST_F(WidgetCollectionTest, InsertionTakesTheItemCountAsId) {
    auto w = Make(3, -1);
    engine::LogCapture log;
    // The list has three items, so position 4 is out of range and nothing is created.
    w->InsertItemByIndex(4, {"late"}, {});
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"the index is more than the itemList"}));
    EXPECT_EQ(content->transform()->childCount(), 3);
    w->InsertItemByIndex(1, {"new"}, {});
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"0", "3", "1", "2"}));
    // Three items existed, so the new one gets the id 3 although it stands at position 1.
    // GetItemIndex turns the id 3 back into that position.
    EXPECT_EQ(w->itemList[1]->index, 3);
    EXPECT_EQ(w->GetItemIndex(3), 1);
    EXPECT_EQ(Label(1), "new");
}

TEST_F(WidgetCollectionTest, DeletionAndRefreshErrors) {
    auto w = Make(3, -1);
    w->InsertItemByIndex(0, {"x"}, {}); // ids now 3, 0, 1, 2
    engine::LogCapture log;
    // Four items fill positions 0 to 3, so 4 is refused. After the deletion that follows, three
    // are left and 3 is refused for the same reason.
    w->DeleteItemByIndex(4);
    w->DeleteItemByIndex(3); // position 3 exists and an item has id 3: removes position 3 (id 2)
    w->DeleteItemByIndex(3);
    w->DeleteItemByIndex(2); // ids 3, 0, 1: no item has the id 2
    // Refreshing looks for an id, not a position, and no item has the id 7.
    w->RefreshItemByIndex(7, {"y"});
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"the index is more than the itemList count",
                                                      "the index is more than the itemList count",
                                                      "the curIndex is -1", "the index7 is not exist! "}));
    // itemList is already shorter here, before the step that removes the clone.
    ASSERT_EQ(w->itemList.size(), 3u);
    EXPECT_EQ(w->itemList[2]->index, 1);
    world->Step(); // the clone goes at the end of the frame
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"3", "0", "1"}));
    log.Clear();
    w->RefreshItemByIndex(0, {"changed"});
    // The id 0 stands at position 1, behind the inserted item, so the second label is the one that
    // changes.
    EXPECT_EQ(Label(1), "changed");
    // Without a content transform the constructor logs one error and builds no items.
    Widget_Collection w2(CollectionStruct("Panel/Item", Entries(1), nullptr, nullptr, -1, {}));
    EXPECT_EQ(log.Errors(), (std::vector<std::string>{"the contentTrans is null,Please check the content"}));
}

TEST_F(WidgetCollectionTest, TwoDeletionsInOneFrameRemoveTheirOwnClones) {
    auto w = Make(4, -1);
    w->DeleteItemByIndex(0); // ids 1, 2, 3; the clone "0" stays until the frame ends
    // The children are still 0, 1, 2, 3 while the list holds 1, 2, 3. Taking the clone from child
    // position 1 would remove "1" in place of "2".
    w->DeleteItemByIndex(1); // position 1 holds the id 2
    world->Step();
    EXPECT_EQ(ChildNames(), (std::vector<std::string>{"1", "3"}));
    EXPECT_EQ(Label(0), "item 1");
    EXPECT_EQ(Label(1), "item 3");
}

TEST_F(WidgetCollectionTest, RebindingToFewerEntriesHidesTheRestForGood) {
    auto w = Make(5, -1);
    w->RefreshCollection(Entries(2), {});
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(content->transform()->GetChild(i)->gameObject()->activeSelf(), i < 2) << i;
    auto four = Entries(4);
    four[3].textContent = "fourth";
    // Items 2 and 3 were hidden by the shorter list. Rebinding writes their new text but does not
    // show them again.
    w->RefreshCollection(four, {});
    EXPECT_EQ(Label(3), "fourth");
    EXPECT_FALSE(content->transform()->GetChild(2)->gameObject()->activeSelf());
    EXPECT_FALSE(content->transform()->GetChild(3)->gameObject()->activeSelf());
    EXPECT_FALSE(content->transform()->GetChild(4)->gameObject()->activeSelf());
    // Growing past the children inserts new items.
    w->RefreshCollection(Entries(6), {});
    // Hidden items count as existing, so six entries against five children add one item.
    EXPECT_EQ(content->transform()->childCount(), 6);
    EXPECT_EQ(w->itemList.size(), 6u);
}
