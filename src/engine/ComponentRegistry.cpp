/*
 * Maps type names to factories so that components can be created from a name. Register fills the
 * current world's table and the other lookups read it, so a type has to be registered in that
 * world before it can be created there. RegisterEngineComponents adds the engine's own types under
 * their kTypeName.
 */
#include "engine/ComponentRegistry.h"

#include <map>

#include "engine/Animator.h"
#include "engine/AudioSource.h"
#include "engine/Button.h"
#include "engine/Camera.h"
#include "engine/Canvas.h"
#include "engine/CanvasGroup.h"
#include "engine/EventSystem.h"
#include "engine/Image.h"
#include "engine/MeshRenderer.h"
#include "engine/ParticleSystem.h"
#include "engine/Physics.h"
#include "engine/ScrollRect.h"
#include "engine/ScrollRectLayout.h"
#include "engine/SpriteRenderer.h"
#include "engine/Text.h"
#include "engine/World.h"

namespace engine {
namespace {
// The world's table: a world knows the engine's types (registered when it is made)
// and whatever its game registered, and nothing another world registered.
struct ComponentTypes {
    // std::less<> lets find take a string_view directly, without building a std::string.
    std::map<std::string, ComponentRegistry::Factory, std::less<>> table;
};
auto& Table() {
    return WorldLocal<ComponentTypes>().table;
}
} // namespace

void ComponentRegistry::Register(std::string name, Factory factory) {
    // Registering a name again replaces the earlier factory, so a game can put its own type in
    // place of an engine one.
    Table()[std::move(name)] = std::move(factory);
}

std::unique_ptr<Component> ComponentRegistry::Create(std::string_view name) {
    auto it = Table().find(name);
    // An unknown name gives null rather than an exception, so callers have to check; otherwise the
    // caller owns the new component.
    return it == Table().end() ? nullptr : it->second();
}

bool ComponentRegistry::IsRegistered(std::string_view name) {
    return Table().find(name) != Table().end();
}

// The names come out sorted, because the map iterates in key order.
std::vector<std::string> ComponentRegistry::Names() {
    std::vector<std::string> out;
    for (auto& [k, v] : Table())
        out.push_back(k);
    return out;
}

// A type left out of this list stays unknown to Create until something else registers it.
void RegisterEngineComponents() {
    ComponentRegistry::Register<Camera>();
    ComponentRegistry::Register<Canvas>();
    ComponentRegistry::Register<CanvasScaler>();
    ComponentRegistry::Register<BoxCollider>();
    ComponentRegistry::Register<Animator>();
    ComponentRegistry::Register<ParticleSystem>();
    ComponentRegistry::Register<AudioSource>();
    ComponentRegistry::Register<SpriteRenderer>();
    ComponentRegistry::Register<MeshRenderer>();
    ComponentRegistry::Register<Image>();
    ComponentRegistry::Register<Text>();
    ComponentRegistry::Register<Button>();
    ComponentRegistry::Register<ScrollRect>();
    ComponentRegistry::Register<GridLayoutGroup>();
    ComponentRegistry::Register<RectMask2D>();
    ComponentRegistry::Register<CanvasGroup>();
    ComponentRegistry::Register<PhysicsRaycaster>();
}

} // namespace engine
