/*
 * Connects small id handles to the tween records that a TweenManager owns, and turns a target,
 * axis mask and end value into new records. A handle looks its record up afresh on each call, so a
 * stale one ends in a no-op or a zero answer. Simple settings are written straight into the
 * record, while killing, completing and timeline building go through the manager. New tweens come
 * from the current world's manager, but an existing handle returns to the manager named in its id.
 */
#include "tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/RectTransform.h"
#include "engine/Transform.h"

namespace tween {

using Property = TweenManager::Property;

// -- handles -----------------------------------------------------------------------------

TweenManager::Record* Tween::Find() const {
    // The manager is looked up by id as well, so a handle that outlives its world finds null
    // instead of following an old pointer. The record pointer is for immediate use and should not
    // be kept across calls.
    TweenManager* m = TweenManager::Find(id_.manager);
    return m ? m->Get(id_) : nullptr;
}

bool Tween::IsActive() const {
    return Find() != nullptr;
}

bool Tween::IsPlaying() const {
    const auto* r = Find();
    return r && !r->paused && !r->complete;
}

bool Tween::IsComplete() const {
    const auto* r = Find();
    return r && r->complete;
}

float Tween::Duration(bool includeLoops) const {
    const auto* r = Find();
    if (!r) return 0;
    if (!includeLoops) return static_cast<float>(r->duration);
    // A 0.5 second tween with 3 loops gives 1.5; any negative loop count gives -1.
    return r->loops < 0 ? -1.0f : static_cast<float>(r->duration * std::max(1, r->loops));
}

float Tween::Elapsed() const {
    const auto* r = Find();
    // A negative lastTime is reported as 0.
    return r ? static_cast<float>(std::max(0.0, r->lastTime)) : 0.0f;
}

void Tween::Kill(bool complete) {
    if (TweenManager* m = TweenManager::Find(id_.manager)) m->Kill(id_, complete);
}

void Tween::Complete() {
    if (TweenManager* m = TweenManager::Find(id_.manager)) m->Complete(id_);
}

void Tween::Pause() {
    // A nested tween is stepped by its sequence, so only the sequence can be paused.
    if (auto* r = Find(); r && !r->nested) r->paused = true;
}

void Tween::Play() {
    if (auto* r = Find()) r->paused = false;
}

void Tween::SetEaseImpl(Ease ease, float overshoot, float period) {
    auto* r = Find();
    if (!r) return;
    // Unset is resolved here, so this setter stores a concrete curve in the record. The fallback
    // depends on the kind of record, which the handle itself does not know.
    if (ease == Ease::Unset) ease = r->isSequence ? Ease::Linear : kDefaultEase;
    r->ease = ease;
    r->overshoot = overshoot;
    r->period = period;
}

// A negative delay is stored as 0.
void Tween::SetDelayImpl(float delay) {
    // A nested tween's place on its sequence's timeline is fixed when it is added.
    if (auto* r = Find(); r && !r->nested) r->delay = std::max(0.0f, delay);
}

void Tween::SetLoopsImpl(int loops, LoopType type) {
    auto* r = Find();
    if (!r || r->nested) return;
    // Every negative count becomes -1, the single mark for endless, and 0 becomes 1: -5 gives -1,
    // 0 gives 1, 3 stays 3.
    r->loops = loops < 0 ? -1 : std::max(1, loops);
    r->loopType = type;
}

void Tween::SetUpdateImpl(bool unscaled) {
    if (auto* r = Find()) r->unscaled = unscaled;
}

void Tween::SetAutoKillImpl(bool autoKill) {
    if (auto* r = Find()) r->autoKill = autoKill;
}

void Tween::SetTargetImpl(const engine::Object* target) {
    auto* r = Find();
    // A transform tween stays bound to its transform: it writes through a raw pointer.
    if (!r || r->property != Property::Custom) return;
    // The flag is kept beside the handle so that a target that has since died can be told from a
    // tween that never had one. Passing null clears the binding.
    r->bound = target != nullptr;
    r->target = engine::Handle<engine::Object>(const_cast<engine::Object*>(target));
}

void Tween::OnUpdateImpl(std::function<void()> callback) {
    // Replacing a callback while it runs would destroy the running function.
    if (auto* r = Find(); r && !r->inCallback) r->onUpdate = std::move(callback);
}

void Tween::OnCompleteImpl(std::function<void()> callback) {
    // The same flag guards both callbacks, so while it is set neither of them can be replaced.
    if (auto* r = Find(); r && !r->inCallback) r->onComplete = std::move(callback);
}

// -- sequences -----------------------------------------------------------------------------

namespace {
TweenManager* ManagerOf(TweenId id) {
    return TweenManager::Find(id.manager);
}
} // namespace

Sequence& Sequence::Append(const Tween& tween) {
    // The sequence's own manager does the work and receives the other tween only as an id. Append
    // and Join take their place from the timeline, so they pass 0 as the position.
    if (auto* m = ManagerOf(id_)) m->AddToSequence(id_, tween.id(), TweenManager::Placement::Append, 0);
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (auto* m = ManagerOf(id_)) m->AddToSequence(id_, tween.id(), TweenManager::Placement::Join, 0);
    return *this;
}

Sequence& Sequence::Insert(float atPosition, const Tween& tween) {
    if (auto* m = ManagerOf(id_))
        m->AddToSequence(id_, tween.id(), TweenManager::Placement::Insert, atPosition);
    return *this;
}

Sequence& Sequence::AppendInterval(float interval) {
    // The last argument picks the side: false extends the end, true shifts everything from the
    // start.
    if (auto* m = ManagerOf(id_)) m->AddInterval(id_, interval, false);
    return *this;
}

Sequence& Sequence::PrependInterval(float interval) {
    if (auto* m = ManagerOf(id_)) m->AddInterval(id_, interval, true);
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    // With true the callback goes to the current end of the timeline; InsertCallback passes false
    // and a time of its own.
    if (auto* m = ManagerOf(id_)) m->AddCallback(id_, std::move(callback), true, 0);
    return *this;
}

Sequence& Sequence::InsertCallback(float atPosition, std::function<void()> callback) {
    if (auto* m = ManagerOf(id_)) m->AddCallback(id_, std::move(callback), false, atPosition);
    return *this;
}

// -- factories -------------------------------------------------------------------------------

namespace {

// One bit per axis, so masks combine by addition: 1 + 2 + 4 = 7 covers all three.
constexpr uint8_t kX = 1, kY = 2, kZ = 4, kAll = 7;

Tweener Make(Property property, engine::Transform* target, uint8_t mask, engine::Vector3 end,
             float duration) {
    // Returning before Current() means a missing target leaves no record behind, and the chained
    // settings on the empty handle do nothing.
    if (engine::IsMissing(target)) return {};
    const float values[3] = {end.x, end.y, end.z};
    return Tweener(TweenManager::Current().CreateTweener(property, target, mask, values, duration));
}

} // namespace

Tweener DOScale(engine::Transform* t, float v, float d) {
    return Make(Property::Scale, t, kAll, {v, v, v}, d);
}
Tweener DOScale(engine::Transform* t, engine::Vector3 v, float d) {
    return Make(Property::Scale, t, kAll, v, d);
}
Tweener DOScaleX(engine::Transform* t, float v, float d) {
    // The zeros only fill the slots of axes outside the mask and are not end values. DOScaleX(t,
    // 2, d) passes mask 1 with {2, 0, 0}, and Y and Z stay free.
    return Make(Property::Scale, t, kX, {v, 0, 0}, d);
}
Tweener DOScaleY(engine::Transform* t, float v, float d) {
    return Make(Property::Scale, t, kY, {0, v, 0}, d);
}
Tweener DOScaleZ(engine::Transform* t, float v, float d) {
    return Make(Property::Scale, t, kZ, {0, 0, v}, d);
}

Tweener DOMove(engine::Transform* t, engine::Vector3 v, float d) {
    return Make(Property::Position, t, kAll, v, d);
}
Tweener DOMoveX(engine::Transform* t, float v, float d) {
    return Make(Property::Position, t, kX, {v, 0, 0}, d);
}
Tweener DOMoveY(engine::Transform* t, float v, float d) {
    return Make(Property::Position, t, kY, {0, v, 0}, d);
}
Tweener DOMoveZ(engine::Transform* t, float v, float d) {
    return Make(Property::Position, t, kZ, {0, 0, v}, d);
}

Tweener DOLocalMove(engine::Transform* t, engine::Vector3 v, float d) {
    return Make(Property::LocalPosition, t, kAll, v, d);
}
Tweener DOLocalMoveX(engine::Transform* t, float v, float d) {
    return Make(Property::LocalPosition, t, kX, {v, 0, 0}, d);
}
Tweener DOLocalMoveY(engine::Transform* t, float v, float d) {
    return Make(Property::LocalPosition, t, kY, {0, v, 0}, d);
}
Tweener DOLocalMoveZ(engine::Transform* t, float v, float d) {
    return Make(Property::LocalPosition, t, kZ, {0, 0, v}, d);
}

Tweener DOAnchorPos(engine::RectTransform* t, engine::Vector2 v, float d) {
    // The 2D end value is widened with z = 0 to fit the three-value record.
    return Make(Property::AnchorPos, t, kAll, {v.x, v.y, 0}, d);
}
Tweener DOAnchorPosX(engine::RectTransform* t, float v, float d) {
    return Make(Property::AnchorPos, t, kX, {v, 0, 0}, d);
}
Tweener DOAnchorPosY(engine::RectTransform* t, float v, float d) {
    return Make(Property::AnchorPos, t, kY, {0, v, 0}, d);
}

// The bound object ties the tween to a lifetime: DOFade and DOFillAmount capture their target as a
// raw pointer, so they pass it here to have the tween killed once the object dies. With null, the
// captured state must outlive the tween.
Tweener detail::MakeFloat(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                          float duration, const engine::Object* bound) {
    return Tweener(TweenManager::Current().CreateCustom(std::move(getter), std::move(setter), endValue,
                                                        duration, bound));
}

namespace {
TweenManager* ExistingManager() {
    // Checks for a world before asking for it and accepts that it may have no manager, so killing
    // or counting without either one does nothing and gives 0.
    return engine::World::HasCurrent() ? engine::World::Current().FindService<TweenManager>() : nullptr;
}
} // namespace

int DOKill(const engine::Object* target, bool complete) {
    TweenManager* m = ExistingManager();
    return m ? m->KillTarget(target, complete) : 0;
}

Tweener DOTween::To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                    float duration) {
    if (!setter) return {};
    return detail::MakeFloat(std::move(getter), std::move(setter), endValue, duration, nullptr);
}

