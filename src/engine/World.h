#pragma once
// The engine world: owns every scene object, runs the frame loop and holds the clocks
// and per-world services. One world is current at a time; a test builds a fresh one.
//
// Frame order (World::Step):
//   1. advance clocks            2. input phase hooks        3. Start of new behaviours
//   4. FixedUpdate steps (0.02)  5. Update                   6. coroutines (next frame,
//   seconds, until)              7. tween phase hooks        8. animation phase hooks
//   9. LateUpdate               10. render phase hooks      11. end-of-frame coroutines
//  12. end-of-frame destruction
// A behaviour, hook or coroutine added during a step first runs in the next step.
// An exception thrown by one callback is logged and ends only that callback's list
// (World::Guard); destruction (OnDestroy) is guarded the same way.
//
// Game state that lives "until the end" lives until the end of its world: singletons,
// managers, the message bus, caches and the type registries are services of the
// current world (GetService, WorldLocal), created on first use and destroyed with it.

#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "engine/GameObject.h"
#include "engine/ListenerList.h"
#include "engine/SlotList.h"

namespace engine {

class Coroutine;

enum class FramePhase { Input, Tweens, Animation, Render, Count };

/// Base of per-world services (tween manager, physics, audio, UI events, ...).
class WorldService {
public:
    virtual ~WorldService() = default;
};

class World {
public:
    /// Makes this the current world until it is destroyed; the world that was current
    /// before (a nested world's outer one) becomes current again then.
    World();
    ~World();
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    static World& Current();
    static bool HasCurrent();

    // -- frame loop --------------------------------------------------------------------
    /// One frame with the given real frame time (seconds).
    void Step(float realDelta);
    /// One frame with the fixed frame time.
    void Step() { Step(frameTime_); }
    /// Steps frames of the fixed frame time until at least the given real seconds pass.
    void StepSeconds(float seconds);
    void StepFrames(int frames);
    void SetFrameTime(float seconds) { frameTime_ = seconds; }
    float frameTime() const { return frameTime_; }
    /// Reads real time from a wall clock (seconds) instead of the simulated one.
    void SetRealClock(std::function<double()> clock);

    /// Adds a hook run in the given phase every frame, from the next walk of that phase
    /// on, until the returned connection is disconnected (keep it in a Subscription owned
    /// by whoever the hook calls into). A hook removed while its phase runs is not called
    /// again.
    [[nodiscard]] Connection AddPhaseHook(FramePhase phase, std::function<void()> hook);

    /// Runs f; an exception it throws is logged as an exception line and goes no
    /// further. False when f threw. Every frame phase runs its callbacks through it.
    template <class F>
    static bool Guard(F&& f);

    // -- services ----------------------------------------------------------------------
    /// The world's service of type T, created on first use; services are destroyed
    /// with the world, after its objects, most recently created first.
    template <class T>
    T& GetService() {
        auto it = services_.find(std::type_index(typeid(T)));
        if (it != services_.end()) return *static_cast<T*>(it->second);
        // The world's end destroys services; one asked for then would be made again and
        // outlive its world's state. Teardown reads use FindService (Find, HasInstance).
        DRAGONS_ASSERT(!tearingDown_, "a service was asked for while its world is ending");
        std::unique_ptr<T> s;
        if constexpr (std::is_constructible_v<T, World&>)
            s = std::make_unique<T>(*this);
        else
            s = std::make_unique<T>();
        T* raw = s.get();
        services_[std::type_index(typeid(T))] = raw;
        serviceOrder_.push_back({std::type_index(typeid(T)), std::move(s)});
        return *raw;
    }
    template <class T>
    T* FindService() {
        auto it = services_.find(std::type_index(typeid(T)));
        return it == services_.end() ? nullptr : static_cast<T*>(it->second);
    }

