/*
 * Builds the data an animator plays: clips as timing, a controller parsed from JSON, and a table
 * of replacement clips. LoadFromJson reads parameters, then clips, then each layer's states and
 * transitions, turning names into indexes as it goes. Hooks named in a state come from the
 * per-world registry, so their types must be registered before a controller is loaded. Unresolved
 * hooks, transitions and conditions are logged and left out, and the load goes on.
 */
#include "engine/AnimatorController.h"

#include <algorithm>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "engine/Debug.h"
#include "engine/World.h"

namespace engine {

// -- clips ----------------------------------------------------------------------------------------

std::shared_ptr<AnimationClip> AnimationClip::Create(std::string name, float length, bool loop) {
    auto c = std::make_shared<AnimationClip>();
    c->SetName(std::move(name));
    c->length = length;
    c->loop = loop;
    return c;
}

// The cache key is the path without its suffix. A cached object of another type fails the cast and
// counts as a miss. Null results are not cached, so a later call reads the file again.
std::shared_ptr<AnimationClip> AnimationClip::Load(std::string_view path) {
    if (auto cached = std::dynamic_pointer_cast<AnimationClip>(Resources::FindShared(path))) return cached;
    const std::string file = std::string(path) + std::string(ResourceType<AnimationClip>::kSuffix);
    auto json = Resources::ReadJsonFile(file);
    if (!json || !json->is_object()) return nullptr;
    std::shared_ptr<AnimationClip> clip;
    // value throws when a key holds the wrong type, such as a text length; a missing key just
    // takes its default, 1 second and no loop.
    try {
        clip = Create(Resources::LeafName(path), json->value("length", 1.0f), json->value("loop", false));
    } catch (const std::exception& e) {
        Debug::LogError("bad clip in " + file + ": " + e.what());
        return nullptr;
    }
    Resources::CacheShared(path, clip);
    return clip;
}

// -- hook registry --------------------------------------------------------------------------------

namespace {
// Per world, like the component types.
struct HookTypes {
    std::map<std::string, StateMachineBehaviourRegistry::Factory, std::less<>> table;
};
auto& HookTable() {
    return WorldLocal<HookTypes>().table;
}
} // namespace

// A second registration under the same name replaces the first.
void StateMachineBehaviourRegistry::Register(std::string name, Factory factory) {
    HookTable()[std::move(name)] = std::move(factory);
}

std::unique_ptr<StateMachineBehaviour> StateMachineBehaviourRegistry::Create(std::string_view name) {
    auto it = HookTable().find(name);
    return it == HookTable().end() ? nullptr : it->second();
}

// -- controller -------------------------------------------------------------------------------------

namespace {
// Any other text, "int" included, becomes Int, so a misspelt type raises no error.
AnimatorParameterType ParseType(const std::string& s) {
    if (s == "float") return AnimatorParameterType::Float;
    if (s == "bool") return AnimatorParameterType::Bool;
    if (s == "trigger") return AnimatorParameterType::Trigger;
    return AnimatorParameterType::Int;
}
// Unrecognised text falls back to Equals in the same way, and matching is case-sensitive:
// "greater" gives Equals.
AnimatorConditionMode ParseMode(const std::string& s) {
    if (s == "If") return AnimatorConditionMode::If;
    if (s == "IfNot") return AnimatorConditionMode::IfNot;
    if (s == "Greater") return AnimatorConditionMode::Greater;
    if (s == "Less") return AnimatorConditionMode::Less;
    if (s == "NotEqual") return AnimatorConditionMode::NotEqual;
    return AnimatorConditionMode::Equals;
}
} // namespace

int AnimatorController::StateHash(std::string_view name) {
    // FNV-1a: stable across runs, so hashes may be stored in data.
    uint32_t h = 2166136261u;
    // Bytes are taken as unsigned so that a character above 127 is not sign-extended into the
    // upper bits, which would make the hash depend on the platform's char.
    for (unsigned char c : name) {
        h ^= c;
        h *= 16777619u;
    }
    // The upper half of the 32-bit range comes out negative: "a" hashes to 3826002220, returned as
    // -468965076.
    return static_cast<int>(h);
}

// Parameters and layers are appended and nothing is cleared, so a second call on the same object
// adds to the first. A value of the wrong JSON type throws out of this method.
void AnimatorController::LoadFromJson(const nlohmann::json& d) {
    for (const auto& p : d.value("parameters", nlohmann::json::array())) {
        Parameter param;
        param.name = p.value("name", std::string());
        param.type = ParseType(p.value("type", std::string("int")));
        if (auto it = p.find("default"); it != p.end())
            param.defaultValue = it->is_boolean() ? (it->get<bool>() ? 1.0f : 0.0f) : it->get<float>();
        parameters.push_back(std::move(param));
    }
    if (auto it = d.find("clips"); it != d.end() && it->is_object())
        for (auto& [name, c] : it->items())
            clips[name] = AnimationClip::Create(name, c.value("length", 1.0f), c.value("loop", false));
    for (const auto& l : d.value("layers", nlohmann::json::array())) {
        Layer layer;
        layer.name = l.value("name", std::string("Base Layer"));
        layer.ikPass = l.value("ikPass", false);
        for (const auto& s : l.value("states", nlohmann::json::array())) {
            State st;
            st.name = s.value("name", std::string());
            st.hash = StateHash(st.name);
            st.clip = s.value("clip", std::string());
            st.length = s.value("length", 1.0f);
            st.loop = s.value("loop", false);
            st.speed = s.value("speed", 1.0f);
            for (const auto& b : s.value("behaviours", nlohmann::json::array())) {
                std::string type = b.value("type", std::string());
                auto hook = StateMachineBehaviourRegistry::Create(type);
                if (!hook) {
                    Debug::LogError("unknown state behaviour type " + type + " in " + name());
                    continue;
                }
                hook->Load(b);
                st.behaviours.push_back(std::move(hook));
            }
            layer.states.push_back(std::move(st));
        }
        // Looks only at the layer being built, so it must run after the states loop. With
        // duplicate names the first state wins.
        auto stateIndex = [&](const std::string& n) {
            for (size_t i = 0; i < layer.states.size(); ++i)
                if (layer.states[i].name == n) return static_cast<int>(i);
            return -1;
        };
        std::string def = l.value("defaultState", std::string());
        // An unknown default name gives -1, which max lifts to 0, the first state. A layer without
        // states also ends up with 0, so the index needs a bounds check before use.
        layer.defaultState = def.empty() ? 0 : std::max(0, stateIndex(def));
        for (const auto& t : l.value("transitions", nlohmann::json::array())) {
            Transition tr;
            std::string from = t.value("from", std::string("Any"));
            tr.from = from == "Any" ? -1 : stateIndex(from);
            tr.to = stateIndex(t.value("to", std::string()));
            tr.exitTime = t.value("exitTime", -1.0f);
            // Both "Any" and an unknown source leave from at -1, so the text is compared as well;
            // otherwise a misspelt source would become a transition from any state.
            if (tr.to < 0 || (from != "Any" && tr.from < 0)) {
                Debug::LogError("bad transition in " + name() + ": " + t.dump());
                continue;
            }
            for (const auto& c : t.value("conditions", nlohmann::json::array())) {
                Condition cond;
                cond.parameter = ParameterIndex(c.value("parameter", std::string()));
                cond.mode = ParseMode(c.value("mode", std::string("Equals")));
                cond.threshold = c.value("threshold", 0.0f);
                if (cond.parameter < 0) {
                    Debug::LogError("unknown parameter in " + name() + ": " + c.dump());
                    continue;
                }
                tr.conditions.push_back(cond);
            }
            layer.transitions.push_back(std::move(tr));
        }
        layers.push_back(std::move(layer));
    }
}

int AnimatorController::ParameterIndex(std::string_view n) const {
    for (size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == n) return static_cast<int>(i);
    return -1;
}

int AnimatorController::StateIndex(int layer, std::string_view n) const {
    if (layer < 0 || static_cast<size_t>(layer) >= layers.size()) return -1;
    const auto& states = layers[static_cast<size_t>(layer)].states;
    for (size_t i = 0; i < states.size(); ++i)
        if (states[i].name == n) return static_cast<int>(i);
    return -1;
}

// A named clip found in the controller overrides the state's own numbers; an empty or unknown name
// keeps them. A state with length 1 naming a clip of 0.8 seconds reports 0.8. Speed is not applied
// here.
void AnimatorController::StateTiming(const State& s, float& length, bool& loop) const {
    length = s.length;
    loop = s.loop;
    if (s.clip.empty()) return;
    if (auto it = clips.find(s.clip); it != clips.end() && it->second) {
        length = it->second->length;
        loop = it->second->loop;
    }
}

// -- override controller ------------------------------------------------------------------------

int AnimatorOverrideController::overridesCount() const {
    // Counts the controller's clips, replaced or not, which equals the number of pairs
    // GetOverrides returns.
    return runtimeAnimatorController ? static_cast<int>(runtimeAnimatorController->clips.size()) : 0;
}

void AnimatorOverrideController::GetOverrides(std::vector<ClipPair>& out) const {
    out.clear();
    if (!runtimeAnimatorController) return;
    for (const auto& [name, clip] : runtimeAnimatorController->clips)
        out.emplace_back(clip, Get(name));
}

// Entries without a base are skipped, and a null replacement removes the override.
void AnimatorOverrideController::ApplyOverrides(const std::vector<ClipPair>& pairs) {
    for (const auto& [base, clip] : pairs)
        if (base) Set(base->name(), clip);
}

std::shared_ptr<AnimationClip> AnimatorOverrideController::Get(std::string_view n) const {
    auto it = overrides_.find(n);
    return it == overrides_.end() ? nullptr : it->second;
}

// The version rises on each call, even when the same clip is set again or there was nothing to
// erase.
void AnimatorOverrideController::Set(std::string_view n, std::shared_ptr<AnimationClip> clip) {
    ++version_;
    if (clip)
        overrides_[std::string(n)] = std::move(clip);
    else if (auto it = overrides_.find(n); it != overrides_.end())
        overrides_.erase(it);
}

} // namespace engine
