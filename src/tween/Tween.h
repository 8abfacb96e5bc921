#pragma once
// The tweening library: scale, move, anchored-move, fill and fade tweens of engine
// objects, plain float and int tweens, sequences, easing, delays, loops and callbacks.
//
//   tween::DOScale(rect, 1.0f, 0.3f).SetEase(tween::Ease::OutBounce).OnComplete(done);
//   tween::Sequence s = tween::DOTween::Sequence();
//   s.AppendInterval(0.1f).Append(tween::DOAnchorPosY(tip, 500, 2)).Insert(0.5f, tween::DOFade(group, 0, 1));
//
// Frame rule. Every world has one TweenManager; it steps all tweens once per frame in
// the world's tween phase (after Update and coroutines, before animation hooks and
// LateUpdate), by Time::deltaTime(), or by Time::unscaledDeltaTime() after
// SetUpdate(true). A tween created before that phase of a frame (in Update, a
// coroutine, an input handler) gets its first step in that same phase with the whole
// frame delta; one created during or after it (in a tween callback, LateUpdate, at the
// end of the frame) is first stepped next frame. Tweens step in creation order.
//
// A tweener reads its start value at its first step after the delay, writes its value,
// then calls OnUpdate; on the step that reaches the end it writes the final value and
// then calls OnComplete, once per completion. Settings (ease, delay, loops, callbacks)
// are made right after creation, before the first step. A finished tween is killed
// (unless SetAutoKill(false)); a tween of an engine object is killed silently, without
// callbacks, at the first step after that object is destroyed. A callback that throws
// is logged and its tween (for a nested tween: its whole sequence) is killed.
//
// Handles are small values: copy them freely. A handle of a tween that has ended, been
// killed, or belongs to an earlier world reads IsActive() == false, and every call on it
// does nothing. A factory given a missing target returns such a dead handle.

#include <functional>
#include <type_traits>

#include "engine/Math.h"
#include "tween/Ease.h"
#include "tween/TweenManager.h"

namespace engine {
class Object;
class Transform;
class RectTransform;
} // namespace engine

namespace tween {

// -- [SECTION] handles -----------------------------------------------------------------

/// Any tween or sequence: queries and control.
class Tween {
public:
    Tween() = default;
    explicit Tween(TweenId id) : id_(id) {}

    /// False once the tween has been killed (also by completing with auto-kill).
    bool IsActive() const;
    /// Active, not paused and not complete.
    bool IsPlaying() const;
    /// Reached its end (only observable with SetAutoKill(false)).
    bool IsComplete() const;
    /// Seconds of one loop, or of all loops (-1 for endless ones); delay excluded.
    float Duration(bool includeLoops = true) const;
    /// Seconds played after the delay, loops included.
    float Elapsed() const;

    /// Stops the tween where it is, without callbacks; with complete, first jumps to the
    /// end and runs OnComplete (endless tweens are only stopped). A nested tween's
    /// sequence skips it from then on; killing a sequence kills its tweens.
    void Kill(bool complete = false);
    /// Jumps to the end and runs OnComplete; then auto-kill applies. Not for endless or
    /// nested tweens.
    void Complete();
    void Pause();
    void Play();

    TweenId id() const { return id_; }

protected:
    TweenManager::Record* Find() const;
    void SetEaseImpl(Ease ease, float overshoot, float period);
    void SetDelayImpl(float delay);
    void SetLoopsImpl(int loops, LoopType type);
    void SetUpdateImpl(bool unscaled);
    void SetAutoKillImpl(bool autoKill);
    void SetTargetImpl(const engine::Object* target);
    void OnUpdateImpl(std::function<void()> callback);
    void OnCompleteImpl(std::function<void()> callback);

    TweenId id_;
};

/// Chainable settings shared by tweeners and sequences.
template <class Self>
class TweenSettings : public Tween {
public:
    using Tween::Tween;

    /// Defaults: OutQuad for tweeners, Linear for sequences (Ease::Unset picks them).
    Self& SetEase(Ease ease) { return SetEase(ease, kDefaultOvershoot, kDefaultPeriod); }
    Self& SetEase(Ease ease, float overshoot) { return SetEase(ease, overshoot, kDefaultPeriod); }
    Self& SetEase(Ease ease, float overshoot, float period) {
        SetEaseImpl(ease, overshoot, period);
        return self();
    }
    /// Seconds waited before the first step (ignored on a nested tween once added).
    Self& SetDelay(float delay) {
        SetDelayImpl(delay);
        return self();
    }
    /// Number of plays, -1 for endless (an endless tween added to a sequence plays once).
    Self& SetLoops(int loops, LoopType type = LoopType::Restart) {
        SetLoopsImpl(loops, type);
        return self();
    }
    /// true: unscaled real frame time, running on while the time scale is 0.
    Self& SetUpdate(bool unscaled) {
        SetUpdateImpl(unscaled);
        return self();
    }
    Self& SetAutoKill(bool autoKill) {
        SetAutoKillImpl(autoKill);
        return self();
    }
    /// Binds the tween to an engine object: it is killed silently once the object dies.
    Self& SetTarget(const engine::Object* target) {
        SetTargetImpl(target);
        return self();
    }
    /// Called after every step's value is written.
    Self& OnUpdate(std::function<void()> callback) {
        OnUpdateImpl(std::move(callback));
        return self();
    }
    /// Called once per completion, after the final value is written.
    Self& OnComplete(std::function<void()> callback) {
        OnCompleteImpl(std::move(callback));
        return self();
    }

private:
    Self& self() { return static_cast<Self&>(*this); }
};

/// A tween of one value.
class Tweener : public TweenSettings<Tweener> {
public:
    using TweenSettings::TweenSettings;
};

/// A timeline of tweens, intervals and callbacks, played as one tween. Build it right
/// after creating it; tweens join it before they start, and it is stepped in their
/// place. Each added tween's delay and loops count towards its place on the timeline.
/// A nested tween reads its start value when the sequence first reaches it; callbacks
/// run when forward play reaches them, once per loop (not on a yoyo loop's way back).
class Sequence : public TweenSettings<Sequence> {
public:
    using TweenSettings::TweenSettings;

