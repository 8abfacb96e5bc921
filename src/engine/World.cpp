/*
 * Runs the engine's world: Step advances the clocks and then takes input, starts, fixed steps,
 * updates, coroutines, hooks and queued destruction through one frame in a set order. The world
 * owns the game objects and coroutine entries, while behaviours sit in an update list that they
 * join and leave as they are enabled and disabled. Behaviour callbacks and hooks run through
 * Guard, and an object passed to QueueDestroy waits for the end of the frame. Worlds nest: a new
 * one becomes current and its destructor brings the previous one back.
 */
#include "engine/World.h"

#include <algorithm>
#include <chrono>
#include <exception>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/Coroutine.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Time.h"

namespace engine {

namespace {
World* g_current = nullptr;
} // namespace

// One coroutine and the state of its wait; it owns the coroutine frame and destroys it with
// itself. hasOwner tells a coroutine started without an owner, which may run on, from one whose
// owner has gone, which has to stop. An empty handle alone would look the same in both cases.
struct World::CoroutineEntry {
    int id = 0;
    Handle<Behaviour> owner;
    bool hasOwner = false;
    std::coroutine_handle<Coroutine::promise_type> root;
    WaitState wait;
    bool finished = false;

    ~CoroutineEntry() {
        if (root) root.destroy();
    }
};

namespace detail {
WaitState*& CurrentWait() {
    static WaitState* current = nullptr;
    return current;
}
double NowScaled() {
    return World::HasCurrent() ? World::Current().clock().time : 0.0;
}
double NowReal() {
    return World::HasCurrent() ? World::Current().RealTimeNow() : 0.0;
}
} // namespace detail

void Coroutine::promise_type::unhandled_exception() {
    try {
        // Rethrown to find out its type. Nothing leaves this function, so the coroutine goes on to
        // its final suspend point and the frame loop that resumed it does not see the exception.
        throw;
    } catch (const std::exception& e) {
        Debug::LogException(e.what());
    } catch (...) {
        Debug::LogException("unknown exception in a coroutine");
    }
}

namespace detail {
void LogGuardFailure(const char* what) {
    Debug::LogException(what ? what : "unknown exception");
}
} // namespace detail

World::World() {
    previous_ = g_current;
    g_current = this;
    // Each world starts with the log on; the outer world's switch comes back with it.
    previousLogEnabled_ = Debug::IsLogEnabled();
    Debug::SetLogEnabled(true);
    RegisterEngineComponents();
}

World::~World() {
    tearingDown_ = true;
    // Coroutine frames go first, while the objects their locals may refer to still exist.
    coroutines_.clear();
    // Destroy the scene root by root (children first), then templates.
    while (!objects_.empty()) {
        GameObject* go = objects_.back().get();
        Transform* t = go->transform();
        while (t->parent())
            t = t->parent();
        DestroyGameObject(t->gameObject());
    }
    hooks_.clear();
    // Most recent first. A service is unlisted before it is destroyed, so a destructor
    // that asks for it again gets a new one (destroyed in turn) instead of freed memory.
    while (!serviceOrder_.empty()) {
        auto entry = std::move(serviceOrder_.back());
        serviceOrder_.pop_back();
        services_.erase(entry.first);
        Guard([&entry] { entry.second.reset(); });
    }
    services_.clear();
    Debug::SetLogEnabled(previousLogEnabled_);
    if (g_current == this) g_current = previous_;
}

World& World::Current() {
    DRAGONS_ASSERT(g_current, "no engine world");
    return *g_current;
}

bool World::HasCurrent() {
    return g_current != nullptr;
}

// -- clocks ----------------------------------------------------------------------------

void World::SetRealClock(std::function<double()> clock) {
    realClock_ = std::move(clock);
    // The offset keeps real time continuous when the clock is swapped. If realTime is 5 and the
    // new clock reads 100, the start becomes 95, and a reading of 101 then gives 6.
    realClockStart_ = realClock_ ? realClock_() - clock_.realTime : 0;
}

double World::RealTimeNow() const {
    return realClock_ ? realClock_() - realClockStart_ : clock_.realTime;
}

float Time::time() {
    return static_cast<float>(World::Current().clock().time);
}
float Time::deltaTime() {
    const auto& c = World::Current().clock();
    return c.inFixedStep ? c.fixedDeltaTime : static_cast<float>(c.deltaTime);
}
float Time::unscaledTime() {
    return static_cast<float>(World::Current().clock().unscaledTime);
}
float Time::unscaledDeltaTime() {
    return static_cast<float>(World::Current().clock().unscaledDeltaTime);
}
float Time::realtimeSinceStartup() {
    return static_cast<float>(World::Current().RealTimeNow());
}
float Time::fixedDeltaTime() {
    return World::Current().clock().fixedDeltaTime;
}
float Time::fixedTime() {
    return static_cast<float>(World::Current().clock().fixedTime);
}
int Time::frameCount() {
    return World::Current().clock().frameCount;
}
float Time::timeScale() {
    return World::Current().clock().timeScale;
}
void Time::SetTimeScale(float scale) {
    World::Current().mutableClock().timeScale = std::max(0.0f, scale);
}

// -- frame loop --------------------------------------------------------------------------

void World::Step(float realDelta) {
    // 1. clocks
    double unscaled = std::min<double>(std::max(0.0f, realDelta), clock_.maximumDeltaTime);
    clock_.frameCount++;
    clock_.stepDelta = realDelta;
    if (realClock_)
        clock_.realTime = RealTimeNow();
    else
        clock_.realTime += std::max(0.0f, realDelta);
    // The unscaled delta is realDelta held between 0 and maximumDeltaTime, whereas realTime takes
    // the full time. With a maximum of 0.1 and a timeScale of 0.5, a stall of 2 seconds adds 0.1
    // to unscaledTime, 0.05 to time and 2 to realTime.
    clock_.unscaledDeltaTime = unscaled;
    clock_.unscaledTime += unscaled;
    clock_.deltaTime = unscaled * clock_.timeScale;
    clock_.time += clock_.deltaTime;

    // 2. input
    RunHooks(FramePhase::Input);
    // 3. Start of behaviours added since the last frame
    RunStarts();
    // 4. fixed steps
    clock_.inFixedStep = true;
    // Catches fixed time up with scaled time, so a frame may run no fixed step or several. With a
    // step of 0.02 and time going from 0 to 0.05, it steps at 0.02 and 0.04 and leaves 0.01 for
    // later. The 1e-9 keeps a rounding error from delaying a step that is just due.
    while (clock_.fixedTime + clock_.fixedDeltaTime <= clock_.time + 1e-9) {
        clock_.fixedTime += clock_.fixedDeltaTime;
        // The count is taken before the pass, so behaviours added by a callback wait for a later
        // one. Entries are read by index and may be null, and slots must not shift meanwhile,
        // which is why the list is compacted at the end of Step.
        size_t n = behaviours_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->started_ && b->isActiveAndEnabled()) Guard([b] { b->FixedUpdate(); });
        }
    }
    clock_.inFixedStep = false;
    // 5. Update
    {
        size_t n = behaviours_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->started_ && b->isActiveAndEnabled()) Guard([b] { b->Update(); });
        }
    }
    // 6. coroutines
    RunCoroutines(false);
    // 7-8. tweens, animation
    RunHooks(FramePhase::Tweens);
    RunHooks(FramePhase::Animation);
    // 9. LateUpdate
    {
        size_t n = behaviours_.size();
        for (size_t i = 0; i < n; ++i) {
            Behaviour* b = behaviours_[i];
            if (b && b->started_ && b->isActiveAndEnabled()) Guard([b] { b->LateUpdate(); });
        }
    }
    // 10. render
    RunHooks(FramePhase::Render);
    // 11. end of frame
    RunCoroutines(true);
    // 12. destruction
    if (!pendingDestroy_.empty()) {
        // Moved out first, so that whatever an OnDestroy queues waits for the end of the next
        // frame. Handles are checked because an object may have been queued twice or gone with its
        // parent.
        auto pending = std::move(pendingDestroy_);
        pendingDestroy_.clear();
        for (auto& h : pending)
            if (Object* o = h.Get()) Guard([this, o] { DestroyNow(o); });
    }
    behaviours_.CompactIfSparse();
}

