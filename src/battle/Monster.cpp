/*
 * Runs one fighting unit, from the config record that gives its stats to its return to the pool.
 * IsRotateTarget and IsReachTarget decide whether it must still turn or move, and set its
 * animation state on the way. Damage is applied by the attacker: ReduceBlood strikes at once,
 * while Arrow launches a shot that ArrowToTarget steps and OnArrowHit lands. Both lower the
 * target's health, update its bar and, at zero, put it in the Die state. The attacker then calls
 * callBack with its own type and lets go of the target, which it points to but does not own.
 */
#include "battle/Monster.h"

#include <algorithm>
#include <cmath>

#include "battle/Arrow.h"
#include "battle/AttackMachineBehaviour.h"
#include "config/ConfigData.h"
#include "core/ConstValue.h"
#include "core/GameTools.h"
#include "core/MessageCtrl.h"
#include "core/Timer.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/SpriteRenderer.h"
#include "engine/World.h"
#include "player/UserdataCtrl.h"
#include "pool/GamePoolCtrl.h"
#include "services/AtlasCtrl.h"
#include "services/AudioCtrl.h"
#include "services/VibrateTools.h"

using namespace engine;

namespace {
// Models place the launch point under one of two paths; FindArrowTrans tries this short one first.
constexpr const char* kArrowAnchor = "WeaponRight/Arrow";
constexpr const char* kArrowAnchorLong =
    "ROOT/Hips/Spine/Spine1/R Clavicle/R UpperArm/R Forearm/R Hand/R Weapon/Arrow";
constexpr float kFacingTolerance = 1.0f; // degrees

// The lookup from an object's instance id to its unit, kept per world.
struct UnitFinderSlot {
    Monster::UnitFinder find;
};

// Null when no finder is set. Asking does not create the slot.
Monster* FindUnit(int instanceId) {
    UnitFinderSlot* slot = FindWorldLocal<UnitFinderSlot>();
    return slot && slot->find ? slot->find(instanceId) : nullptr;
}
} // namespace

void Monster::SetUnitFinder(UnitFinder finder) {
    if (!finder && !FindWorldLocal<UnitFinderSlot>()) return; // nothing to forget
    WorldLocal<UnitFinderSlot>().find = std::move(finder);
}

// -- lifecycle ---------------------------------------------------------------------------------

Monster::Monster(Vector3 position, int id, MonsterType type, RefreshCallBack refresh) {
    RegisterBattleBehaviours(); // before the first animator reads its controller
    MonsterID = id;
    monsterConfig_ = ConfigData::Instance()->GetMonsterConfigByID(id);
    // A missing record is logged and construction goes on: the unit gets no object, so Pos() is
    // zero and IsLiving() is false.
    if (!monsterConfig_) Debug::LogError("the monster config is null" + std::to_string(id));
    if (monsterConfig_) {
        auto pool = PoolTypeFromName(monsterConfig_->poolType);
        if (!pool) Debug::LogError("the poolType is not exist" + monsterConfig_->poolType);
        PoolType = pool.value_or(::PoolType::None);
    }
    // PoolType must be settled before this call, because TakeObject asks the pool by it.
    if (monsterConfig_ && PoolType != ::PoolType::None && TakeObject()) {
        monsterObj_->SetActive(true);
        // IsReachTarget casts against this layer, so an object outside it would not hold up the
        // units behind it.
        GameTools::SetChildLayer(monsterObj_.Get(), kLayer);
        float s = monsterConfig_->scale;
        monsterTrans_->SetLocalScale({s, s, s});
    }
    ReachState = false;
    SetPos(position);
    monsterType = type;
    if (monsterConfig_) {
        BloodVaue = monsterConfig_->bloodValue;
        attackValue = monsterConfig_->reduceValue;
        DropGoldValue = monsterConfig_->dropGold;
        AttackType = monsterConfig_->attackType;
        NextLevelID = monsterConfig_->nextLevelId;
    }
    if (AttackType == 2) arrowList_.reserve(16);
    if (Transform* t = MonsterTrans())
        t->SetLocalRotation(type == MonsterType::Boss ? Quaternion::Euler(0, 180, 0)
                                                      : Quaternion::identity());
    UpdatedAnimationState(MonsterState::Idle);
    if (refresh) callBack = refresh;
    // The starting health is the measure for the bar's fill and for the share of gold a hit earns.
    totalBloodValue = BloodVaue;
    if (monsterObj_) CreateBlood();
}

