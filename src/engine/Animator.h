#pragma once
// Animation state machines without poses: a controller asset lists layers of named
// states (clip length, loop flag, speed, attached state hooks) and transitions on
// parameters; an Animator on an object plays it. Animators are evaluated once per
// frame in FramePhase::Animation, after Update, coroutines and tweens:
//   1. a pending Play, else the first matching transition, switches the state:
//      OnStateExit on the old state's hooks, then OnStateEnter on the new one (the
//      entry frame does not advance time);
//   2. otherwise time advances by deltaTime x speed / clip length and the hooks get
//      OnStateUpdate (normalized time: 0 at the start, 1 at the end of the first
//      play, growing past 1 whether or not the clip loops), OnStateMove, and
//      OnStateIK on layers with an IK pass.
// A Play or parameter change made inside a hook is seen in the next frame.
//
// The controller, its file and the hook types are in AnimatorController.h.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/AnimatorController.h"
#include "engine/Component.h"

namespace engine {

class Animator : public ComponentOf<Animator, Behaviour> {
public:
    static constexpr const char* kTypeName = "Animator";

    Animator() = default;
    Animator(const Animator& other);
    ~Animator() override;

    /// Resource path of the controller asset (prefab property "controller").
    std::string controllerPath;
    float speed = 1;

    // -- controller ----------------------------------------------------------------------
    /// The controller in use (loaded from controllerPath on first need); null if none.
    const AnimatorController* runtimeAnimatorController();
    /// Uses the controller from now on (the caller keeps it alive); rebinds.
    void SetController(const AnimatorController* controller);
    void SetOverrideController(std::shared_ptr<AnimatorOverrideController> controller);
    const std::shared_ptr<AnimatorOverrideController>& overrideController() const { return override_; }

    // -- parameters -------------------------------------------------------------------------
    void SetInteger(std::string_view name, int value);
    int GetInteger(std::string_view name);
    void SetFloat(std::string_view name, float value);
    float GetFloat(std::string_view name);
    void SetBool(std::string_view name, bool value);
    bool GetBool(std::string_view name);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);

    // -- states -----------------------------------------------------------------------------
    /// Starts the named state on the layer (-1: the first layer that has it) at the
    /// normalized time at the next evaluation, as a new entry into it.
    void Play(std::string_view stateName, int layer = -1, float normalizedTime = 0);
    AnimatorStateInfo GetCurrentAnimatorStateInfo(int layer);
    bool HasState(int layer, std::string_view stateName);
    int layerCount();
    /// The hooks of this animator of type T (first match), for tests and tools.
    template <class T>
    T* GetBehaviour() {
        for (auto& layer : layers_)
            for (auto& st : layer.states)
                for (auto& b : st.behaviours)
                    if (auto* t = dynamic_cast<T*>(b.get())) return t;
        return nullptr;
    }
    /// Every hook of type T, in layer and state order.
    template <class T>
    std::vector<T*> GetBehaviours() {
        std::vector<T*> out;
        for (auto& layer : layers_)
            for (auto& st : layer.states)
                for (auto& b : st.behaviours)
                    if (auto* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }

    /// One evaluation step of dt seconds (the frame phase calls it; tests may too).
    void Evaluate(float dt);
    /// Back to no state and default parameters, as when the object is enabled again.
    void Rebind();

    static int StringToHash(std::string_view name);

    void Load(const nlohmann::json& data) override;

protected:
    void OnAttached() override;
    void OnDetaching() override;
    void OnEnable() override { Rebind(); }

private:
    struct StateRun {
        std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;
        float length = 1; // clip length and loop flag, with overrides applied
        bool loop = false;
    };
    /// Resolves every state's clip timing (at bind time and when overrides change).
    void ResolveTimings();
    void RefreshTimings() {
        if (override_ && override_->version() != overrideVersion_) ResolveTimings();
    }
    unsigned overrideVersion_ = 0;
    struct LayerRun {
        int current = -1;
        float normalizedTime = 0;
        int pendingPlay = -1;
        float pendingTime = 0;
        std::vector<StateRun> states;
    };
    bool Bind();
    AnimatorStateInfo Info(int layer, int state) const;
    int FindTransition(int layer) const;
    bool ConditionHolds(const AnimatorController::Condition& c) const;
    float* Param(std::string_view name, AnimatorParameterType type);
    template <class F>
    bool CallHooks(int layer, int state, F&& f);

    const AnimatorController* controller_ = nullptr;
    bool controllerResolved_ = false; // controllerPath was looked up
    std::shared_ptr<AnimatorOverrideController> override_;
    bool bound_ = false;
    std::vector<float> params_;
    std::vector<LayerRun> layers_;
    int slot_ = -1; // index in the world's animator list
    friend class AnimationSystem;
};

} // namespace engine
