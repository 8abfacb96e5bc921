/*
 * Looks layer names up in both directions in a table of 32 slots. Each world gets its own table;
 * while no world is current, calls share one static table, whose names a world does not see.
 */
#include "engine/LayerMask.h"

#include <array>

#include "engine/World.h"

namespace engine {
namespace {
constexpr int kLayers = 32;
constexpr int kFirstProjectLayer = 8;

struct LayerNames {
    std::array<std::string, kLayers> names{"Default", "TransparentFX", "Ignore Raycast", "", "Water", "UI"};
};

LayerNames& Names() {
    if (World::HasCurrent()) return WorldLocal<LayerNames>();
    static LayerNames outside;
    return outside;
}
} // namespace

int LayerMask::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty name would otherwise match slot 3.
    if (name.empty()) return -1;
    const auto& names = Names().names;
    for (int i = 0; i < kLayers; ++i)
        if (names[static_cast<size_t>(i)] == name) return i;
    return -1;
}

std::string LayerMask::LayerToName(int layer) {
    if (layer < 0 || layer >= kLayers) return {};
    return Names().names[static_cast<size_t>(layer)];
}

bool LayerMask::SetLayerName(int layer, std::string name) {
    if (layer < kFirstProjectLayer || layer >= kLayers) return false;
    Names().names[static_cast<size_t>(layer)] = std::move(name);
    return true;
}

} // namespace engine
