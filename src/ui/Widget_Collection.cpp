/*
 * Fills a container with template clones, one item per entry, and ties each clone's button to a
 * combined callback: the owner's handler first, then the collection's own, which moves the
 * selection marker. A tap carries the item's id, which can differ from its position after an
 * insertion or a deletion, so the handler translates it through GetItemIndex before it touches the
 * list.
 */
#include "ui/Widget_Collection.h"

#include "core/GameTools.h"
#include "engine/Debug.h"

// -- Widget_Item -------------------------------------------------------------------------------

Widget_Item::Widget_Item(engine::GameObject* widgetObj, int id, Delegate<int, int> callBack,
                         const Info_Item& info) {
    index = -1;
    RefreshWidgetItem(widgetObj, id, std::move(callBack), info);
}

// The clone may outlive this binding: click_ leaves its button without a dangling
// listener.
Widget_Item::~Widget_Item() = default;

void Widget_Item::RefreshWidgetItem(engine::GameObject* widgetObj, int id, Delegate<int, int> callBack,
                                    const Info_Item& info) {
    // A missing object is logged and leaves the earlier binding untouched, so an item constructed
    // without a clone keeps id -1 and no callback.
    if (engine::IsMissing(widgetObj)) {
        engine::Debug::LogError("the widgetObj is null");
        return;
    }
    widgetTrans = engine::Handle<engine::Transform>(widgetObj->transform());
    index = id;
    clickCallBack = std::move(callBack);
    InitCompont();
    RefreshItem(info);
}

// Fills only the handles that are still empty, so a refresh keeps the parts already bound and does
// not add a second click listener to the button.
void Widget_Item::InitCompont() {
    engine::Transform* t = widgetTrans.Get();
    if (!t) return;
    engine::GameObject* go = t->gameObject();
    if (!selectBtn) {
        selectBtn = engine::Handle<engine::Button>(go->GetComponent<engine::Button>());
        if (engine::Button* b = selectBtn.Get()) click_ = b->onClick().AddListener([this] { HandleClick(); });
    }
    if (!image) image = engine::Handle<engine::Image>(go->GetComponent<engine::Image>());
    if (!text) {
        for (engine::Transform* c : t->children())
            if (c->gameObject()->name() == "Text") {
                text = engine::Handle<engine::Text>(c->gameObject()->GetComponent<engine::Text>());
                break;
            }
    }
}

void Widget_Item::RefreshItem(const Info_Item& info) {
    if (engine::Text* label = text.Get()) label->SetText(info.textContent);
}

void Widget_Item::HandleClick() {
    // Copy: the callback may rebind this item.
    if (auto cb = clickCallBack) cb(index, 0);
}

void Widget_Item::Dispose() {
    widgetTrans.Reset();
    clickCallBack = {};
    if (engine::Button* b = selectBtn.Get()) b->onClick().RemoveAllListeners();
    click_.Release(); // RemoveAllListeners took it already
    index = -1;
    selectBtn.Reset();
    image.Reset();
    text.Reset();
}

// -- Widget_Collection -------------------------------------------------------------------------

Delegate<int, int> Widget_Collection::Combined(const Delegate<int, int>& callBack) {
    Delegate<int, int> cb = callBack;
    // Appended last, so the owner's callback runs first and the marker then moves among whatever
    // items the owner has left.
    cb += Delegate<int, int>::Bind(this, &Widget_Collection::OnHandleClick);
    return cb;
}

Widget_Collection::Widget_Collection(const CollectionStruct& s) {
    if (s.selectTrans) selectTrans = engine::Handle<engine::Transform>(s.selectTrans);
    contentTrans = engine::Handle<engine::Transform>(s.contentTrans);
    engine::Transform* content = contentTrans.Get();
    if (!content) {
        engine::Debug::LogError("the contentTrans is null,Please check the content");
        return;
    }
    templatePath = s.templatePath;
    GameTools::ClearAllChild(content);
    itemList.clear();
    Delegate<int, int> cb = Combined(s.clickCallBack);
    for (size_t i = 0; i < s.info_Items.size(); ++i) {
        engine::GameObject* clone = GameTools::ResourceLoadRect(templatePath, content);
        if (clone) clone->SetName(std::to_string(i));
        // A failed clone still takes a slot, so list positions keep matching the entries: with
        // three entries whose second clone fails, the ids are 0, -1 and 2.
        itemList.push_back(std::make_unique<Widget_Item>(clone, static_cast<int>(i), cb, s.info_Items[i]));
    }
    // -1 passes silently as no default; another value must be a valid position, so with 3 items 0
    // to 2 are accepted and 3 or -2 is logged.
    if (s.defaultIndex != -1) {
        if (s.defaultIndex < 0 || s.defaultIndex >= static_cast<int>(itemList.size())) {
            engine::Debug::LogError("the defaultIndex is more than the itemList count" +
                                    std::to_string(s.defaultIndex));
            return;
        }
        Widget_Item& item = *itemList[static_cast<size_t>(s.defaultIndex)];
        // Uses the item's combined callback, so the owner is told and the marker moves just as on
        // a tap.
        if (auto call = item.clickCallBack) call(item.index, 0);
    }
}

