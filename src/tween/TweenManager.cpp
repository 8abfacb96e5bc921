/*
 * Plays value animations frame by frame, with each tween kept as a Record in a slot that is
 * reused. Creation fills a slot and lists it in active_; Step then advances its time and goes
 * through Run to Goto, which turns time into a loop and an eased progress. Goto either writes a
 * value or moves a sequence's items, and those come back to Goto for each child. Killing only
 * marks a record and raises its generation, and the end of Step recycles the slot. User callbacks
 * can kill or create tweens midway, so code that resumes after one compares generations first.
 */
#include "tween/TweenManager.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <limits>

#include "engine/Debug.h"
#include "engine/RectTransform.h"
#include "engine/Time.h"
#include "engine/Transform.h"

namespace tween {

namespace {
// Never reset: ids must differ across worlds so that an old world's handles stay dead.
uint32_t g_nextManagerId = 1;
constexpr double kEndless = std::numeric_limits<double>::infinity();
} // namespace

TweenManager::TweenManager(engine::World& world) : id_(g_nextManagerId++), world_(&world) {
    hook_ = world.AddPhaseHook(engine::FramePhase::Tweens, [this] { Step(); });
}

TweenManager::~TweenManager() = default;

TweenManager& TweenManager::Current() {
    return engine::World::Current().GetService<TweenManager>();
}

// Ids start at 1, so the 0 of a default TweenId matches no manager.
TweenManager* TweenManager::Find(uint32_t managerId) {
    if (managerId == 0 || !engine::World::HasCurrent()) return nullptr;
    auto* m = engine::World::Current().FindService<TweenManager>();
    return m && m->id_ == managerId ? m : nullptr;
}

// -- frame step ------------------------------------------------------------------------

void TweenManager::Step() {
    const float dt = engine::Time::deltaTime();
    const float udt = engine::Time::unscaledDeltaTime();
    // Tweens created by callbacks during this loop are appended and wait for next frame.
    const size_t n = active_.size();
    // Walks by position, not by iterator, because a callback that creates a tween may reallocate
    // active_.
    for (size_t i = 0; i < n; ++i) {
        const uint32_t index = active_[i];
        Record& r = At(index);
        if (!r.inUse || r.killed || r.nested) continue;
        // Tested before the pause check, so that a paused tween is also dropped once its target is
        // gone.
        if (r.bound && !r.target) {
            KillRecord(index);
            continue;
        }
        if (r.paused || r.complete) continue;
        r.elapsed += r.unscaled ? udt : dt;
        // Time past the delay is carried over: with a delay of 0.5 and steps of 0.2, the third
        // step reaches 0.6 and runs the tween at about 0.1.
        if (r.elapsed < r.delay) continue;
        Run(index, r.elapsed - r.delay);
        if (!r.killed && r.complete && r.autoKill) KillRecord(index);
    }
    // Filtering comes before recycling, since a reused slot would make its stale entry look live
    // again.
    if (activeDirty_) {
        std::erase_if(active_, [this](uint32_t index) {
            const Record& r = At(index);
            return !r.inUse || r.killed || r.nested;
        });
        activeDirty_ = false;
    }
    // Recycle killed slots; a destructor of a dropped callback may kill or create more.
    for (size_t i = 0; i < toFree_.size(); ++i) {
        const uint32_t index = toFree_[i];
        Record& r = At(index);
        // The old contents are moved out and destroyed at the end of the iteration, when the slot
        // is already reset and listed as free. A destructor that creates a tween therefore meets a
        // consistent slot.
        Record dropped = std::move(r);
        r = Record{};
        // KillRecord has already raised the generation; keeping it through the reset stops old ids
        // from matching the slot's next tween.
        r.generation = dropped.generation;
        free_.push_back(index);
    }
    toFree_.clear();
}

// A throw from a nested tween also unwinds to here, because StepItem calls Goto directly, so the
// whole top-level sequence is killed along with its children.
void TweenManager::Run(uint32_t index, double time) {
    try {
        Goto(index, time);
    } catch (const std::exception& e) {
        engine::Debug::LogException(e.what());
        KillRecord(index);
    } catch (...) {
        engine::Debug::LogException("unknown exception in a tween callback");
        KillRecord(index);
    }
}

// Excludes the delay. A loop count of 0 counts as one, and an endless tween gets infinity, which
// no finite time reaches, so Goto never marks it done.
double TweenManager::TotalTime(const Record& r) {
    if (r.loops < 0) return kEndless;
    return r.duration * std::max(1, r.loops);
}

void TweenManager::Goto(uint32_t index, double time) {
    Record& r = At(index);
    const uint32_t generation = r.generation;
    // Start values are taken here and not at creation, so a tween begins from whatever earlier
    // tweens left behind. A sequence has none of its own; its children capture theirs when first
    // reached.
    if (!r.started) {
        r.started = true;
        r.inverseDuration = r.duration > 0 ? 1 / r.duration : 0;
        if (!r.isSequence) Capture(r);
    }
    r.lastTime = time;
    const double total = TotalTime(r);
    const bool done = time >= total;
    int64_t loop = 0;
    double progress = 1; // within the loop, 0..1
    if (done) {
        // Stays on the last loop at progress 1 instead of entering the next at 0. A Yoyo tween
        // with 2 loops ends in loop 1, which is reversed, so it finishes at its start value.
        loop = std::max(1, r.loops) - 1;
    } else if (r.duration > 0) {
        // time >= 0 here, so truncation is floor; the inverse spares divisions per step.
        const double loops = time * r.inverseDuration;
        // With a duration of 2 and a time of 5, loops is 2.5: loop 2 at progress 0.5.
        loop = static_cast<int64_t>(loops);
        progress = loops - static_cast<double>(loop);
    }
    const bool reversed = r.loopType == LoopType::Yoyo && (loop & 1) != 0;
    if (reversed) progress = 1 - progress;
    // Linear stays in double so that sequence times land exactly on item boundaries.
    const double eased = r.ease == Ease::Linear
                             ? progress
                             : Evaluate(r.ease, static_cast<float>(progress), r.overshoot, r.period);
    // The clamp keeps a sequence within its own length when its ease leaves the 0..1 range.
    if (r.isSequence)
        SequenceGoto(index, loop, reversed, std::clamp(eased * r.duration, 0.0, r.duration));
    else
        Apply(r, static_cast<float>(eased));

    // Skips the callback if an earlier one killed the tween. The guard object clears inCallback
    // even when fn throws.
    auto call = [&r, generation](std::function<void()>& fn) {
        if (r.generation != generation || !fn) return;
        r.inCallback = true;
        struct Reset {
            Record& r;
            ~Reset() { r.inCallback = false; }
        } reset{r};
        fn();
    };
    call(r.onUpdate);
    if (r.generation != generation) return;
    // Moving back from the end clears the flag, so a nested tween replayed by a later loop can
    // complete again. The flag is set before onComplete runs, which makes a Complete call from
    // inside it do nothing.
    if (!done) {
        r.complete = false;
    } else if (!r.complete) {
        r.complete = true;
        call(r.onComplete);
    }
}

void TweenManager::SequenceGoto(uint32_t index, int64_t loop, bool reversed, double position) {
    Record& r = At(index);
    const uint32_t generation = r.generation;
    // Only the loop last played is finished: a jump from loop 0 to loop 3 completes loop 0 and
    // goes on in loop 3, without playing 1 and 2.
    if (loop != r.lastLoop) {
        // Finish the loop that was playing before starting the next one.
        if (r.lastLoop >= 0) {
            MoveItems(index, r.lastReversed ? 0 : r.duration, !r.lastReversed);
            if (r.generation != generation) return;
        }
        // Only fired is reset; last keeps its value so that MoveItems can see which items have to
        // be rewound.
        for (Item& item : r.items)
            item.fired = false;
        r.lastLoop = loop;
        r.lastReversed = reversed;
    }
    MoveItems(index, position, !reversed);
}

// Moves each item to the given sequence time in two passes, first those going back, then those
// going forward. Callbacks fire only in the second pass and only in loops that play forward.
void TweenManager::MoveItems(uint32_t index, double position, bool forward) {
    Record& r = At(index);
    const uint32_t generation = r.generation;
    // The item vector does not change while the sequence plays (adding needs a sequence
    // that has not started), so references into it stay valid across callbacks.
    // Items moving back first, last to first, so that the earliest item wins a property
    // that several items write.
    for (size_t i = r.items.size(); i-- > 0;) {
        Item& item = r.items[i];
        if (item.callback || item.last < 0) continue;
        // An item that starts at 1 with a span of 2 gets 1.5 at position 2.5, and stays at 2 from
        // position 3 on.
        const double t = std::clamp(position - item.start, 0.0, item.span);
        if (t >= item.last) continue;
        item.last = t;
        StepItem(item, t);
        if (r.generation != generation) return;
    }
    for (Item& item : r.items) {
        if (item.callback) {
            if (forward && !item.fired && position >= item.start) {
                // Set before the call: a callback that kills its own sequence with completion
                // re-enters this method and would otherwise run itself again.
                item.fired = true;
                item.callback();
                if (r.generation != generation) return;
            }
            continue;
        }
        if (item.last < 0 && position < item.start) continue; // not reached yet
        const double t = std::clamp(position - item.start, 0.0, item.span);
        // An item that has not moved is left alone, so a finished child does not get its update
        // callback on every frame.
        if (t <= item.last) continue;
        item.last = t;
        StepItem(item, t);
        if (r.generation != generation) return;
    }
}

void TweenManager::StepItem(Item& item, double itemTime) {
    Record* child = Live(item.index, item.generation);
    // A child may have been killed on its own; the sequence plays on and its time slot simply
    // stays empty.
    if (!child) return;
    if (child->bound && !child->target) {
        KillRecord(item.index);
        return;
    }
    double time = itemTime - child->delay;
    if (time < 0) {
        // With a child delay of 0.5, an item time of 0.3 gives -0.2. A child that never started
        // keeps waiting, while one being rewound is put back to its time 0.
        if (!child->started) return; // still in its delay
        time = 0;
    }
    Goto(item.index, time);
}

// -- values -----------------------------------------------------------------------------

namespace {
engine::Vector3 Read(TweenManager::Property property, engine::Transform* t) {
    using P = TweenManager::Property;
    switch (property) {
    case P::Scale:
        return t->localScale();
    case P::Position:
        return t->position();
    case P::LocalPosition:
        return t->localPosition();
    case P::AnchorPos:
        return static_cast<engine::RectTransform*>(t)->anchoredPosition();
    case P::Custom:
        break;
    }
    return {};
}
} // namespace

// A custom tween without a getter starts from 0, the default of from.
void TweenManager::Capture(Record& r) {
    if (r.property == Property::Custom) {
        if (r.getter) r.from[0] = r.getter();
        return;
    }
    engine::Vector3 v = Read(r.property, r.transform);
    r.from[0] = v.x;
    r.from[1] = v.y;
    r.from[2] = v.z;
}

void TweenManager::Apply(Record& r, float eased) {
    if (r.property == Property::Custom) {
        // Going from 2 to 6 at an eased value of 0.25 sets 3; an eased value above 1 goes past the
        // end value.
        if (r.setter) r.setter(r.from[0] + (r.to[0] - r.from[0]) * eased);
        return;
    }
    // Axes this tween does not own are read fresh, so another tween may move them.
    engine::Vector3 v = r.mask == 7 ? engine::Vector3{} : Read(r.property, r.transform);
    float* axes[3] = {&v.x, &v.y, &v.z};
    // Bit i selects axis i, so a mask of 5 writes x and z and leaves y as it was read.
    for (int i = 0; i < 3; ++i)
        if (r.mask & (1 << i)) *axes[i] = r.from[i] + (r.to[i] - r.from[i]) * eased;
    engine::Transform* t = r.transform;
    switch (r.property) {
    case Property::Scale:
        t->SetLocalScale(v);
        break;
    case Property::Position:
        t->SetPosition(v);
        break;
    case Property::LocalPosition:
        t->SetLocalPosition(v);
        break;
    case Property::AnchorPos:
        static_cast<engine::RectTransform*>(t)->SetAnchoredPosition({v.x, v.y});
        break;
    case Property::Custom:
        break;
    }
}

// -- creation ----------------------------------------------------------------------------

TweenId TweenManager::Allocate(bool sequence) {
    uint32_t index;
    if (!free_.empty()) {
        index = free_.back();
        free_.pop_back();
    } else {
        index = recordCount_++;
        // Chunks hold 64 records, so index 64 gives chunk 1 and adds a second chunk when only one
        // exists.
        if (index >> kChunkBits >= chunks_.size()) chunks_.push_back(std::make_unique<Record[]>(kChunkSize));
    }
    Record& r = At(index);
    r.inUse = true;
    r.isSequence = sequence;
    // Another default ease would warp the times at which the items play.
    if (sequence) r.ease = Ease::Linear;
    active_.push_back(index);
    return {id_, index, r.generation};
}

TweenId TweenManager::CreateTweener(Property property, engine::Transform* transform, uint8_t mask,
                                    const float end[3], float duration) {
    TweenId id = Allocate(false);
    Record& r = At(id.index);
    r.property = property;
    r.transform = transform;
    r.mask = mask;
    r.bound = true;
    r.target = engine::Handle<engine::Object>(transform);
    // Three floats are copied whatever the mask, so the caller must supply all of them.
    std::copy(end, end + 3, r.to);
    r.duration = std::max(0.0f, duration);
    return id;
}

TweenId TweenManager::CreateCustom(std::function<float()> getter, std::function<void(float)> setter,
                                   float end, float duration, const engine::Object* bound) {
    TweenId id = Allocate(false);
    Record& r = At(id.index);
    r.getter = std::move(getter);
    r.setter = std::move(setter);
    r.to[0] = end;
    r.duration = std::max(0.0f, duration);
    // Without a bound object nothing ends the tween early by itself, so whatever the getter and
    // setter use must outlive it.
    if (bound) {
        r.bound = true;
        r.target = engine::Handle<engine::Object>(const_cast<engine::Object*>(bound));
    }
    return id;
}

TweenId TweenManager::CreateSequence() {
    return Allocate(true);
}

// -- queries and changes ---------------------------------------------------------------------

TweenManager::Record* TweenManager::Live(uint32_t index, uint32_t generation) {
    if (index >= recordCount_) return nullptr;
    Record& r = At(index);
    return r.inUse && !r.killed && r.generation == generation ? &r : nullptr;
}

TweenManager::Record* TweenManager::Get(TweenId id) {
    return id.manager == id_ ? Live(id.index, id.generation) : nullptr;
}

// Runs no callbacks and leaves them in the record, as one of them may be executing right now.
// Raising the generation makes ids stale at once and tells the running Goto or MoveItems to stop.
void TweenManager::KillRecord(uint32_t index) {
    Record& r = At(index);
    if (!r.inUse || r.killed) return;
    r.killed = true;
    r.generation++;
    // A nested record needs no flag, since AddToSequence set it when the record left the top
    // level.
    if (!r.nested) activeDirty_ = true;
    toFree_.push_back(index);
    for (const Item& item : r.items)
        if (!item.callback && Live(item.index, item.generation)) KillRecord(item.index);
}

void TweenManager::Kill(TweenId id, bool complete) {
    Record* r = Get(id);
    if (!r || r->killing) return;
    // An endless tween has no end to jump to, so it is killed where it stands. For others the jump
    // also skips a delay still running.
    if (complete && !r->complete && r->loops >= 0) {
        r->killing = true;
        Run(id.index, TotalTime(*r));
    }
    KillRecord(id.index);
}

void TweenManager::Complete(TweenId id) {
    Record* r = Get(id);
    // A nested tween is refused because its sequence decides its time.
    if (!r || r->nested || r->killing || r->complete || r->loops < 0) return;
    Run(id.index, TotalTime(*r));
    if (!r->killed && r->complete && r->autoKill) KillRecord(id.index);
}

int TweenManager::KillTarget(const engine::Object* target, bool complete) {
    if (!target) return 0;
    int count = 0;
    // Walks the slots and not active_, so that tweens inside sequences are found too.
    for (size_t i = 0; i < recordCount_; ++i) {
        Record& r = At(i);
        if (!r.inUse || r.killed || !r.bound || r.target.Get() != target) continue;
        Kill({id_, static_cast<uint32_t>(i), r.generation}, complete);
        ++count;
    }
    return count;
}

void TweenManager::KillAll(bool complete) {
    for (size_t i = 0; i < recordCount_; ++i) {
        Record& r = At(i);
        // Nested tweens are passed over here because KillRecord takes them down with their
        // sequence.
        if (r.inUse && !r.killed && !r.nested) Kill({id_, static_cast<uint32_t>(i), r.generation}, complete);
    }
}

int TweenManager::PlayingCount() const {
    int count = 0;
    for (uint32_t index : active_) {
        const Record& r = At(index);
        // Killed or newly nested entries stay in active_ until the next step, hence the same
        // filter as there. Tweens still in their delay are counted.
        if (r.inUse && !r.killed && !r.nested && !r.paused && !r.complete) ++count;
    }
    return count;
}

// -- sequences ---------------------------------------------------------------------------------

TweenManager::Record* TweenManager::OpenSequence(TweenId id) {
    Record* s = Get(id);
    if (!s || !s->isSequence) return nullptr;
    // Elapsed time also closes a sequence that is still waiting in its delay.
    if (s->started || s->elapsed > 0) {
        engine::Debug::LogWarning("tween: a sequence cannot change once it has started");
        return nullptr;
    }
    return s;
}

void TweenManager::AddToSequence(TweenId sequence, TweenId child, Placement placement, float at) {
    Record* s = OpenSequence(sequence);
    Record* c = Get(child);
    if (!s || !c || c == s) return;
    if (c->nested || c->started || c->elapsed > 0) {
        engine::Debug::LogWarning("tween: only a tween that has not started can join a sequence");
        return;
    }
    c->nested = true;
    activeDirty_ = true;
    // A nested tween cannot loop forever: the sequence would never reach its end.
    if (c->loops < 0) c->loops = 1;
    Item item;
    item.index = child.index;
    item.generation = child.generation;
    // A delay of 0.5 and two loops of 1 second give a span of 2.5.
    item.span = c->delay + TotalTime(*c);
    // Appending A (1 s), joining B (2 s) and appending C starts them at 0, 0 and 2, because the
    // join uses A's start and B has stretched the duration to 2.
    switch (placement) {
    case Placement::Append:
        item.start = s->duration;
        break;
    case Placement::Join:
        item.start = s->insertTime;
        break;
    case Placement::Insert:
        item.start = std::max(0.0f, at);
        break;
    }
    s->insertTime = item.start;
    s->duration = std::max(s->duration, item.start + item.span);
    s->items.push_back(std::move(item));
}

void TweenManager::AddCallback(TweenId sequence, std::function<void()> callback, bool append, float at) {
    Record* s = OpenSequence(sequence);
    if (!s || !callback) return;
    Item item;
    item.callback = std::move(callback);
    // A callback takes no time itself, but one placed at 5 in a 3 second sequence extends it to 5.
    item.start = append ? s->duration : std::max(0.0f, at);
    s->insertTime = item.start;
    s->duration = std::max(s->duration, item.start);
    s->items.push_back(std::move(item));
}

void TweenManager::AddInterval(TweenId sequence, float seconds, bool prepend) {
    Record* s = OpenSequence(sequence);
    // Written as a negation so that NaN is refused along with zero and negative values.
    if (!s || !(seconds > 0)) return;
    if (prepend) {
        for (Item& item : s->items)
            item.start += seconds;
        s->insertTime += seconds;
    } else {
        // Read before the duration grows, so a following Join starts together with the interval,
        // not after it.
        s->insertTime = s->duration;
    }
    s->duration += seconds;
}

} // namespace tween
