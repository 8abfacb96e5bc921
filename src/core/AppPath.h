#pragma once
// Storage locations, computed from the engine's folders on first use.

#include <string>

struct AppPath {
    static const std::string& PersistentDataPath();
    /// PersistentDataPath + "/data/": the save file's folder.
    static const std::string& JsonPath();
    static const std::string& StreamingAssetsPath();
    static inline const std::string ScenePath = "Prefabs/Scenes/";
};