Monster::~Monster() = default;

void Monster::CreateBlood() {
    monsterBlood_ = std::make_unique<BloodImage>(Pos(), monsterType);
    // Only the board's units have levels to show; enemies and bosses find no badge.
    if (monsterConfig_ && !monsterConfig_->iconName.empty() && MonsterID >= 1 &&
        MonsterID <= ConstValue::BossLV)
        monsterBlood_->SetBadge(
            AtlasCtrl::Instance()->LoadSprite("Monsters", monsterConfig_->iconName + "_Badge"));
}

// Binds this unit to an object from the pool and looks up its parts anew. On false the handles are
// left as they were.
bool Monster::TakeObject() {
    GameObject* obj = GamePoolCtrl::Instance()->GetPoolObjByType(PoolType);
    if (!obj) return false;
    monsterObj_ = obj;
    monsterTrans_ = obj->transform();
    monsterCollider_ = obj->GetComponent<BoxCollider>();
    // The object may come back from the pool with its collider on; a unit starts with it off.
    if (BoxCollider* c = monsterCollider_.Get()) c->SetEnabled(false);
    monsterAni_ = obj->GetComponent<Animator>();
    FindArrowTrans();
    ShowIcon();
    return true;
}

void Monster::ShowIcon() {
    // Pooled objects are shared by several levels: the record names the picture.
    GameObject* obj = monsterObj();
    SpriteRenderer* renderer = obj ? obj->GetComponent<SpriteRenderer>() : nullptr;
    if (!renderer) return;
    renderer_ = renderer;
    // Clears the red that an earlier user of this pooled object may have left from a hit.
    renderer->color = Color::white();
    if (!monsterConfig_ || monsterConfig_->iconName.empty()) return;
    // If the atlas has no such picture, the object keeps the sprite it already shows.
    if (auto sprite = AtlasCtrl::Instance()->LoadSprite("Monsters", monsterConfig_->iconName))
        renderer->sprite = std::move(sprite);
}

void Monster::FlashHurt() {
    SpriteRenderer* renderer = renderer_.Get();
    if (!renderer) return;
    renderer->color = Color::red();
    // The handle reads empty once the object is gone, so a late restore touches nothing.
    Handle<SpriteRenderer> held = renderer_;
    // The callback captures the handle and not this, so the unit may be deleted before it fires.
    // Each hit starts its own timer, so after two quick hits the first timer already ends the red.
    Timer::Register(kHurtFlashTime, CallBack([held] {
                        if (SpriteRenderer* r = held.Get()) r->color = Color::white();
                    }));
}

void Monster::FindArrowTrans() {
    Transform* t = MonsterTrans();
    Transform* anchor = t ? t->Find(kArrowAnchor) : nullptr;
    if (!anchor && t) anchor = t->Find(kArrowAnchorLong);
    arrowTrans_ = anchor;
}

// Merges two units: this one takes the next level's record and a new object at the same place, and
// the other loses its object. The other Monster itself is not deleted here, so its owner still has
// to drop it.
void Monster::UpGrade(Monster* monster) {
    if (!monsterConfig_) return;
    // A next level without a record leaves both units as they are.
    auto next = ConfigData::Instance()->GetMonsterConfigByID(monsterConfig_->nextLevelId);
    // Checked before anything is changed or destroyed, so a failed upgrade has nothing to undo.
    if (!next) {
        Debug::LogError("the monster config is null" + std::to_string(monsterConfig_->nextLevelId));
        return;
    }
    MonsterID = monsterConfig_->nextLevelId;
    monsterConfig_ = std::move(next);
    auto pool = PoolTypeFromName(monsterConfig_->poolType);
    if (!pool) Debug::LogError("the poolType is not exist" + monsterConfig_->poolType);
    PoolType = pool.value_or(::PoolType::None);
    // Must be read before Destroy, which empties the transform and would make Pos() return zero.
    Vector3 pos = Pos();
    if (monster) monster->Destroy();
    // PoolType already names the new pool here, so recycling the old object by it would file it
    // under the wrong type. It is destroyed instead.
    Destroy();
    if (PoolType != ::PoolType::None && TakeObject()) {
        // Upgraded units queue like any other: their object joins the units' layer.
        GameTools::SetChildLayer(monsterObj_.Get(), kLayer);
        float s = monsterConfig_->scale;
        monsterTrans_->SetLocalScale({s, s, s});
    }
    SetPos(pos);
    BloodVaue = monsterConfig_->bloodValue;
    attackValue = monsterConfig_->reduceValue;
    DropGoldValue = monsterConfig_->dropGold;
    AttackType = monsterConfig_->attackType;
    NextLevelID = monsterConfig_->nextLevelId;
    UpdatedAnimationState(MonsterState::Idle);
    totalBloodValue = BloodVaue;
    if (monsterObj_) CreateBlood();
}

