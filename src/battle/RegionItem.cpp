#include "battle/RegionItem.h"

#include "battle/Monster.h"
#include "core/Singleton.h"
#include "engine/ComponentRegistry.h"

using namespace engine;

namespace {
/// The board flags every cell shares, owned like any other manager.
class BoardFlags : public Singleton<BoardFlags> {
public:
    void Dispose() override {}
    bool isOverUI = false;
    bool dragState = false;
};
} // namespace

RegionItem::RegionItem(const RegionItem& other)
    : ComponentOf(other), meshRenderer(nullptr), index(other.index), startVec(other.startVec),
      endVec(other.endVec) {}

bool RegionItem::IsOverUI() { return BoardFlags::Instance()->isOverUI; }
void RegionItem::SetIsOverUI(bool value) { BoardFlags::Instance()->isOverUI = value; }
bool RegionItem::DragState() { return BoardFlags::Instance()->dragState; }
void RegionItem::SetDragState(bool value) { BoardFlags::Instance()->dragState = value; }

void RegionItem::Awake() {}
void RegionItem::Start() {}
void RegionItem::ReadPlace() {}
void RegionItem::InitCallBack(int, ItemCallBack, std::shared_ptr<Monster>) {}
void RegionItem::AppendMonster(std::shared_ptr<Monster>) {}
void RegionItem::ResetItemPos() {}
void RegionItem::SetColor(Color) {}
void RegionItem::SetSelectState(int) {}
void RegionItem::OnHandleDropItem(RegionItem*) {}
int RegionItem::ItemID() const { return itemMonster_ ? itemMonster_->MonsterID : -1; }
void RegionItem::OnPointerDown(PointerEventData&) {}
void RegionItem::OnPointerUp(PointerEventData&) {}
void RegionItem::OnPointerEnter(PointerEventData&) {}
Coroutine RegionItem::FollowPointer() { co_return; }
bool RegionItem::InputAllowed() { return false; }

void RegisterBattleComponents() { ComponentRegistry::Register<RegionItem>(); }
