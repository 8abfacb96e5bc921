#pragma once
// One unit on the battlefield, of either side: its pooled scene object, its table
// record, health, damage and gold values, its target and animation state, its arrows in
// flight and its health bar. The battle controller creates and drives units; the
// attack-state hooks decide when a blow lands or an arrow leaves.
//
// Ownership: the battle controller's lists own units (shared); TargetMonster refers
// weakly to a unit of the other side's list, which the controller clears together
// with this one. A
// unit finds the others through the finder the controller installs, never through the
// controller itself.

#include <cfloat>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battle/BloodImage.h"
#include "battle/MonsterState.h"
#include "config/MonsterConfig.h"
#include "core/CallBack.h"
#include "engine/Animator.h"
#include "engine/GameObject.h"
#include "engine/Physics.h"
#include "engine/SpriteRenderer.h"
#include "pool/PoolType.h"

class Arrow;
class Monster;

/// A unit kept across frames by another unit (its target): reads null once the unit
/// is freed, and stands for the unit wherever a pointer is expected.
class MonsterRef {
public:
    MonsterRef() = default;
    MonsterRef(std::nullptr_t) {}
    MonsterRef(Monster* monster);
    Monster* Get() const { return life_.expired() ? nullptr : monster_; }
    operator Monster*() const { return Get(); }
    Monster* operator->() const { return Get(); }

private:
    Monster* monster_ = nullptr;
    std::weak_ptr<const bool> life_;
};

class Monster {
public:
    using RefreshCallBack = Delegate<MonsterType>;
    /// The unit whose object has the identity number, or null.
    using UnitFinder = std::function<Monster*(int instanceId)>;

    /// Squared distance that counts as "at the target" for melee units.
    static constexpr float kReachValue = 18;
    /// Units live on this layer, which the queueing sphere cast looks at.
    static constexpr int kLayer = 8;
    /// Seconds a unit's picture stays red after a hit.
    static constexpr float kHurtFlashTime = 0.12f;

    // -- lifecycle ---------------------------------------------------------------------------
    /// Builds the unit from its table record with an object from the record's pool. An
    /// id without a record, a pool type name that is no member, or an empty pool leaves
    /// a unit without an object, which counts as dead; each case writes one error line.
    Monster(engine::Vector3 position, int id, MonsterType type, RefreshCallBack callBack = {});
    ~Monster();
    Monster(const Monster&) = delete;
    Monster& operator=(const Monster&) = delete;

    /// Installs the current world's finder (the battle controller's registry); an
    /// empty one finds nothing.
    static void SetUnitFinder(UnitFinder finder);

    /// Merges the dragged unit into this one: this unit becomes its next level in place
    /// with a new object; the dragged unit and this unit's old object are destroyed.
    void UpGrade(Monster* monster);

    // -- comparison ----------------------------------------------------------------------------
    /// The merge test: the same unit id.
    bool Equals(const Monster* other) const { return other && other->MonsterID == MonsterID; }
    size_t GetHashCode() const { return reinterpret_cast<size_t>(this); }
    /// Health at least 1 and not parked at the hide position.
    bool IsLiving() const;

    // -- movement and checks (the controller, once per frame) --------------------------------
    void MoveToTarget(float step);
    void RotateToTarget(float t);
    /// True when the unit needs no turning this frame (see the checks in order).
    bool IsRotateTarget();
    /// True when the unit does not walk this frame: ranged, without a live target, or
    /// at its target or queued behind a unit that is.
    bool IsReachTarget();

    // -- attacks ----------------------------------------------------------------------------------
    /// The ranged launch at the start of an attack cycle.
    void Arrow();
    /// Steps the arrows in flight and recycles those that arrived in an earlier step.
    void ArrowToTarget();
    /// The melee hit at the end of an attack cycle.
    void ReduceBlood();
    void ResetArrowList();

    // -- presentation --------------------------------------------------------------------------
    void UpdatedAnimationState(MonsterState state);
    void SetColliderState(bool on);
    void UpdateBlood();
    /// The hurt flash: the picture turns red for kHurtFlashTime.
    void FlashHurt();
    /// The scene bonus of the player's chosen scene: health x2 in scene 4, damage x2 in 5.
    void RefreshProperty();