// -- properties ----------------------------------------------------------------------------------

Vector3 Monster::Pos() const {
    Transform* t = MonsterTrans();
    return t ? t->position() : Vector3::zero();
}

void Monster::SetPos(Vector3 pos) {
    if (Transform* t = MonsterTrans()) t->SetPosition(pos);
    UpdateBlood();
}

std::string Monster::MonsterName() const {
    GameObject* go = monsterObj();
    return go ? go->name() : std::string();
}

Quaternion Monster::RotationValue() const {
    Transform* t = MonsterTrans();
    return t ? t->localRotation() : Quaternion::identity();
}

void Monster::SetRotationValue(Quaternion q) {
    if (Transform* t = MonsterTrans()) t->SetLocalRotation(q);
}

int Monster::InstanceID() const {
    GameObject* go = monsterObj();
    return go ? go->GetInstanceID() : 0;
}

bool Monster::IsLiving() const {
    if (!MonsterTrans()) return false; // no object, or it was destroyed
    // A unit parked at the hide position counts as not living even with health left, so attackers
    // let go of it. MinValue is compared with the squared distance.
    return BloodVaue >= 1 && (Pos() - ConstValue::HideVec).sqrMagnitude() >= ConstValue::MinValue;
}

// -- movement and checks ----------------------------------------------------------------------------

Vector3 Monster::DirectionToTarget() const {
    if (!TargetMonster) return Vector3::zero();
    return (TargetMonster->Pos() - Pos()).normalized();
}

// Marks the distance as unset and reports through callBack. With clearTarget the pointer is
// emptied before the callback runs, so a target assigned during the callback is kept.
void Monster::DropTarget(bool clearTarget) {
    DisValue = FLT_MAX;
    if (clearTarget) TargetMonster = nullptr;
    if (callBack) callBack(monsterType);
}

void Monster::MoveToTarget(float step) {
    // Units of another attack type, such as the shooters of type 2, stay where they are.
    if (AttackType != 1 || !TargetMonster) return;
    disVec = DirectionToTarget();
    // The direction has length 1, so step is the distance covered.
    SetPos(Pos() + disVec * step);
}

// Blends the facing towards the target by the share t: 0 keeps it and 1 faces the target directly.
void Monster::RotateToTarget(float t) {
    Transform* trans = MonsterTrans();
    if (!trans || !TargetMonster) return;
    disVec = DirectionToTarget();
    t = Mathf::Clamp01(t);
    Vector3 forward = trans->forward();
    Vector3 next = forward + (disVec - forward) * t;
    // A zero vector has no direction to face. It arises when the target is exactly behind and t is
    // 0.5: (0,0,1) and (0,0,-1) blend to zero.
    if (next.sqrMagnitude() > 0) trans->SetForward(next);
}

