#pragma once
// Layer names: the engine's built-in layers (0 Default, 1 TransparentFX, 2 Ignore
// Raycast, 4 Water, 5 UI) and any project layer a game names (8 to 31).

#include <string>
#include <string_view>

namespace engine {

class LayerMask {
public:
    /// The layer number of the name, or -1 for an unknown name.
    static int NameToLayer(std::string_view name);
    /// The name of the layer, or an empty string.
    static std::string LayerToName(int layer);
    /// Names a project layer (8 to 31) in the current world; false outside that range.
    static bool SetLayerName(int layer, std::string name);
    static int GetMask(std::string_view name) {
        int layer = NameToLayer(name);
        return layer < 0 ? 0 : 1 << layer;
    }
};

} // namespace engine