Tweener DOTween::To(std::function<int()> getter, std::function<void(int)> setter, int endValue,
                    float duration) {
    if (!setter) return {};
    std::function<float()> floatGetter;
    // An empty getter must stay empty. Wrapped in a lambda it would look callable and throw
    // std::bad_function_call when invoked.
    if (getter) floatGetter = [getter = std::move(getter)] { return static_cast<float>(getter()); };
    // std::lround rounds halves away from zero, so 2.5 is written as 3 and -2.5 as -3. The values
    // travel as float, which holds every integer exactly only up to 16777216 in magnitude.
    return detail::MakeFloat(
        std::move(floatGetter),
        [setter = std::move(setter)](float v) { setter(static_cast<int>(std::lround(v))); },
        static_cast<float>(endValue), duration, nullptr);
}

tween::Sequence DOTween::Sequence() {
    // The type needs its namespace here, since inside DOTween the plain name Sequence means this
    // function.
    return tween::Sequence(TweenManager::Current().CreateSequence());
}

void DOTween::KillAll(bool complete) {
    if (TweenManager* m = ExistingManager()) m->KillAll(complete);
}

int DOTween::TotalPlayingTweens() {
    TweenManager* m = ExistingManager();
    return m ? m->PlayingCount() : 0;
}

Tweener DOVirtual::Float(float from, float to, float duration, std::function<void(float)> onValue) {
    // The start value is captured by copy, so the getter still returns it when the first step
    // reads it after any delay.
    return detail::MakeFloat([from] { return from; }, std::move(onValue), to, duration, nullptr);
}

Tweener DOVirtual::DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale) {
    // A tween of zero length with nothing to read or write: it reaches its end on the first step
    // after the delay, and OnComplete then runs the callback. It calls MakeFloat directly because
    // DOTween::To rejects an empty setter. Killing the returned handle before then cancels the
    // call.
    return detail::MakeFloat(nullptr, nullptr, 0, 0, nullptr)
        .SetDelay(delay)
        .SetUpdate(ignoreTimeScale)
        .OnComplete(std::move(callback));
}

} // namespace tween