void World::StepSeconds(float seconds) {
    // The 1e-6 stops accumulated rounding from costing one more frame. The target is on realTime,
    // so with a real clock set the number of steps follows that clock and not frameTime_.
    double target = clock_.realTime + seconds - 1e-6;
    while (clock_.realTime < target)
        Step(frameTime_);
}

void World::StepFrames(int frames) {
    for (int i = 0; i < frames; ++i)
        Step(frameTime_);
}

Connection World::AddPhaseHook(FramePhase phase, std::function<void()> hook) {
    int token = nextHookToken_++;
    hooks_.push_back(std::make_shared<Hook>(Hook{token, phase, std::move(hook)}));
    return Connection(hookOwner_, static_cast<uint64_t>(token));
}

bool World::HookOwner::Contains(uint64_t id) const {
    const auto snapshot = world->hooks_.snapshot();
    if (!snapshot) return false;
    for (const auto& h : *snapshot)
        if (h->token == static_cast<int>(id) && !h->removed) return true;
    return false;
}

void World::RemovePhaseHook(int token) {
    hooks_.erase_last([token](const std::shared_ptr<Hook>& h) {
        if (h->token != token) return false;
        // RunHooks may be walking a snapshot that still holds this hook; the flag keeps it from
        // being called later in that phase.
        h->removed = true;
        return true;
    });
}

