/*
 * Plays animation state machines: a per-world system steps its animators once a frame, and each
 * layer either enters a state or advances its time and calls the state's hooks. Binding is lazy:
 * parameter access, Play(), state queries and Evaluate() first go through Bind(), which finds the
 * controller, copies the default parameters and clones the hooks. Play() and the parameter setters
 * only record values for Evaluate() to act on. layers_ and params_ are indexed like the
 * controller's own lists, so they hold good only for the controller they were built from.
 */
#include "engine/Animator.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/GameObject.h"
#include "engine/SlotList.h"
#include "engine/Time.h"
#include "engine/World.h"

namespace engine {

// -- the per-world evaluation pass ------------------------------------------------------------------

/// Every animator of a world, evaluated in creation order in FramePhase::Animation.
class AnimationSystem : public WorldService {
public:
    explicit AnimationSystem(World& world) {
        hook_ = world.AddPhaseHook(FramePhase::Animation, [this] { Run(); });
    }
    void Add(Animator* a) { animators_.Add(a); }
    void Remove(Animator* a) { animators_.Remove(a); }

private:
    void Run() {
        float dt = Time::deltaTime();
        // Animators created by a hook wait for the next frame.
        size_t n = animators_.size();
        for (size_t i = 0; i < n; ++i) {
            Animator* a = animators_[i];
            if (!a || !a->isActiveAndEnabled()) continue;
            // A throwing hook costs its own animator the rest of this step; the animators after it
            // still run.
            try {
                a->Evaluate(dt);
            } catch (const std::exception& e) {
                Debug::LogException(e.what());
            }
        }
        // Done after the loop, so that positions do not shift while i walks the list.
        animators_.CompactIfSparse(32, 2);
    }
    SlotList<Animator, &Animator::slot_> animators_;
    // Its callback captures this. Being declared last, it is destroyed before animators_.
    Subscription hook_;
};

// -- Animator ------------------------------------------------------------------------------------------

Animator::Animator(const Animator& other)
    : ComponentOf(other), controllerPath(other.controllerPath), speed(other.speed),
      controller_(other.controller_), controllerResolved_(other.controllerResolved_),
      override_(other.override_) {}

Animator::~Animator() = default;

// Animators on asset objects stay out of the system, so they are not evaluated each frame.
void Animator::OnAttached() {
    GameObject* go = gameObject();
    if (go && !go->IsAsset()) go->world()->GetService<AnimationSystem>().Add(this);
}

// A negative slot_ means the animator is in no list, as on an asset.
void Animator::OnDetaching() {
    if (slot_ < 0) return;
    if (GameObject* go = gameObject())
        if (auto* sys = go->world()->FindService<AnimationSystem>()) sys->Remove(this);
}

// Keys absent from the data keep their present values. Clearing both controller fields makes the
// next lookup use the new path.
void Animator::Load(const nlohmann::json& d) {
    controllerPath = d.value("controller", controllerPath);
    speed = d.value("speed", speed);
    controllerResolved_ = false;
    controller_ = nullptr;
}

int Animator::StringToHash(std::string_view name) {
    return AnimatorController::StateHash(name);
}

const AnimatorController* Animator::runtimeAnimatorController() {
    if (!controllerResolved_) {
        // Set before loading, so a missing asset is looked up and reported once, not on every
        // call.
        controllerResolved_ = true;
        if (!controller_ && !controllerPath.empty()) {
            controller_ = Resources::LoadAsset<AnimatorController>(controllerPath);
            if (!controller_) Debug::LogError("the animator controller is missing: " + controllerPath);
        }
    }
    return controller_;
}

void Animator::SetController(const AnimatorController* controller) {
    controller_ = controller;
    controllerResolved_ = true;
    // Makes the next Bind() rebuild layers, parameters and hooks for the new controller.
    // CallHooks() also reads this flag to notice a swap made inside a hook.
    bound_ = false;
    Rebind();
}

void Animator::SetOverrideController(std::shared_ptr<AnimatorOverrideController> controller) {
    override_ = std::move(controller);
    // An override made for another controller brings that controller along, which unbinds; Bind()
    // then resolves the timings. With the same controller the states keep running and just their
    // timings are redone, and a null override brings back the clips' own.
    if (override_ && override_->runtimeAnimatorController &&
        override_->runtimeAnimatorController != controller_)
        SetController(override_->runtimeAnimatorController);
    if (bound_) ResolveTimings();
}

void Animator::ResolveTimings() {
    // Remembered so that RefreshTimings() repeats this work only after the override has changed.
    if (override_) overrideVersion_ = override_->version();
    if (!controller_) return;
    for (size_t l = 0; l < layers_.size(); ++l)
        for (size_t s = 0; s < layers_[l].states.size(); ++s) {
            const auto& st = controller_->layers[l].states[s];
            auto& run = layers_[l].states[s];
            // The controller's own timing is written first, so a clip no longer overridden falls
            // back to it. If a 2 s clip is overridden by one of 0.5 s, length becomes 2 and then
            // 0.5.
            controller_->StateTiming(st, run.length, run.loop);
            if (override_ && !st.clip.empty())
                if (auto clip = override_->Get(st.clip)) {
                    run.length = clip->length;
                    run.loop = clip->loop;
                }
        }
}

bool Animator::Bind() {
    // A bind that found no controller also counts as bound, so later calls return false here
    // without trying again.
    if (bound_) return controller_ != nullptr;
    const AnimatorController* c = runtimeAnimatorController();
    bound_ = true;
    layers_.clear();
    params_.clear();
    if (!c) return false;
    for (const auto& p : c->parameters)
        params_.push_back(p.defaultValue);
    layers_.resize(c->layers.size());
    for (size_t l = 0; l < c->layers.size(); ++l) {
        auto& run = layers_[l];
        run.states.resize(c->layers[l].states.size());
        for (size_t s = 0; s < c->layers[l].states.size(); ++s)
            for (const auto& proto : c->layers[l].states[s].behaviours)
                run.states[s].behaviours.push_back(proto->Clone());
    }
    // Must follow the sizing above, since it indexes layers_ by the controller's layers and
    // states.
    ResolveTimings();
    return true;
}

// Hook objects are kept and get no OnStateExit. With current at -1, the next Evaluate() enters the
// default state unless a Play() or a transition comes first.
void Animator::Rebind() {
    if (!bound_) return; // binds lazily with fresh state anyway
    const AnimatorController* c = controller_;
    if (!c) return;
    params_.clear();
    for (const auto& p : c->parameters)
        params_.push_back(p.defaultValue);
    for (auto& l : layers_) {
        l.current = -1;
        l.normalizedTime = 0;
        l.pendingPlay = -1;
    }
}

// One float holds a parameter of whatever kind, so integers are converted both ways and bools are
// 1 or 0. The pointer goes into params_ and must not be kept past a rebind.
float* Animator::Param(std::string_view name, AnimatorParameterType type) {
    if (!Bind()) return nullptr;
    int i = controller_->ParameterIndex(name);
    if (i < 0) {
        Debug::LogWarning("Parameter '" + std::string(name) + "' does not exist.");
        return nullptr;
    }
    return &params_[static_cast<size_t>(i)];
}

void Animator::SetInteger(std::string_view n, int v) {
    if (float* p = Param(n, AnimatorParameterType::Int)) *p = static_cast<float>(v);
}
// An unknown name or a missing controller reads as 0, and as false in GetBool().
int Animator::GetInteger(std::string_view n) {
    float* p = Param(n, AnimatorParameterType::Int);
    return p ? static_cast<int>(*p) : 0;
}
void Animator::SetFloat(std::string_view n, float v) {
    if (float* p = Param(n, AnimatorParameterType::Float)) *p = v;
}
float Animator::GetFloat(std::string_view n) {
    float* p = Param(n, AnimatorParameterType::Float);
    return p ? *p : 0.0f;
}
void Animator::SetBool(std::string_view n, bool v) {
    if (float* p = Param(n, AnimatorParameterType::Bool)) *p = v ? 1.0f : 0.0f;
}
bool Animator::GetBool(std::string_view n) {
    float* p = Param(n, AnimatorParameterType::Bool);
    return p && *p != 0;
}
void Animator::SetTrigger(std::string_view n) {
    SetBool(n, true);
}
void Animator::ResetTrigger(std::string_view n) {
    SetBool(n, false);
}

int Animator::layerCount() {
    return Bind() ? static_cast<int>(layers_.size()) : 0;
}

bool Animator::HasState(int layer, std::string_view stateName) {
    return Bind() && controller_->StateIndex(layer, stateName) >= 0;
}

void Animator::Play(std::string_view stateName, int layer, float normalizedTime) {
    if (!Bind()) return;
    if (layer < 0) {
        // The loop ends once layer is set, so the lowest layer wins: a name found in layers 1 and
        // 2 gives 1.
        for (size_t l = 0; l < layers_.size() && layer < 0; ++l)
            if (controller_->StateIndex(static_cast<int>(l), stateName) >= 0) layer = static_cast<int>(l);
    }
    int s = controller_->StateIndex(layer, stateName);
    if (s < 0) {
        Debug::LogWarning("Animator.Play: state could not be found: " + std::string(stateName));
        return;
    }
    auto& run = layers_[static_cast<size_t>(layer)];
    // Only noted here; a second Play() on the layer before the next evaluation replaces the first.
    run.pendingPlay = s;
    run.pendingTime = normalizedTime;
}

AnimatorStateInfo Animator::Info(int layer, int state) const {
    AnimatorStateInfo info;
    if (!controller_ || state < 0) return info;
    const auto& st = controller_->layers[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    const auto& run = layers_[static_cast<size_t>(layer)].states[static_cast<size_t>(state)];
    float length = run.length;
    bool loop = run.loop;
    info.name = st.name;
    info.shortNameHash = st.hash;
    info.speed = st.speed;
    // The time the state takes at its own speed: a 2 s clip at speed 2 or -2 reports 1 s. Speed 0
    // keeps the clip length and avoids a division by zero.
    info.length = st.speed != 0 ? length / std::fabs(st.speed) : length;
    info.loop = loop;
    info.normalizedTime = layers_[static_cast<size_t>(layer)].normalizedTime;
    return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) {
    // A layer out of range, like a missing controller, gives a default info.
    if (!Bind() || layer < 0 || static_cast<size_t>(layer) >= layers_.size()) return {};
    RefreshTimings();
    return Info(layer, layers_[static_cast<size_t>(layer)].current);
}

// c.parameter must be a valid index into params_, as it is not checked here. Greater and Less are
// strict: with threshold 5, a value of 5 meets neither.
bool Animator::ConditionHolds(const AnimatorController::Condition& c) const {
    float v = params_[static_cast<size_t>(c.parameter)];
    switch (c.mode) {
    case AnimatorConditionMode::If:
        return v != 0;
    case AnimatorConditionMode::IfNot:
        return v == 0;
    case AnimatorConditionMode::Greater:
        return v > c.threshold;
    case AnimatorConditionMode::Less:
        return v < c.threshold;
    case AnimatorConditionMode::Equals:
        return v == c.threshold;
    case AnimatorConditionMode::NotEqual:
        return v != c.threshold;
    }
    return false;
}

// The first match in the controller's order wins. The result may lie outside the layer's states,
// so Evaluate() checks it.
int Animator::FindTransition(int layer) const {
    const auto& def = controller_->layers[static_cast<size_t>(layer)];
    const auto& run = layers_[static_cast<size_t>(layer)];
    // Transitions from any state are checked before the current state's own.
    for (int pass = 0; pass < 2; ++pass)
        for (const auto& t : def.transitions) {
            if (pass == 0 ? t.from != -1 : t.from != run.current) continue;
            // Without this, an any-state transition whose conditions stay true would enter its
            // target again on every frame.
            if (t.from == -1 && t.to == run.current) continue;
            // A negative exitTime means there is none. With 0.75, a state at 0.5 must wait; since
            // normalized time keeps growing past 1, the test stays met in later loops.
            if (t.exitTime >= 0 && (run.current < 0 || run.normalizedTime < t.exitTime)) continue;
            bool ok = true;
            for (const auto& c : t.conditions)
                if (!ConditionHolds(c)) {
                    ok = false;
                    break;
                }
            // A transition without conditions gets here with ok still true, so it fires as soon as
            // its exit time allows.
            if (ok) return t.to;
        }
    return -1;
}

template <class F>
bool Animator::CallHooks(int layer, int state, F&& f) {
    // A hook may destroy this object at once or swap the controller: check after each.
    Handle<Animator> self(this);
    auto& hooks = layers_[static_cast<size_t>(layer)].states[static_cast<size_t>(state)].behaviours;
    for (size_t i = 0; i < hooks.size(); ++i) {
        // Built anew for each hook, since the one before may have changed the timings.
        AnimatorStateInfo info = Info(layer, state);
        f(*hooks[i], info);
        // self is tested first because bound_ belongs to an object that may be gone. False tells
        // Evaluate() to return at once, without touching members or the remaining layers.
        if (!self || !bound_) return false;
    }
    return true;
}

void Animator::Evaluate(float dt) {
    if (!Bind()) return;
    RefreshTimings();
    for (size_t li = 0; li < layers_.size(); ++li) {
        int l = static_cast<int>(li);
        auto& run = layers_[li];
        int target = -1;
        float startTime = 0;
        // A pending Play() goes ahead of transitions and also restarts the state already playing,
        // with its exit and enter hooks.
        if (run.pendingPlay >= 0) {
            target = run.pendingPlay;
            startTime = run.pendingTime;
            // Cleared before the hooks run, so a Play() made in one of them is kept for the next
            // evaluation.
            run.pendingPlay = -1;
        } else {
            target = FindTransition(l);
            if (target < 0 && run.current < 0) target = controller_->layers[li].defaultState;
            // An index outside the layer counts as no target, for instance default state 0 in a
            // layer without states.
            if (target >= 0 && static_cast<size_t>(target) >= controller_->layers[li].states.size())
                target = -1;
        }
        if (target >= 0) {
            if (run.current >= 0) {
                int old = run.current;
                if (!CallHooks(l, old, [&](StateMachineBehaviour& h, const AnimatorStateInfo& info) {
                        h.OnStateExit(*this, info, l);
                    }))
                    return;
            }
            // Changed only after the exit hooks, which therefore still see the old state's time,
            // and before the enter hooks, which see the start time.
            run.current = target;
            run.normalizedTime = startTime;
            if (!CallHooks(l, target, [&](StateMachineBehaviour& h, const AnimatorStateInfo& info) {
                    h.OnStateEnter(*this, info, l);
                }))
                return;
            continue;
        }
        if (run.current < 0) continue;
        AnimatorStateInfo info = Info(l, run.current);
        // A state of zero length keeps its time, as there is nothing to divide by.
        if (info.length > 0) run.normalizedTime += dt * speed * info.speed / info.length;
        bool ik = controller_->layers[li].ikPass;
        // Held in a local because a hook may call Rebind(), which sets current to -1; the
        // remaining hook calls still need a valid state index.
        int cur = run.current;
        if (!CallHooks(l, cur, [&](StateMachineBehaviour& h, const AnimatorStateInfo& i) {
                h.OnStateUpdate(*this, i, l);
            }))
            return;
        if (!CallHooks(l, cur, [&](StateMachineBehaviour& h, const AnimatorStateInfo& i) {
                h.OnStateMove(*this, i, l);
            }))
            return;
        if (ik && !CallHooks(l, cur, [&](StateMachineBehaviour& h, const AnimatorStateInfo& i) {
                h.OnStateIK(*this, i, l);
            }))
            return;
    }
}

} // namespace engine
