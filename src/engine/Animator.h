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
// Controller file "<path>.asset.json":
//   { "parameters": [ {"name": "State", "type": "int", "default": 5} ],
//     "clips": { "Attack": {"length": 0.8, "loop": false} },
//     "layers": [ { "name": "Base Layer", "defaultState": "Idle", "ikPass": false,
//        "states": [ {"name": "Attack", "clip": "Attack", "speed": 1,
//                     "behaviours": [ {"type": "AttackMachineBehaviour"} ]} ],
//        "transitions": [ {"from": "Any", "to": "Attack", "exitTime": 0,
//                          "conditions": [ {"parameter": "State", "mode": "Equals", "threshold": 2} ]} ] } ]
//                          }
// A state may give "length" and "loop" itself instead of naming a clip.

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/Component.h"
#include "engine/Resources.h"

namespace engine {

class Animator;

/// A clip as far as timing goes: its name, length in seconds and loop flag.
class AnimationClip : public Object {
public:
    float length = 1;
    bool loop = false;
    static std::shared_ptr<AnimationClip> Create(std::string name, float length, bool loop);
    /// The clip file "<path>.anim.json" ({"length": s, "loop": b}), cached per world
    /// until Resources::UnloadUnusedAssets finds it unused; null if missing.
    static std::shared_ptr<AnimationClip> Load(std::string_view path);
    /// Resources::LoadAll<AnimationClip>: every clip directly under the folder.
    static std::vector<std::shared_ptr<AnimationClip>> LoadAll(std::string_view folder);
};

template <>
struct ResourceType<AnimationClip> {
    static constexpr std::string_view kSuffix = ".anim.json";
    static std::shared_ptr<AnimationClip> Load(std::string_view path) { return AnimationClip::Load(path); }
};

inline std::vector<std::shared_ptr<AnimationClip>> AnimationClip::LoadAll(std::string_view folder) {
    return Resources::LoadAll<AnimationClip>(folder);
}

struct AnimatorStateInfo {
    std::string_view name;
    int shortNameHash = 0;
    float normalizedTime = 0;
    /// Clip length divided by the state speed, in seconds.
    float length = 0;
    float speed = 1;
    bool loop = false;
    bool IsName(std::string_view n) const { return name == n; }
    /// The text form in log lines.
    std::string ToString() const { return "engine.AnimatorStateInfo"; }
};

/// Hooks attached to an animation state. Every Animator gets its own copies of the
/// controller's hooks, so a hook may keep per-object fields.
class StateMachineBehaviour {
public:
    virtual ~StateMachineBehaviour() = default;
    virtual void OnStateEnter(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateUpdate(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    virtual void OnStateExit(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    /// The root-motion pass, every updated frame.
    virtual void OnStateMove(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    /// The inverse-kinematics pass, on layers whose IK pass is on.
    virtual void OnStateIK(Animator& animator, const AnimatorStateInfo& stateInfo, int layerIndex) {}
    /// Designer properties from the controller file.
    virtual void Load(const nlohmann::json& data) {}
    virtual std::unique_ptr<StateMachineBehaviour> Clone() const = 0;
    virtual const char* TypeName() const = 0;
};

/// Gives a hook type its Clone and TypeName.
template <class Derived, class Base = StateMachineBehaviour>
class StateMachineBehaviourOf : public Base {
public:
    std::unique_ptr<StateMachineBehaviour> Clone() const override {
        return std::make_unique<Derived>(static_cast<const Derived&>(*this));
    }
    const char* TypeName() const override { return Derived::kTypeName; }
};

/// Hook types by name, so controller files can name them.
class StateMachineBehaviourRegistry {
public:
    using Factory = std::function<std::unique_ptr<StateMachineBehaviour>()>;
    static void Register(std::string name, Factory factory);
    template <class T>
    static void Register() {
        Register(T::kTypeName, [] { return std::make_unique<T>(); });
    }
    static std::unique_ptr<StateMachineBehaviour> Create(std::string_view name);
};

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

/// The controller asset: parameters, clips, layers of states and transitions.
class AnimatorController : public ScriptableAsset {
public:
    struct Parameter {
        std::string name;
        AnimatorParameterType type = AnimatorParameterType::Int;
        float defaultValue = 0;
    };
    struct Condition {
        int parameter = -1;
        AnimatorConditionMode mode = AnimatorConditionMode::Equals;
        float threshold = 0;
    };
    struct Transition {
        int from = -1; // -1: from any state (never to the state already playing)
        int to = -1;
        float exitTime = -1; // normalized time the source must reach; <0: none
        std::vector<Condition> conditions;
    };
    struct State {
        std::string name;
        int hash = 0;
        std::string clip; // clip name, "" when the state gives its own timing
        float length = 1;
        bool loop = false;
        float speed = 1;
        std::vector<std::unique_ptr<StateMachineBehaviour>> behaviours;
    };
    struct Layer {
        std::string name;
        int defaultState = 0;
        bool ikPass = false;
        std::vector<State> states;
        std::vector<Transition> transitions;
    };

    std::vector<Parameter> parameters;
    std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> clips;
    std::vector<Layer> layers;

    void LoadFromJson(const nlohmann::json& data) override;
    int ParameterIndex(std::string_view name) const;
    int StateIndex(int layer, std::string_view name) const;
    /// Clip length and loop flag of a state, as the controller has them.
    void StateTiming(const State& s, float& length, bool& loop) const;
};

/// Replaces a controller's clips by name.
class AnimatorOverrideController : public Object {
public:
    using ClipPair = std::pair<std::shared_ptr<AnimationClip>, std::shared_ptr<AnimationClip>>;

    AnimatorOverrideController() = default;
    explicit AnimatorOverrideController(const AnimatorController* controller)
        : runtimeAnimatorController(controller) {}

    /// The controller whose clips are replaced (owned by the resources cache or a caller).
    const AnimatorController* runtimeAnimatorController = nullptr;
    int overridesCount() const;
    /// (base clip, replacement or null) for every clip of the controller.
    void GetOverrides(std::vector<ClipPair>& overrides) const;
    void ApplyOverrides(const std::vector<ClipPair>& overrides);
    std::shared_ptr<AnimationClip> Get(std::string_view baseClipName) const;
    void Set(std::string_view baseClipName, std::shared_ptr<AnimationClip> clip);

    /// Changes with every Set, so animators notice new clips.
    unsigned version() const { return version_; }

private:
    std::map<std::string, std::shared_ptr<AnimationClip>, std::less<>> overrides_;
    unsigned version_ = 0;
};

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