// True means that no more turning is needed, either because the unit faces its target within the
// tolerance or because one side is gone. The call is more than a query: it may drop the target,
// run callBack or change the animation.
bool Monster::IsRotateTarget() {
    if (!TargetMonster) {
        DropTarget(false);
        return true;
    }
    if (!TargetMonster->IsLiving()) {
        DropTarget(true);
        return true;
    }
    if (!IsLiving()) {
        UpdatedAnimationState(MonsterState::Die);
        return true;
    }
    // Not null here, since IsLiving() has just required a transform.
    Transform* trans = MonsterTrans();
    Vector3 forward = trans->forward();
    Vector3 to = TargetMonster->Pos() - Pos();
    float lengths = forward.magnitude() * to.magnitude();
    float angle = 0;
    // Two units on the same spot give a length of zero; the division is skipped and the angle of 0
    // counts as facing.
    if (lengths >= 1e-15f) {
        // Rounding can push the cosine slightly past 1, for which acos returns NaN.
        float cosine = Mathf::Clamp(Vector3::Dot(forward, to) / lengths, -1.0f, 1.0f);
        angle = std::acos(cosine) * Mathf::Rad2Deg;
    }
    if (angle >= kFacingTolerance) return false;
    // A shooter attacks as soon as it faces its target; other units wait for IsReachTarget to
    // start the attack.
    if (AttackType == 2) UpdatedAnimationState(MonsterState::Attack);
    return true;
}

bool Monster::IsReachTarget() {
    // Shooters need not come closer. They return before the checks below, with ReachState left as
    // it was.
    if (AttackType == 2) return true;
    if (!TargetMonster) {
        DropTarget(false);
        ReachState = true;
        return true;
    }
    bool selfDead = !IsLiving();
    if (!TargetMonster->IsLiving() || selfDead) {
        // The Die state is set here just when the target outlives this unit; if both are dead, the
        // target is simply dropped.
        if (selfDead && TargetMonster->IsLiving()) UpdatedAnimationState(MonsterState::Die);
        DropTarget(true);
        ReachState = true;
        return true;
    }
    // Queueing: stop behind a unit in front that already stands at its own target.
    static thread_local std::vector<RaycastHit> hits;
    Transform* trans = MonsterTrans();
    // Sweeps a sphere of radius 1 over the 2 units ahead, limited by the mask to the units' layer.
    // The hit buffer is kept between calls to reuse its memory.
    Physics::SphereCastNonAlloc(Pos(), 1, trans->forward(), 2, 1 << kLayer, hits);
    for (const auto& hit : hits) {
        Monster* other = FindUnit(hit.transform->gameObject()->GetInstanceID());
        // The cast may find this unit's own object, which must not block it. Queueing sets
        // ReachState too, so a third unit stops behind the second, and so on down the line.
        if (other && other != this && other->ReachState) {
            UpdatedAnimationState(MonsterState::Attack);
            ReachState = true;
            return true;
        }
    }
    float d = *this - *TargetMonster;
    ReachState = d < kReachValue;
    if (ReachState) {
        UpdatedAnimationState(MonsterState::Attack);
        return true;
    }
    // Set on each call while walking; UpdatedAnimationState ignores the repeats.
    UpdatedAnimationState(MonsterState::Run);
    return false;
}

// -- attacks ----------------------------------------------------------------------------------------

void Monster::Arrow() {
    // A shot needs health on both sides. A target already at zero is put in the Die state and
    // released without a shot, while a shooter at zero falls through to its own death below.
    if (TargetMonster && BloodVaue > 0) {
        if (TargetMonster->BloodVaue <= 0) {
            TargetMonster->UpdatedAnimationState(MonsterState::Die);
            DisValue = FLT_MAX;
            if (callBack) callBack(monsterType);
            TargetMonster = nullptr;
            return;
        }
        // A model without a launch point shoots from the unit's own position.
        Transform* launch = arrowTrans() ? arrowTrans() : MonsterTrans();
        // The leading :: picks the class, as the method here has the same name. The arrow calls
        // back into this unit, and since the unit owns the arrow, the callback cannot outlive it.
        arrowList_.push_back(std::make_unique<::Arrow>(launch, TargetMonster->MonsterTrans(),
                                                       CallBack::Bind(this, &Monster::OnArrowHit)));
        return;
    }
    if (TargetMonster) {
        UpdateBlood();
        ResetArrowList();
        UpdatedAnimationState(MonsterState::Die);
    }
    DropTarget(false);
}