void World::RunHooks(FramePhase phase) {
    const auto snapshot = hooks_.snapshot();
    if (!snapshot) return;
    for (const std::shared_ptr<Hook>& h : *snapshot) {
        if (h->phase != phase || h->removed || !h->fn) continue;
        Guard([&h] { h->fn(); });
    }
}

void World::RunStarts() {
    if (pendingStart_.empty()) return;
    // Behaviours enabled during this pass wait for the next frame.
    auto pending = std::move(pendingStart_);
    pendingStart_.clear();
    for (auto& h : pending) {
        Behaviour* b = h.Get();
        if (!b) continue;
        b->startQueued_ = false;
        if (b->started_) continue;
        // Disabled again before its first frame: queued anew by its next OnEnable.
        if (!b->isActiveAndEnabled()) continue;
        b->started_ = true;
        Guard([b] { b->Start(); });
    }
}

// -- behaviours ----------------------------------------------------------------------------

void World::UnregisterBehaviour(Behaviour* b) {
    behaviours_.Remove(b);
}

void World::AddToUpdateList(Behaviour* b) {
    // A slot of 0 or more means the behaviour is already listed. The start queue is not joined
    // again while an entry is waiting or once Start has run, so re-enabling a behaviour does not
    // repeat Start.
    if (b->updateSlot_ >= 0) return;
    behaviours_.Add(b);
    if (!b->started_ && !b->startQueued_) {
        b->startQueued_ = true;
        pendingStart_.push_back(Handle<Behaviour>(b));
    }
}

void World::CallAwake(Behaviour* b) {
    if (b->awoken_) return;
    b->awoken_ = true;
    Guard([b] { b->Awake(); });
}

void World::CallOnEnable(Behaviour* b) {
    // enabledCalled_ pairs OnEnable with OnDisable, whichever path calls them. The flag and the
    // listing come before the callback, so an OnEnable that disables its own behaviour lets
    // CallOnDisable take it off the list again.
    if (b->enabledCalled_) return;
    b->enabledCalled_ = true;
    AddToUpdateList(b);
    Guard([b] { b->OnEnable(); });
}

void World::CallOnDisable(Behaviour* b) {
    if (!b->enabledCalled_) return;
    b->enabledCalled_ = false;
    behaviours_.Remove(b);
    Guard([b] { b->OnDisable(); });
}

// -- objects -------------------------------------------------------------------------------

GameObject* World::CreateGameObject(std::string name, bool rect, bool asset) {
    auto go = std::unique_ptr<GameObject>(new GameObject(this, std::move(name), rect, asset));
    GameObject* raw = go.get();
    raw->worldSlot_ = static_cast<int>(objects_.size());
    objects_.push_back(std::move(go));
    if (!asset) roots_.push_back(raw);
    return raw;
}

void World::OnRootChanged(GameObject* go, bool wasRoot, bool isRoot) {
    if (go->isAsset_ || wasRoot == isRoot) return;
    if (wasRoot) roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
    if (isRoot) roots_.push_back(go);
}

int World::RootIndex(const GameObject* go) const {
    auto it = std::find(roots_.begin(), roots_.end(), go);
    return it == roots_.end() ? 0 : static_cast<int>(it - roots_.begin());
}

