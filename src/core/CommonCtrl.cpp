/*
 * Runs the start and shutdown steps and hands out the fixed scene objects. The look-ups share one
 * pattern: a handle in a per-world cache is tried first, and the scene is searched by path when it
 * yields nothing. Callers must be ready for null, because an object missing from the scene is
 * passed on as such. The boot hooks live in the same cache, so they belong to one world and have
 * to be installed there before the start step runs.
 */
#include "core/CommonCtrl.h"

#include <bit>
#include <cstdint>

#include "engine/Application.h"
#include "engine/Canvas.h"
#include "engine/World.h"

using namespace engine;

namespace {

// Holds handles rather than raw pointers, so that a destroyed object shows up as null instead of a
// dangling address.
struct Cache {
    Handle<Transform> container, scene, boss, monster, sceneContainer;
    Handle<GameObject> first, second, third, sceneContainerObj, sceneCameraObj;
    Handle<Camera> uiCamera, sceneCamera;
    CommonCtrl::BootHooks hooks;
};

// The scene lookups and boot hooks of the current world.
Cache& C() {
    return WorldLocal<Cache>();
}

/// Returns the cached object, or looks it up and caches it when found.
template <class T, class F>
T* Cached(Handle<T>& slot, F&& find) {
    if (T* t = slot.Get()) return t;
    T* found = find();
    // A miss is not remembered: an object created later is found by the next call, at the price of
    // a search per call until then.
    if (found) slot = Handle<T>(found);
    return found;
}

Transform* FindTrans(std::string_view path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->transform() : nullptr;
}

// Looks at direct children only and returns the first with that name; deeper descendants are not
// searched.
Transform* ChildOf(Transform* parent, std::string_view name) {
    if (!parent) return nullptr;
    for (Transform* c : parent->children())
        if (c->gameObject()->name() == name) return c;
    return nullptr;
}

} // namespace

// The reference points into the current world's cache, so hooks set through it do not carry over
// to another world.
CommonCtrl::BootHooks& CommonCtrl::Hooks() {
    return C().hooks;
}

void CommonCtrl::OnAwaken() {
    Application::SetRunInBackground(true);
    Screen::SetSleepTimeout(Screen::NeverSleep);
    Input::SetMultiTouchEnabled(false);
    InitParam();
}

// For example, 1080x1920 gives 0.5625 and so 1, while 1080x2400 gives 0.45 and so 0. The casts
// prevent integer division, which would turn both ratios into 0.
float CommonCtrl::MatchFactor(int width, int height) {
    float aspect = static_cast<float>(width) / static_cast<float>(height);
    // Being the float nearest to 6/13, it equals the quotient of an exact 6:13 screen such as
    // 1080x2340, which therefore gets 1.
    const float reference = std::bit_cast<float>(uint32_t{0x3EEC4EC5}); // 6/13 as a 32-bit float
    return aspect >= reference ? 1.0f : 0.0f;
}

void CommonCtrl::InitParam() {
    float factor = MatchFactor(Screen::width(), Screen::height());
    // A missing layer, or one without a scaler, is skipped and the others are still set. The
    // factor comes from the screen size at this moment, so a later size change needs another call.
    for (GameObject* layer : {FirstLayerObj(), SecondLayerObj(), ThirdLayerObj()}) {
        if (!layer) continue;
        if (auto* scaler = layer->GetComponent<CanvasScaler>()) {
            scaler->matchWidthOrHeight = factor;
            scaler->Apply();
        }
    }
}

// The configuration manager starts before the game tables, and the loading screen opens last. Each
// hook is tested because calling an empty std::function throws.
void CommonCtrl::OnStartn() {
    auto& h = Hooks();
    if (h.startConfigureManager) h.startConfigureManager();
    if (h.startConfigData) h.startConfigData();
    if (h.openLoadingPanel) h.openLoadingPanel();
}

void CommonCtrl::OnDestroyn() {
    auto& c = C();
    // Disposal runs while the layer handles are still cached; they are dropped afterwards.
    if (c.hooks.disposePanelManager) c.hooks.disposePanelManager();
    c.first.Reset();
    c.second.Reset();
    c.third.Reset();
}

