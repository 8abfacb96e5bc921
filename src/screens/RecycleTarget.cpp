#include "screens/RecycleTarget.h"

#include "battle/BoardInputLock.h"
#include "battle/GameCtrl.h"
#include "battle/RegionCtrl.h"
#include "battle/RegionItem.h"
#include "engine/GameObject.h"
#include "engine/Transform.h"

using namespace engine;

void RecycleTarget::OnPointerEnter(PointerEventData&) {
    // Only a unit being dragged over a board that takes input can be dropped here.
    if (!RegionItem::DragState() || BoardInputLock::IsLocked()) return;
    if (GameCtrl::Instance()->GameStating() != GameState::Ready) return;
    RegionCtrl::Instance()->OnHandleEnterState(RegionCtrl::RecycleIndex, ItemEventType::Enter);
    transform()->SetLocalScale(Vector3::one() * kHoverScale);
}

void RecycleTarget::OnPointerExit(PointerEventData&) {
    transform()->SetLocalScale(Vector3::one());
    // Leaving the target onto no cell means no drop at all: back to the drag's own cell.
    auto* region = RegionCtrl::Instance();
    if (region->dropIndex == RegionCtrl::RecycleIndex) region->dropIndex = region->dragIndex;
}

void RecycleTarget::OnDisable() {
    transform()->SetLocalScale(Vector3::one());
}