    /// Places the tween at the current end of the sequence.
    Sequence& Append(const Tween& tween);
    /// Places the tween where the last appended, joined or inserted item began.
    Sequence& Join(const Tween& tween);
    /// Places the tween at a time (seconds from the sequence start).
    Sequence& Insert(float atPosition, const Tween& tween);
    /// Extends the end of the sequence by a pause.
    Sequence& AppendInterval(float interval);
    /// Shifts everything by a pause at the start.
    Sequence& PrependInterval(float interval);
    /// Runs the callback when playing reaches the current end of the sequence.
    Sequence& AppendCallback(std::function<void()> callback);
    Sequence& InsertCallback(float atPosition, std::function<void()> callback);
};

// -- [SECTION] factories -----------------------------------------------------------------

/// Uniform or per-axis local scale.
Tweener DOScale(engine::Transform* target, float endValue, float duration);
Tweener DOScale(engine::Transform* target, engine::Vector3 endValue, float duration);
Tweener DOScaleX(engine::Transform* target, float endValue, float duration);
Tweener DOScaleY(engine::Transform* target, float endValue, float duration);
Tweener DOScaleZ(engine::Transform* target, float endValue, float duration);
/// World position; the one-axis forms leave the other axes free.
Tweener DOMove(engine::Transform* target, engine::Vector3 endValue, float duration);
Tweener DOMoveX(engine::Transform* target, float endValue, float duration);
Tweener DOMoveY(engine::Transform* target, float endValue, float duration);
Tweener DOMoveZ(engine::Transform* target, float endValue, float duration);
/// Local position.
Tweener DOLocalMove(engine::Transform* target, engine::Vector3 endValue, float duration);
Tweener DOLocalMoveX(engine::Transform* target, float endValue, float duration);
Tweener DOLocalMoveY(engine::Transform* target, float endValue, float duration);
Tweener DOLocalMoveZ(engine::Transform* target, float endValue, float duration);
/// Anchored position of a UI rectangle.
Tweener DOAnchorPos(engine::RectTransform* target, engine::Vector2 endValue, float duration);
Tweener DOAnchorPosX(engine::RectTransform* target, float endValue, float duration);
Tweener DOAnchorPosY(engine::RectTransform* target, float endValue, float duration);

namespace detail {
Tweener MakeFloat(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                  float duration, const engine::Object* bound);
template <class T>
const engine::Object* AsObject(T* target) {
    if constexpr (std::is_base_of_v<engine::Object, T>)
        return target;
    else
        return nullptr;
}
template <class T>
bool Missing(T* target) {
    if (!target) return true;
    if constexpr (std::is_base_of_v<engine::Object, T>) return !target->IsAlive();
    return false;
}
} // namespace detail

/// Fill amount of anything with fillAmount() / SetFillAmount(float) (a filled image).
template <class T>
Tweener DOFillAmount(T* target, float endValue, float duration) {
    if (detail::Missing(target)) return {};
    return detail::MakeFloat([target] { return target->fillAmount(); },
                             [target](float v) { target->SetFillAmount(v); }, endValue, duration,
                             detail::AsObject(target));
}

/// Alpha of anything with alpha() / SetAlpha(float) (a group alpha).
template <class T>
Tweener DOFade(T* target, float endValue, float duration) {
    if (detail::Missing(target)) return {};
    return detail::MakeFloat([target] { return target->alpha(); }, [target](float v) { target->SetAlpha(v); },
                             endValue, duration, detail::AsObject(target));
}

/// Kills every tween bound to the target (see Tween::Kill); returns how many.
int DOKill(const engine::Object* target, bool complete = false);

/// Library-wide operations, named as game code calls them.
struct DOTween {
    /// A float from getter() at the first step to endValue, written through setter.
    static Tweener To(std::function<float()> getter, std::function<void(float)> setter, float endValue,
                      float duration);
    /// An int, interpolated as a float and rounded to the nearest on every write.
    static Tweener To(std::function<int()> getter, std::function<void(int)> setter, int endValue,
                      float duration);
    /// An empty sequence, playing from the next step on.
    static tween::Sequence Sequence();
    static int Kill(const engine::Object* target, bool complete = false) { return DOKill(target, complete); }
    static void KillAll(bool complete = false);
    /// Top-level tweens that are active, not paused and not complete.
    static int TotalPlayingTweens();
};

/// Tweens without a property of their own.
struct DOVirtual {
    /// Calls onValue with the eased value from `from` to `to` on every step.
    static Tweener Float(float from, float to, float duration, std::function<void(float)> onValue);
    /// Calls the callback once after the delay; by default in unscaled real time.
    static Tweener DelayedCall(float delay, std::function<void()> callback, bool ignoreTimeScale = true);
};

} // namespace tween