    // -- objects -----------------------------------------------------------------------
    GameObject* CreateGameObject(std::string name, bool rect = false, bool asset = false);
    const std::vector<GameObject*>& roots() const { return roots_; }
    GameObject* FindByPath(std::string_view path) const;
    /// Destroys every root not kept across scene loads (at once).
    void UnloadSceneObjects();
    /// The first live behaviour of type T in the scene that is active and enabled, or
    /// with includeInactive any of them.
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        if (!includeInactive) {
            for (Behaviour* b : behaviours_.items())
                if (auto* t = dynamic_cast<T*>(b); t && t->IsAlive() && t->isActiveAndEnabled()) return t;
            return nullptr;
        }
        for (const auto& go : objects_) {
            if (go->IsAsset() || !go->IsAlive()) continue;
            if (T* t = go->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    size_t ObjectCount() const { return objects_.size(); }

    // -- coroutines --------------------------------------------------------------------
    int StartCoroutine(Behaviour* owner, Coroutine coroutine);
    void StopCoroutine(int id);
    void StopCoroutinesOf(const Behaviour* owner);

    // -- clocks (read through Time) -----------------------------------------------------
    struct Clock {
        double time = 0, deltaTime = 0, unscaledTime = 0, unscaledDeltaTime = 0;
        double realTime = 0, fixedTime = 0;
        float timeScale = 1, fixedDeltaTime = 0.02f, maximumDeltaTime = 1.0f / 3.0f;
        /// The frame time this step was given, before any clamping (what a replay repeats).
        float stepDelta = 0;
        int frameCount = 0;
        bool inFixedStep = false;
    };
    const Clock& clock() const { return clock_; }
    Clock& mutableClock() { return clock_; }
    double RealTimeNow() const;

    // engine internals ---------------------------------------------------------------
    void UnregisterBehaviour(Behaviour* b);
    void QueueDestroy(Object* obj);
    void DestroyNow(Object* obj);
    void OnRootChanged(GameObject* go, bool wasRoot, bool isRoot);
    int RootIndex(const GameObject* go) const;
    void SetRootIndex(GameObject* go, int index);
    void CallAwake(Behaviour* b);
    void CallOnEnable(Behaviour* b);
    void CallOnDisable(Behaviour* b);

    struct CoroutineEntry;

private:
    void DestroyGameObject(GameObject* go);
    void AddToUpdateList(Behaviour* b);
    void RunStarts();
    void RunCoroutines(bool endOfFrame);
    void RunHooks(FramePhase phase);
    void RemovePhaseHook(int token);

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> roots_;
    SlotList<Behaviour, &Behaviour::updateSlot_> behaviours_; // the enabled behaviours
    std::vector<Handle<Behaviour>> pendingStart_;
    std::vector<Handle<Object>> pendingDestroy_;
    struct Hook {
        int token;
        FramePhase phase;
        std::function<void()> fn;
        bool removed = false; // a removed hook is skipped by a walk already under way
    };
    // Copy-on-write: a walk holds the list (and so every hook) as it stood when the walk
    // began, while a running hook adds or removes hooks.
    CowList<std::shared_ptr<Hook>> hooks_;
    int nextHookToken_ = 1;
    // What the hooks' connections point at: gone with the world, so a connection that
    // outlives it does nothing.
    struct HookOwner : detail::ListenerOwner {
        World* world = nullptr;
        explicit HookOwner(World* w) : world(w) {}
        void Disconnect(uint64_t id) override { world->RemovePhaseHook(static_cast<int>(id)); }
        bool Contains(uint64_t id) const override;
    };
    std::shared_ptr<HookOwner> hookOwner_ = std::make_shared<HookOwner>(this);
    std::vector<std::unique_ptr<CoroutineEntry>> coroutines_;
    int nextCoroutineId_ = 1;
    std::unordered_map<std::type_index, void*> services_;
    std::vector<std::pair<std::type_index, std::unique_ptr<WorldService>>> serviceOrder_;
    Clock clock_;
    float frameTime_ = 1.0f / 60.0f;
    std::function<double()> realClock_;
    double realClockStart_ = 0;
    World* previous_ = nullptr;
    bool tearingDown_ = false;
    bool previousLogEnabled_ = true;
};

namespace detail {
template <class T>
struct WorldLocalSlot : WorldService {
    T value;
};
void LogGuardFailure(const char* what);
} // namespace detail

/// World-owned state of any type (a cache, a table, a manager's slot): the current
/// world's T, default-constructed on first use and destroyed with the world. This is
/// where state that would otherwise be a function-local static lives. T is keyed by
/// its type, so give each use a struct of its own (never a bare std::string or map).
template <class T>
T& WorldLocal() {
    return World::Current().GetService<detail::WorldLocalSlot<T>>().value;
}

/// The current world's T if it was made, else null; never creates it.
template <class T>
T* FindWorldLocal() {
    if (!World::HasCurrent()) return nullptr;
    auto* slot = World::Current().FindService<detail::WorldLocalSlot<T>>();
    return slot ? &slot->value : nullptr;
}

template <class F>
bool World::Guard(F&& f) {
    try {
        f();
        return true;
    } catch (const std::exception& e) {
        detail::LogGuardFailure(e.what());
    } catch (...) {
        detail::LogGuardFailure(nullptr);
    }
    return false;
}

} // namespace engine
