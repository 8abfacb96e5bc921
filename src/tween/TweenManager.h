#pragma once
// The per-world tween service: owns the state of every tween and steps them once per
// frame in the world's tween phase. Game code never touches it directly; it goes
// through the handles and factories of tween/Tween.h.
//
// Storage is a slot array with generations (a handle is manager id, slot, generation),
// so a handle of a killed tween, or of another world's tween, reads as dead. Slots of
// killed tweens are recycled only at the end of a step, so a callback may kill its own
// tween, or create new ones, while the step is running.

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/World.h"
#include "tween/Ease.h"

namespace engine {
class Transform;
}

namespace tween {

/// How a tween with several loops replays: from the start each time, or back and forth.
enum class LoopType : uint8_t { Restart, Yoyo };

/// Names one tween of one world's manager; zero ids name nothing.
struct TweenId {
    uint32_t manager = 0;
    uint32_t index = 0;
    uint32_t generation = 0;
};

class TweenManager : public engine::WorldService {
public:
    /// What a tweener writes: a transform property or a getter/setter pair.
    enum class Property : uint8_t { Custom, Scale, Position, LocalPosition, AnchorPos };

    struct Item {
        uint32_t index = 0, generation = 0; // the nested tween (unless a callback)
        std::function<void()> callback;     // set for callback items
        double start = 0;                   // sequence time where the item begins
        double span = 0;                    // the nested tween's delay plus all its loops
        double last = -1;                   // item time last applied; -1 before it is reached
        bool fired = false;                 // callback already run in this loop
    };

    struct Record {
        // Fields read by every step come first, so a step touches few cache lines.
        uint32_t generation = 1;
        bool inUse = false;
        bool killed = false;
        bool nested = false; // owned and stepped by a sequence
        bool paused = false;
        bool complete = false;
        bool bound = false; // killed silently once `target` is gone
        bool unscaled = false;
        bool isSequence = false;
        bool started = false; // start values captured (first step after the delay)
        bool autoKill = true;
        bool killing = false;    // completing inside Kill: callbacks must not re-enter it
        bool inCallback = false; // its own callback runs: callbacks are not replaced meanwhile
        Property property = Property::Custom;
        uint8_t mask = 1; // axes written (x = 1, y = 2, z = 4)
        LoopType loopType = LoopType::Restart;
        Ease ease = kDefaultEase;
        float overshoot = kDefaultOvershoot;
        float period = kDefaultPeriod;
        float delay = 0;
        int loops = 1;                          // -1: endless
        double duration = 0;                    // one loop; a sequence's grows as items are added
        double inverseDuration = 0;             // 1 / duration, set at the first step
        double elapsed = 0;                     // top level: seconds played, delay included
        double lastTime = -1;                   // last time applied, after the delay
        engine::Transform* transform = nullptr; // valid while `target` is alive
        float from[3] = {0, 0, 0};
        float to[3] = {0, 0, 0};
        engine::Handle<engine::Object> target;
        std::function<void()> onUpdate;
        std::function<void()> onComplete;

        // custom tweener
        std::function<float()> getter;
        std::function<void(float)> setter;

        // sequence
        std::vector<Item> items;
        double insertTime = 0; // where Join places the next item
        int64_t lastLoop = -1;
        bool lastReversed = false;
    };

    /// Registers the step in the world's tween phase.
    explicit TweenManager(engine::World& world);
    ~TweenManager() override;
    TweenManager(const TweenManager&) = delete;
    TweenManager& operator=(const TweenManager&) = delete;

    /// The current world's manager, created on first use.
    static TweenManager& Current();
    /// The current world's manager if it is the one with this id, else null.
    static TweenManager* Find(uint32_t managerId);

    // -- frame step ----------------------------------------------------------------------
    /// Steps every top-level tween that existed when the step began, by the frame's
    /// scaled or unscaled delta. Called by the tween phase hook.
    void Step();

    // -- creation --------------------------------------------------------------------------
    TweenId CreateTweener(Property property, engine::Transform* transform, uint8_t mask, const float end[3],
                          float duration);
    TweenId CreateCustom(std::function<float()> getter, std::function<void(float)> setter, float end,
                         float duration, const engine::Object* bound);
    TweenId CreateSequence();

    // -- queries and changes (dead ids are ignored) -----------------------------------------
    /// The live record of the id, or null.
    Record* Get(TweenId id);
    void Kill(TweenId id, bool complete);
    void Complete(TweenId id);
    /// Kills every tween bound to the target; returns how many.
    int KillTarget(const engine::Object* target, bool complete);
    void KillAll(bool complete);
    /// Top-level tweens alive and not paused or complete.
    int PlayingCount() const;

    enum class Placement { Append, Join, Insert };
    /// Adds a tween that has not started to a sequence that has not started.
    void AddToSequence(TweenId sequence, TweenId child, Placement placement, float at);
    void AddCallback(TweenId sequence, std::function<void()> callback, bool append, float at);
    void AddInterval(TweenId sequence, float seconds, bool prepend);

private:
    TweenId Allocate(bool sequence);
    void KillRecord(uint32_t index);
    /// Applies the tween at a time after its delay (loops and ease included), then runs
    /// its update and completion callbacks.
    void Goto(uint32_t index, double time);
    /// Goto that logs an exception from a callback and kills the tween.
    void Run(uint32_t index, double time);
    void SequenceGoto(uint32_t index, int64_t loop, bool reversed, double position);
    void MoveItems(uint32_t index, double position, bool forward);
    void StepItem(Item& item, double itemTime);
    static void Capture(Record& r);
    static void Apply(Record& r, float eased);
    static double TotalTime(const Record& r);
    Record* Live(uint32_t index, uint32_t generation);
    Record* OpenSequence(TweenId id);

    uint32_t id_;
    engine::World* world_;
    engine::Subscription hook_;
    Record& At(size_t index) { return chunks_[index >> kChunkBits][index & (kChunkSize - 1)]; }
    const Record& At(size_t index) const { return chunks_[index >> kChunkBits][index & (kChunkSize - 1)]; }

    // Records live in fixed chunks: they keep their address while callbacks add more,
    // and neighbours in creation order sit side by side in memory.
    static constexpr uint32_t kChunkBits = 6, kChunkSize = 1u << kChunkBits;
    std::vector<std::unique_ptr<Record[]>> chunks_;
    uint32_t recordCount_ = 0;
    std::vector<uint32_t> active_; // top-level tweens in creation order
    std::vector<uint32_t> free_;   // slots ready for reuse
    std::vector<uint32_t> toFree_; // killed slots, recycled at the end of the step
    bool activeDirty_ = false;     // active_ holds killed or nested slots
};

} // namespace tween
