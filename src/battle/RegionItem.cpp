/*
 * Turns presses, entries and releases on one board cell into callbacks and moves the held unit
 * with the pointer. A press reports the cell and starts a per-frame coroutine, entries report the
 * hovered cell, and a release reports index -1 before settling the unit left here. The drag flag
 * and the input lock are shared by all cells, so one cell's drag changes how the others highlight.
 */
#include "battle/RegionItem.h"

#include <cmath>

#include "battle/BoardInputLock.h"
#include "battle/GamePhase.h"
#include "battle/Monster.h"
#include "core/CommonCtrl.h"
#include "core/Singleton.h"
#include "engine/Camera.h"
#include "engine/ComponentRegistry.h"
#include "engine/Physics.h"
#include "engine/Transform.h"

using namespace engine;

namespace {
/// The board flags every cell shares, owned like any other manager.
class BoardFlags : public Singleton<BoardFlags> {
public:
    void Dispose() override {}
    bool dragState = false;
};

/// The camera the board is seen through: the scene camera, else the main camera.
Camera* BoardCamera() {
    if (Camera* c = CommonCtrl::SceneCamera()) return c;
    return Camera::main();
}
} // namespace

// The copy starts without unit or callbacks, and placeRead_ stays false, so its first use reads
// the place again from its own transform.
RegionItem::RegionItem(const RegionItem& other)
    : ComponentOf(other), index(other.index), startVec(other.startVec), endVec(other.endVec) {}

// -- shared board flags ---------------------------------------------------------------------

bool RegionItem::IsOverUI() {
    return BoardInputLock::IsLocked();
}
void RegionItem::SetIsOverUI(bool value) {
    BoardInputLock::SetLocked(value);
}
bool RegionItem::DragState() {
    return BoardFlags::Instance()->dragState;
}
void RegionItem::SetDragState(bool value) {
    BoardFlags::Instance()->dragState = value;
}

// -- set-up ---------------------------------------------------------------------------------

void RegionItem::Awake() {
    ReadPlace();
}

void RegionItem::Start() {
    ReadPlace();
}

void RegionItem::ReadPlace() {
    // Reading once matters because highlighting moves this same transform: a second reading while
    // raised from y 0 to 0.1 would make 0.1 the resting height and 0.2 the raised one.
    if (placeRead_) return;
    placeRead_ = true;
    meshRenderer = GetComponent<MeshRenderer>();
    startVec = transform()->position();
    endVec = startVec + kRaise;
}

void RegionItem::InitCallBack(int idx, ItemCallBack cb, std::shared_ptr<Monster> monster) {
    ReadPlace();
    if (cb) callBack = std::move(cb);
    index = idx;
    AppendMonster(std::move(monster));
}

void RegionItem::AppendMonster(std::shared_ptr<Monster> monster) {
    // Null leaves the present unit in place; emptying a cell takes SetItemMonster.
    if (!monster) return;
    itemMonster_ = std::move(monster);
    itemMonster_->SetPos(transform()->position());
}

void RegionItem::ResetItemPos() {
    ReadPlace();
    if (itemMonster_) itemMonster_->SetPos(startVec);
}

void RegionItem::SetColor(Color color) {
    materialPropertyBlock = MaterialPropertyBlock();
    materialPropertyBlock.SetColor("_MainColor", color);
    if (meshRenderer) meshRenderer->SetPropertyBlock(materialPropertyBlock);
}

void RegionItem::SetSelectState(int selectIndex) {
    ReadPlace();
    // During a drag empty cells pass too, so free destinations can light up.
    if (!DragState() && !itemMonster_) return;
    if (selectIndex == index) {
        SetColor(kSelectColor);
        transform()->SetPosition(endVec);
    } else {
        SetColor(kNormalColor);
        transform()->SetPosition(startVec);
    }
}

int RegionItem::ItemID() const {
    return itemMonster_ ? itemMonster_->MonsterID : -1;
}

// -- drop resolution ------------------------------------------------------------------------

void RegionItem::OnHandleDropItem(RegionItem* source) {
    // A unit dropped back on its own cell is no move, so nothing is reported.
    if (!source || source == this || !dropCallBack) return;
    dropCallBack(source->index, index);
}

// -- pointer events -------------------------------------------------------------------------

bool RegionItem::InputAllowed() {
    return GamePhase::Current() == GameState::Ready && !IsOverUI();
}

void RegionItem::OnPointerDown(PointerEventData&) {
    if (!itemMonster_ || !InputAllowed()) return;
    if (callBack) callBack(index, ItemEventType::Drag);
    StartCoroutine(FollowPointer());
}

Coroutine RegionItem::FollowPointer() {
    EventSystem& events = EventSystem::Current();
    while (events.IsPrimaryButtonHeld()) {
        SetDragState(true);
        // The unit may have been merged away or the board rebuilt under the finger.
        if (std::shared_ptr<Monster> m = itemMonster_; m && m->MonsterTrans()) {
            if (Camera* cam = BoardCamera()) {
                screenPos = cam->WorldToScreenPoint(m->Pos());
                Vector2 p = events.pointerPosition();
                mousePos = Vector3(p.x, p.y, screenPos.z);
                // Walk the pointer's ray down to the ground plane, so the unit stays
                // exactly under the finger; a ray that never meets it keeps the depth.
                Ray ray = cam->ScreenPointToRay(mousePos);
                Vector3 world;
                // Solves origin.y + k * direction.y = 0: a camera at height 10 looking down with
                // direction.y -0.5 gives k = 20. Near-level rays would divide by almost zero, and
                // a negative k lies behind the camera.
                if (std::fabs(ray.direction.y) > 1e-6f && (-ray.origin.y / ray.direction.y) > 0) {
                    float k = -ray.origin.y / ray.direction.y;
                    world = ray.origin + ray.direction * k;
                } else {
                    world = cam->ScreenToWorldPoint(mousePos);
                }
                m->SetPos(Vector3(world.x, 0, world.z));
            }
        }
        co_await EndOfFrame{};
    }
}

void RegionItem::OnPointerUp(PointerEventData&) {
    if (!itemMonster_ || !InputAllowed()) return;
    // The drag flag is still set here, so a deselection made inside the callback also reaches
    // empty cells.
    if (callBack) callBack(-1, ItemEventType::Drop);
    // Checked again because the callback may have taken the unit away or replaced it.
    if (itemMonster_) itemMonster_->SetPos(startVec);
    SetDragState(false);
}

void RegionItem::OnPointerEnter(PointerEventData&) {
    if (!InputAllowed()) return;
    if (callBack) callBack(index, ItemEventType::Enter);
}

void RegisterBattleComponents() {
    // The check lets this be called repeatedly without registering the type twice.
    if (!ComponentRegistry::IsRegistered(RegionItem::kTypeName)) ComponentRegistry::Register<RegionItem>();
}