void Widget_Collection::OnHandleClick(int id, int type) {
    engine::Transform* marker = selectTrans.Get();
    if (id == -1 || !marker) return;
    int pos = GetItemIndex(id);
    if (pos == -1) return;
    engine::Transform* target = itemList[static_cast<size_t>(pos)]->Trans();
    if (!target) return;
    marker->SetParent(target, false);
    marker->SetLocalPosition(engine::Vector3::zero());
    marker->SetLocalScale(engine::Vector3::one());
    marker->SetLocalEulerAngles(engine::Vector3::zero());
}

// Works by child position: existing children are rebound, surplus ones hidden and missing ones
// inserted. With 5 children and 3 entries, 0 to 2 are rebound and 3 and 4 deactivated; with 2
// children and 4 entries, 0 and 1 are rebound and 2 and 3 inserted.
void Widget_Collection::RefreshCollection(const std::vector<Info_Item>& infos,
                                          const Delegate<int, int>& callBack) {
    engine::Transform* content = contentTrans.Get();
    if (!content) return;
    Delegate<int, int> cb = Combined(callBack);
    int n = static_cast<int>(infos.size());
    // Counted once up front, so clones added by the inserts below are not taken for children to
    // rebind.
    int c = content->childCount();
    auto rebind = [&](int p) {
        engine::GameObject* child = content->GetChild(p)->gameObject();
        if (p < static_cast<int>(itemList.size()))
            itemList[static_cast<size_t>(p)]->RefreshWidgetItem(child, p, cb, infos[static_cast<size_t>(p)]);
        else // a child the list does not know yet gets an item of its own
            itemList.push_back(std::make_unique<Widget_Item>(child, p, cb, infos[static_cast<size_t>(p)]));
    };
    if (n < c) {
        for (int p = 0; p < c; ++p) {
            if (p < n)
                rebind(p);
            else
                content->GetChild(p)->gameObject()->SetActive(false);
        }
    } else {
        for (int p = 0; p < n; ++p) {
            if (p < c)
                rebind(p);
            else
                InsertItemByIndex(p, infos[static_cast<size_t>(p)], callBack);
        }
    }
}

void Widget_Collection::InsertItemByIndex(int position, const Info_Item& info,
                                          const Delegate<int, int>& callBack) {
    int k = static_cast<int>(itemList.size());
    // A position equal to the count is allowed and appends: with 3 items, 0 to 3 are valid.
    if (k < position || position < 0) {
        engine::Debug::LogError("the index is more than the itemList");
        return;
    }
    engine::Transform* content = contentTrans.Get();
    engine::GameObject* clone = content ? GameTools::ResourceLoadRect(templatePath, content) : nullptr;
    if (clone) {
        clone->transform()->SetSiblingIndex(position);
        // Name and id come from the count, not the position: inserting at 1 into items 0, 1, 2
        // gives the id order 0, 3, 1, 2.
        clone->SetName(std::to_string(k));
    }
    // The callback is combined here, so callers pass the owner's plain one; an already combined
    // one would run the marker handler twice.
    auto item = std::make_unique<Widget_Item>(clone, k, Combined(callBack), info);
    itemList.insert(itemList.begin() + position, std::move(item));
}

void Widget_Collection::DeleteItemByIndex(int index) {
    if (index < 0 || index >= static_cast<int>(itemList.size())) {
        engine::Debug::LogError("the index is more than the itemList count");
        return;
    }
    if (GetItemIndex(index) == -1) {
        engine::Debug::LogError("the curIndex is -1");
        return;
    }
    // The item's own clone, not the child at that position: a clone destroyed earlier in
    // this frame still counts among the container's children until the frame ends.
    Widget_Item& item = *itemList[static_cast<size_t>(index)];
    // Taken before Dispose, which resets the handle that Trans reads.
    engine::Transform* clone = item.Trans();
    item.Dispose();
    // Later items move down one position but keep their ids: deleting the first of 0, 1, 2 leaves
    // 1, 2.
    itemList.erase(itemList.begin() + index);
    if (clone) engine::Object::Destroy(clone->gameObject());
}

void Widget_Collection::RefreshItemByIndex(int id, const Info_Item& info) {
    int pos = GetItemIndex(id);
    if (pos != -1) {
        itemList[static_cast<size_t>(pos)]->RefreshItem(info);
        return;
    }
    engine::Debug::LogError("the index" + std::to_string(id) + " is not exist! ");
}

int Widget_Collection::GetItemIndex(int id) const {
    for (size_t i = 0; i < itemList.size(); ++i)
        if (itemList[i]->IsSame(id)) return static_cast<int>(i);
    return -1;
}