void World::SetRootIndex(GameObject* go, int index) {
    auto it = std::find(roots_.begin(), roots_.end(), go);
    if (it == roots_.end()) return;
    roots_.erase(it);
    // Clamped after the removal, so the index counts in the list without the object. Moving A to 5
    // in A, B, C leaves B, C, clamps to 2 and gives B, C, A.
    index = std::clamp(index, 0, static_cast<int>(roots_.size()));
    roots_.insert(roots_.begin() + index, go);
}

GameObject* World::FindByPath(std::string_view path) const {
    if (path.empty()) return nullptr;
    if (path.front() == '/') path.remove_prefix(1);
    size_t slash = path.find('/');
    if (slash == std::string_view::npos) {
        // A bare name: depth first over the whole scene, active objects only.
        std::function<GameObject*(Transform*)> search = [&](Transform* t) -> GameObject* {
            GameObject* go = t->gameObject();
            if (!go->activeSelf() || !go->IsAlive()) return nullptr;
            if (go->name() == path) return go;
            for (Transform* c : t->children())
                if (auto* r = search(c)) return r;
            return nullptr;
        };
        for (GameObject* r : roots_)
            if (auto* found = search(r->transform())) return found;
        return nullptr;
    }
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = path.substr(slash + 1);
    // Roots may share a name, so a failed walk goes on to the next root. Within a root, the first
    // active child with the right name is taken at each level without backtracking: for "A/B/C"
    // with two active children B, a C under the second one is not reached.
    for (GameObject* r : roots_) {
        if (r->name() != rootName || !r->activeSelf() || !r->IsAlive()) continue;
        Transform* cur = r->transform();
        std::string_view p = rest;
        bool ok = true;
        while (ok && !p.empty()) {
            size_t s = p.find('/');
            std::string_view part = p.substr(0, s);
            Transform* next = nullptr;
            for (Transform* c : cur->children())
                if (c->gameObject()->name() == part && c->gameObject()->activeSelf()) {
                    next = c;
                    break;
                }
            if (!next) ok = false;
            cur = next;
            if (s == std::string_view::npos) break;
            p.remove_prefix(s + 1);
        }
        if (ok && cur) return cur->gameObject();
    }
    return nullptr;
}

void World::UnloadSceneObjects() {
    auto roots = roots_;
    for (GameObject* r : roots)
        if (!r->dontDestroyOnLoad()) DestroyGameObject(r);
}

void World::QueueDestroy(Object* obj) {
    if (!obj) return;
    pendingDestroy_.push_back(Handle<Object>(obj));
}

void World::DestroyNow(Object* obj) {
    if (!obj || !obj->IsAlive()) return;
    if (auto* go = dynamic_cast<GameObject*>(obj)) {
        DestroyGameObject(go);
        return;
    }
    if (auto* c = dynamic_cast<Component*>(obj)) {
        if (dynamic_cast<Transform*>(c)) {
            Debug::LogError("Can't destroy Transform component of a GameObject");
            return;
        }
        if (GameObject* go = c->gameObject()) go->RemoveComponent(c);
    }
}

void World::DestroyGameObject(GameObject* go) {
    if (go->pendingDestroy_) return;
    go->pendingDestroy_ = true;
    // Read before the teardown changes anything, as it decides below whether OnDisable is due.
    bool wasActive = go->activeInHierarchy();
    // Children first, last index down. A child whose own destruction is under way (an
    // OnDestroy that destroys its parent) is only let go of, so it never points at a
    // freed parent.
    Transform* t = go->transform();
    while (t->childCount() > 0) {
        GameObject* child = t->GetChild(t->childCount() - 1)->gameObject();
        if (child->pendingDestroy_)
            child->transform()->DetachFromParent();
        else
            DestroyGameObject(child);
    }
    // By index: an OnDestroy may add components.
    for (size_t i = 0; i < go->components_.size(); ++i) {
        Component* c = go->components_[i].get();
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            // Coroutines stop first, then OnDisable runs for an enabled behaviour on an active
            // object, then OnDestroy if Awake was called. Unregistering afterwards also covers a
            // behaviour for which OnDisable was not due.
            StopCoroutinesOf(b);
            if (wasActive && b->enabled()) CallOnDisable(b);
            if (b->awoken_) Guard([b] { b->OnDestroy(); });
            UnregisterBehaviour(b);
        }
        c->OnDetaching();
        c->MarkDestroyed();
    }
    go->MarkDestroyed();
    t->DetachFromParent();
    roots_.erase(std::remove(roots_.begin(), roots_.end(), go), roots_.end());
    // Free the object: swap it to the end of the list and pop.
    size_t slot = static_cast<size_t>(go->worldSlot_);
    if (slot < objects_.size() && objects_[slot].get() == go) {
        if (slot != objects_.size() - 1) {
            std::swap(objects_[slot], objects_.back());
            objects_[slot]->worldSlot_ = static_cast<int>(slot);
        }
        objects_.pop_back();
    }
}

