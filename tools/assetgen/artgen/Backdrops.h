#pragma once
// The scenes: backdrops (sky, ground, props) in atlas "Backdrops" and the scene icons
// in atlas "Scenes", themed after the scene table.

#include <string>
#include <vector>

namespace art {

struct SceneSpec {
    int id = 0;
    std::string templateName; // "Scene_01": prefix of the backdrop sprites
    std::string icon;         // "scene_01"
};

std::vector<SceneSpec> SceneSpecs(const std::string& platformCsv, std::string& error);
bool WriteBackdrops(const std::string& atlasDir, const std::vector<SceneSpec>& scenes);

} // namespace art