    // -- removal ----------------------------------------------------------------------------------
    /// Destroys the object (it does not return to the pool) and the health bar.
    void Destroy();
    /// Returns the object to its pool; the health bar goes.
    void Dispose();

    // -- properties --------------------------------------------------------------------------------
    engine::GameObject* monsterObj() const { return monsterObj_.Get(); }
    engine::Transform* MonsterTrans() const { return monsterTrans_.Get(); }
    engine::Vector3 Pos() const;
    /// Moves the unit and its health bar.
    void SetPos(engine::Vector3 pos);
    std::string MonsterName() const;
    engine::Quaternion RotationValue() const;
    void SetRotationValue(engine::Quaternion q);
    /// The engine identity of the unit's object; 0 without one.
    int InstanceID() const;
    engine::Animator* monsterAni() const { return monsterAni_.Get(); }
    engine::BoxCollider* monsterCollider() const { return monsterCollider_.Get(); }
    engine::Transform* arrowTrans() const { return arrowTrans_.Get(); }
    BloodImage* monsterBlood() const { return monsterBlood_.get(); }
    const std::vector<std::unique_ptr<::Arrow>>& arrowList() const { return arrowList_; }
    const std::shared_ptr<const MonsterConfig>& monsterConfig() const { return monsterConfig_; }
    /// The gold a hit on this unit earns, the hit having taken its health from
    /// healthBefore to BloodVaue: its gold for the share of its health taken, rounded so
    /// that the hits that bring it down pay exactly DropGoldValue whatever their number.
    /// A stronger attacker lands fewer hits and so earns no less; a hit on a unit
    /// already down earns nothing.
    int GoldForHit(int healthBefore) const;

    MonsterType monsterType = MonsterType::Enemy;
    int MonsterID = -1;
    int attackValue = 0;
    /// The gold this unit is worth to the side that brings it down; each hit pays its
    /// share (GoldForHit).
    int DropGoldValue = 0;
    int BloodVaue = 0;
    int totalBloodValue = 0;
    ::PoolType PoolType = ::PoolType::None;
    MonsterRef TargetMonster;
    /// Squared distance to the target when it was chosen; the largest float after the
    /// unit gave its target up.
    float DisValue = FLT_MAX;
    MonsterState CurState = MonsterState::None;
    RefreshCallBack callBack;
    engine::Vector3 disVec;
    int AttackType = -1;
    bool ReachState = false;
    int NextLevelID = -1;

private:
    /// Takes the object for the current PoolType and reads its parts; false without one.
    bool TakeObject();
    void FindArrowTrans();
    /// A new health bar for the unit's side, with the unit's level badge.
    void CreateBlood();
    /// Shows the record's picture (atlas "Monsters", iconName) on the object's renderer.
    void ShowIcon();
    engine::Vector3 DirectionToTarget() const;
    /// Gives the target up (forgetting it first when clearTarget) and asks the controller
    /// for a new one.
    void DropTarget(bool clearTarget);
    /// The arrow-landing hit.
    void OnArrowHit();
    void PlayHitFeedback(Monster* target);

    engine::Handle<engine::GameObject> monsterObj_;
    engine::Handle<engine::Transform> monsterTrans_;
    engine::Handle<engine::Animator> monsterAni_;
    engine::Handle<engine::BoxCollider> monsterCollider_;
    engine::Handle<engine::Transform> arrowTrans_;
    engine::Handle<engine::SpriteRenderer> renderer_;
    std::shared_ptr<const MonsterConfig> monsterConfig_;
    std::unique_ptr<BloodImage> monsterBlood_;
    std::vector<std::unique_ptr<::Arrow>> arrowList_;
    /// Arrows reset while ArrowToTarget walks the list; freed after the walk.
    std::vector<std::unique_ptr<::Arrow>> retiredArrows_;
    bool walkingArrows_ = false;
    unsigned arrowListResets_ = 0;
    /// Ends with the unit, so the units targeting it read it as gone.
    std::shared_ptr<const bool> life_ = std::make_shared<const bool>(true);
    friend class MonsterRef;
};

inline MonsterRef::MonsterRef(Monster* monster) : monster_(monster) {
    if (monster) life_ = monster->life_;
}

/// The squared distance between two units' positions.
inline float operator-(const Monster& a, const Monster& b) {
    return (a.Pos() - b.Pos()).sqrMagnitude();
}