// -- coroutines ----------------------------------------------------------------------------

int World::StartCoroutine(Behaviour* owner, Coroutine coroutine) {
    if (coroutine.done()) return 0;
    auto entry = std::make_unique<CoroutineEntry>();
    entry->id = nextCoroutineId_++;
    entry->hasOwner = owner != nullptr;
    entry->owner = Handle<Behaviour>(owner);
    entry->root = coroutine.Release();
    entry->wait.leaf = entry->root;
    // The body may start further coroutines and make the vector reallocate; the entry stays in
    // place behind its unique_ptr, so this pointer remains valid.
    CoroutineEntry* raw = entry.get();
    coroutines_.push_back(std::move(entry));
    // Run at once to the first wait.
    WaitState*& current = detail::CurrentWait();
    // Saved and put back because a running coroutine may start another one, and its own later
    // waits must go to its own entry again.
    WaitState* saved = current;
    current = &raw->wait;
    raw->wait.kind = WaitKind::None;
    raw->root.resume();
    current = saved;
    if (raw->root.done()) raw->finished = true;
    return raw->id;
}

void World::StopCoroutine(int id) {
    // Marks the entry and leaves the frame alone, as a coroutine may stop itself while it is
    // running. RunCoroutines drops marked entries at the end of the frame.
    for (auto& e : coroutines_)
        if (e->id == id) e->finished = true;
}

void World::StopCoroutinesOf(const Behaviour* owner) {
    for (auto& e : coroutines_)
        if (e->hasOwner && (e->owner.Get() == owner || !e->owner)) e->finished = true;
}

void World::RunCoroutines(bool endOfFrame) {
    // Coroutines started during the pass lie beyond n; they have already run to their first wait
    // in StartCoroutine and are looked at in a later pass. Both times are read once, so waits due
    // at the same moment end in the same pass.
    size_t n = coroutines_.size();
    double now = clock_.time, real = RealTimeNow();
    for (size_t i = 0; i < n; ++i) {
        CoroutineEntry* e = coroutines_[i].get();
        if (e->finished) continue;
        if (e->hasOwner && !e->owner) {
            e->finished = true;
            continue;
        }
        bool ready = false;
        switch (e->wait.kind) {
        case WaitKind::EndOfFrame:
            ready = endOfFrame;
            break;
        case WaitKind::NextFrame:
            ready = !endOfFrame;
            break;
        case WaitKind::Seconds:
            ready = !endOfFrame && now >= e->wait.until;
            break;
        case WaitKind::RealSeconds:
            ready = !endOfFrame && real >= e->wait.until;
            break;
        case WaitKind::Until: {
            if (endOfFrame) break;
            bool ok = false;
            // If the predicate throws, ok stays false and the wait is tried again next frame.
            Guard([&] { ok = e->wait.predicate && e->wait.predicate(); });
            ready = ok;
            break;
        }
        case WaitKind::None:
            ready = !endOfFrame;
            break;
        }
        if (!ready) continue;
        WaitState*& current = detail::CurrentWait();
        WaitState* saved = current;
        current = &e->wait;
        auto leaf = e->wait.leaf;
        // Reset before the resume, because the coroutine records its next wait in this same entry
        // while it runs. One that sets none stays at None and resumes in the next frame's first
        // coroutine pass.
        e->wait.kind = WaitKind::None;
        e->wait.predicate = nullptr;
        leaf.resume();
        current = saved;
        if (e->root.done()) e->finished = true;
    }
    // Erased after the loop, where no index or entry pointer is in use.
    if (endOfFrame)
        std::erase_if(coroutines_, [](const std::unique_ptr<CoroutineEntry>& e) { return e->finished; });
}

} // namespace engine
