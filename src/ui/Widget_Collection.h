#pragma once
// The list widget: fills a container with one clone of an item template per entry,
// keeps the clones in step with a changing list, and moves a selection marker onto the
// item the player taps. An item's id is not its position: items made by the
// constructor have id = position, an inserted item gets the item count as its id.

#include <memory>
#include <string>
#include <vector>

#include "core/CallBack.h"
#include "engine/Button.h"
#include "engine/GameObject.h"
#include "engine/Image.h"
#include "engine/Text.h"

/// One entry; the base item shows only the text.
struct Info_Item {
    std::string textContent;
    std::string imageAtlas;
    std::string imageName;
};

/// The widget's inputs.
struct CollectionStruct {
    std::string templatePath;
    std::vector<Info_Item> info_Items;
    /// Position selected at construction; -1 for none.
    int defaultIndex = -1;
    engine::Transform* selectTrans = nullptr;
    /// The owner's tap callback: item id, then a type that is always 0.
    Delegate<int, int> clickCallBack;
    engine::Transform* contentTrans = nullptr;

    CollectionStruct() = default;
    CollectionStruct(std::string templatePath, std::vector<Info_Item> info_Items,
                     engine::Transform* contentTrans, engine::Transform* selectTrans, int defaultIndex,
                     Delegate<int, int> clickCallBack)
        : templatePath(std::move(templatePath)), info_Items(std::move(info_Items)),
          defaultIndex(defaultIndex), selectTrans(selectTrans), clickCallBack(std::move(clickCallBack)),
          contentTrans(contentTrans) {}
};

/// Binds one clone: its own button and image and the label of its child "Text".
class Widget_Item {
public:
    Widget_Item() = default;
    Widget_Item(engine::GameObject* widgetObj, int id, Delegate<int, int> clickCallBack,
                const Info_Item& info);
    virtual ~Widget_Item();
    Widget_Item(const Widget_Item&) = delete;
    Widget_Item& operator=(const Widget_Item&) = delete;

    engine::Transform* Trans() const { return widgetTrans.Get(); }
    /// Binds the clone, the id and the callback, then shows the entry.
    void RefreshWidgetItem(engine::GameObject* widgetObj, int id, Delegate<int, int> clickCallBack,
                           const Info_Item& info);
    /// Binds the parts once (button, image, label).
    virtual void InitCompont();
    void RefreshItem(const Info_Item& info);
    void HandleClick();
    bool IsSame(int id) const { return index == id; }
    /// Unbinds everything and removes the button's click listeners.
    void Dispose();

    engine::Handle<engine::Transform> widgetTrans;
    int index = -1;
    Delegate<int, int> clickCallBack;
    engine::Handle<engine::Button> selectBtn;
    engine::Handle<engine::Image> image;
    engine::Handle<engine::Text> text;

private:
    engine::Subscription click_; // the button's onClick, ended with this binding
};

class Widget_Collection {
public:
    /// A widget with no container.
    Widget_Collection() = default;
    explicit Widget_Collection(const CollectionStruct& collectionStruct);
    // Items call back into the widget: it stays where it was built.
    Widget_Collection(const Widget_Collection&) = delete;
    Widget_Collection& operator=(const Widget_Collection&) = delete;

    /// Moves the marker onto the first item with the id.
    void OnHandleClick(int id, int type);
    /// Rebinds the items to a new list of entries.
    void RefreshCollection(const std::vector<Info_Item>& infos, const Delegate<int, int>& callBack);
    /// Inserts one item at the position; its id is the item count.
    void InsertItemByIndex(int position, const Info_Item& info, const Delegate<int, int>& callBack);
    /// Deletes the item at the position (which must also be an item's id).
    void DeleteItemByIndex(int index);
    /// Shows a new entry in the item with the id.
    void RefreshItemByIndex(int id, const Info_Item& info);
    /// The position of the first item with the id, or -1.
    int GetItemIndex(int id) const;

    std::string templatePath;
    engine::Handle<engine::Transform> selectTrans;
    std::vector<std::unique_ptr<Widget_Item>> itemList;
    engine::Handle<engine::Transform> contentTrans;

private:
    /// The callback followed by this widget's selection handler.
    Delegate<int, int> Combined(const Delegate<int, int>& callBack);
};