Transform* CommonCtrl::ContainerTrans() {
    return Cached(C().container, [] { return FindTrans("Container"); });
}
Transform* CommonCtrl::SceneTrans() {
    return Cached(C().scene, [] { return FindTrans("Scene"); });
}
// Searches below the scene root, so without that root the result is null and nothing is cached.
Transform* CommonCtrl::BossTrans() {
    return Cached(C().boss, [] { return ChildOf(SceneTrans(), "Boss"); });
}
Transform* CommonCtrl::MonsterTrans() {
    return Cached(C().monster, [] { return ChildOf(SceneTrans(), "MonsterPlatform"); });
}
GameObject* CommonCtrl::FirstLayerObj() {
    return Cached(C().first, [] { return GameObject::Find("Game/UIRoot/FirstLayer"); });
}
GameObject* CommonCtrl::SecondLayerObj() {
    return Cached(C().second, [] { return GameObject::Find("Game/UIRoot/SecondLayer"); });
}
GameObject* CommonCtrl::ThirdLayerObj() {
    return Cached(C().third, [] { return GameObject::Find("Game/UIRoot/ThirdLayer"); });
}
// Derived from the layer object on each call instead of being cached, so resetting that one handle
// covers both look-ups.
Transform* CommonCtrl::FirstLayerTrans() {
    GameObject* go = FirstLayerObj();
    return go ? go->transform() : nullptr;
}
Transform* CommonCtrl::SecondLayerTrans() {
    GameObject* go = SecondLayerObj();
    return go ? go->transform() : nullptr;
}
Transform* CommonCtrl::ThirdLayerTrans() {
    GameObject* go = ThirdLayerObj();
    return go ? go->transform() : nullptr;
}
GameObject* CommonCtrl::SceneContainerObj() {
    return Cached(C().sceneContainerObj, [] { return GameObject::Find("Game/Env"); });
}
Transform* CommonCtrl::SceneContainerTrans() {
    GameObject* go = SceneContainerObj();
    return go ? go->transform() : nullptr;
}
// Caches the component, not its object; an object without a camera counts as a miss and is
// searched for again.
Camera* CommonCtrl::UICamera() {
    return Cached(C().uiCamera, []() -> Camera* {
        GameObject* go = GameObject::Find("Game/UIRoot/UICamera");
        return go ? go->GetComponent<Camera>() : nullptr;
    });
}
GameObject* CommonCtrl::SceneCameraObj() {
    return Cached(C().sceneCameraObj, [] { return GameObject::Find("Game/Camera/SceneCamera"); });
}
Camera* CommonCtrl::SceneCamera() {
    return Cached(C().sceneCamera, []() -> Camera* {
        GameObject* go = GameObject::Find("Game/Camera/SceneCamera");
        return go ? go->GetComponent<Camera>() : nullptr;
    });
}

// -- audio channels -------------------------------------------------------------------------

namespace {

// Kept apart from the scene handles, so shutdown does not reset these.
struct AudioCache {
    Handle<AudioSource> musicAudioSource, clipAudioSource, BGMSource;
};

AudioCache& Audio() {
    return WorldLocal<AudioCache>();
}

// Null covers both a missing object and one that has no audio source.
AudioSource* SourceAt(std::string_view path) {
    GameObject* go = GameObject::Find(path);
    return go ? go->GetComponent<AudioSource>() : nullptr;
}

} // namespace

AudioSource* CommonCtrl::BGAudioSource() {
    return Cached(Audio().musicAudioSource, [] { return SourceAt("AudioSource/BG"); });
}
AudioSource* CommonCtrl::ClipAudioSource() {
    return Cached(Audio().clipAudioSource, [] { return SourceAt("AudioSource/Clip"); });
}
AudioSource* CommonCtrl::BGMAudioSource() {
    return Cached(Audio().BGMSource, [] { return SourceAt("AudioSource/BGM"); });
}
