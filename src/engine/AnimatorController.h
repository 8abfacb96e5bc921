#pragma once
// What an animator plays: clips as timing, the controller asset (layers of named
// states with their hooks and the transitions between them, on parameters), the hook
// types by name, and the override of a controller's clips. Loading only: Animator
// (Animator.h) runs them.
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

#include "engine/Object.h"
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
    /// A state name's hash (Animator::StringToHash), the same in every run.
    static int StateHash(std::string_view name);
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

} // namespace engine