// Steps the arrows in flight and removes the landed ones. An arrow that lands during this walk is
// collected by the next call, since its ReachState was read before its step.
void Monster::ArrowToTarget() {
    if (arrowList_.empty()) return;
    walkingArrows_ = true;
    // A landing can run ResetArrowList through the callbacks. Comparing the counter reveals that
    // even if new arrows have since been added, which a test for an empty list would miss.
    unsigned resets = arrowListResets_;
    std::vector<size_t> arrived;
    for (size_t i = 0; i < arrowList_.size(); ++i) {
        ::Arrow* a = arrowList_[i].get();
        if (a->ReachState()) {
            arrived.push_back(i);
            continue;
        }
        a->OnUpdaten();
        // A landing that ended the battle emptied the list: this walk is over.
        if (resets != arrowListResets_) break;
    }
    walkingArrows_ = false;
    // The landings have returned by now, so the arrows set aside by ResetArrowList can be freed.
    retiredArrows_.clear();
    // After a reset the collected indices no longer match the list.
    if (resets != arrowListResets_) return;
    // Removed from the back so that the remaining indices stay valid: with 1 and 3 arrived,
    // erasing 1 first would move the other arrow to 2.
    for (size_t k = arrived.size(); k-- > 0;) {
        size_t i = arrived[k];
        arrowList_[i]->Dispose();
        arrowList_.erase(arrowList_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void Monster::PlayHitFeedback(Monster* target) {
    target->FlashHurt();
    if (Application::platform() == RuntimePlatform::Android) VibrateTools::Instance()->StartVibrate(20);
    // The sound depends on the type of the unit that is hit, not on the attacker's.
    if (target->AttackType == 2) AudioCtrl::Instance()->PlayAudio("hurt");
}

// Called on the target after its health was lowered. It returns the gold earned up to now less the
// gold earned before the hit, so rounding does not change the sum. With 10 gold and 30 health,
// three hits of 10 pay 3, 4 and 3.
int Monster::GoldForHit(int healthBefore) const {
    // Without a starting health there are no shares, so the full amount is paid by the hit that
    // takes the health to zero.
    if (totalBloodValue <= 0) return healthBefore > 0 && BloodVaue <= 0 ? DropGoldValue : 0;
    auto earned = [this](int health) {
        const int taken = totalBloodValue - std::clamp(health, 0, totalBloodValue);
        return static_cast<int>(std::llround(static_cast<double>(DropGoldValue) * taken / totalBloodValue));
    };
    return earned(BloodVaue) - earned(healthBefore);
}

void Monster::OnArrowHit() {
    Monster* target = TargetMonster;
    // Two arrows may land in the frame of a kill; the later one finds no target.
    if (!target) return;
    const int before = target->BloodVaue;
    // Stopping at zero lets the kill be tested by equality below: an attack of 7 on 5 health
    // leaves 0, not -2.
    target->BloodVaue = std::max(0, target->BloodVaue - attackValue);
    target->UpdateBlood();
    if (monsterType == MonsterType::Enemy)
        MessageCtrl::BroadMessage("OnHandleDropGoldValue", target->GoldForHit(before), target->Pos());
    PlayHitFeedback(target);
    // Reports the full attack value, even when the target had less health left.
    MessageCtrl::BroadMessage("OnHandleDropBloodValue", attackValue, target->Pos());
    MessageCtrl::BroadMessage("RefreshBoold", 0);
    if (target->BloodVaue != 0) return;
    target->UpdateBlood();
    // A dead shooter's arrows still in flight go back to the pool and land no more hits.
    target->ResetArrowList();
    target->UpdatedAnimationState(MonsterState::Die);
    DisValue = FLT_MAX;
    if (callBack) callBack(monsterType);
    TargetMonster = nullptr;
}

void Monster::ReduceBlood() {
    if (!TargetMonster) {
        DropTarget(false);
        return;
    }
    // A unit that has died since its attack began deals no damage; it cleans up after itself and
    // enters the Die state.
    if (BloodVaue <= 0) {
        UpdateBlood();
        ResetArrowList();
        UpdatedAnimationState(MonsterState::Die);
        DropTarget(false);
        return;
    }
    Monster* target = TargetMonster;
    // If another attacker has already brought the target to zero, gold and hit feedback are
    // skipped, and this unit just releases it below.
    if (target->BloodVaue > 0) {
        const int before = target->BloodVaue;
        target->BloodVaue = std::max(0, target->BloodVaue - attackValue);
        target->UpdateBlood();
        if (monsterType == MonsterType::Enemy) {
            // The gold scene doubles the rounded amount of the hit, so 3 becomes 6.
            int gold = target->GoldForHit(before) *
                       (UserdataCtrl::Instance()->SceneId() == ConstValue::GoldSceneId ? 2 : 1);
            MessageCtrl::BroadMessage("OnHandleDropGoldValue", gold, target->Pos());
        }
        PlayHitFeedback(target);
        MessageCtrl::BroadMessage("OnHandleDropBloodValue", attackValue, target->Pos());
        if (target->BloodVaue != 0) return;
        target->UpdateBlood();
        target->ResetArrowList();
    }
    target->SetColliderState(false);
    target->UpdatedAnimationState(MonsterState::Die);
    DisValue = FLT_MAX;
    if (callBack) callBack(monsterType);
    TargetMonster = nullptr;
}

void Monster::ResetArrowList() {
    if (arrowList_.empty()) return;
    // Tells a walk running in ArrowToTarget that its list is no longer the one it started on.
    arrowListResets_++;
    for (auto& a : arrowList_)
        a->Dispose();
    // An arrow may be the one whose landing is running right now: keep it alive until
    // the walk in ArrowToTarget has unwound.
    if (walkingArrows_)
        for (auto& a : arrowList_)
            retiredArrows_.push_back(std::move(a));
    arrowList_.clear();
}

// -- presentation ---------------------------------------------------------------------------------------

void Monster::UpdatedAnimationState(MonsterState state) {
    // The checks ask for the same state again and again, so repeats stop here and do not reach the
    // animator.
    if (state == CurState) return;
    CurState = state;
    int value = AnimatorStateValue(state);
    // A negative value means that the state has no number for the animator; CurState has still
    // changed.
    if (value < 0) return;
    if (Animator* a = monsterAni()) a->SetInteger("State", value);
}

void Monster::SetColliderState(bool on) {
    if (BoxCollider* c = monsterCollider()) c->SetEnabled(on);
}

void Monster::UpdateBlood() {
    if (!monsterBlood_) return;
    // The casts matter: as integers, 3 of 4 health would divide to 0 and show an empty bar.
    float fraction =
        totalBloodValue > 0 ? static_cast<float>(BloodVaue) / static_cast<float>(totalBloodValue) : 0;
    monsterBlood_->UpdateBloodPos(Pos(), fraction);
    // At zero the bar is removed for good, and later calls return at the top until CreateBlood
    // makes a new one.
    if (BloodVaue <= 0) {
        monsterBlood_->Dispose();
        monsterBlood_.reset();
    }
}

void Monster::RefreshProperty() {
    if (!monsterConfig_) return;
    int scene = UserdataCtrl::Instance()->SceneId();
    // Computed from the record and not from the current value, so repeated calls do not add up: 50
    // becomes 100 in the health scene and stays 100. It also restores lost health.
    BloodVaue = monsterConfig_->bloodValue * (scene == ConstValue::HealthSceneId ? 2 : 1);
    attackValue = monsterConfig_->reduceValue * (scene == ConstValue::DamageSceneId ? 2 : 1);
}

// -- removal ----------------------------------------------------------------------------------------------

void Monster::Destroy() {
    // Removes the object for good instead of recycling it. The record and stats stay, so UpGrade
    // can give this same unit another object afterwards.
    ResetArrowList();
    if (GameObject* go = monsterObj()) Object::Destroy(go);
    monsterObj_.Reset();
    monsterTrans_.Reset();
    monsterAni_.Reset();
    monsterCollider_.Reset();
    arrowTrans_.Reset();
    renderer_.Reset();
    if (monsterBlood_) {
        monsterBlood_->Dispose();
        monsterBlood_.reset();
    }
}

void Monster::Dispose() {
    ResetArrowList();
    if (GameObject* go = monsterObj()) GamePoolCtrl::Instance()->RecycleByPoolType(PoolType, go);
    // From here on the unit reads as not living, and SetPos can no longer move an object that the
    // pool may hand to another unit.
    monsterTrans_.Reset();
    // A parked unit has left the field: its bar and badge go with it.
    if (monsterBlood_) {
        monsterBlood_->Dispose();
        monsterBlood_.reset();
    }
}
