#pragma once
// Textures of the resource images, loaded once per renderer. A missing or damaged
// image gives one error line naming the file and a checkered placeholder, so the
// gap is visible on screen.

#include <map>
#include <string>

#include <SDL.h>

namespace frontend {

class TextureCache {
public:
    explicit TextureCache(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~TextureCache();
    TextureCache(const TextureCache&) = delete;
    TextureCache& operator=(const TextureCache&) = delete;

    struct Entry {
        SDL_Texture* texture = nullptr;
        int width = 1, height = 1;
        /// The checkered stand-in for an image that would not load.
        bool placeholder = false;
    };
    /// The texture of the image at the resource path (relative to the resources root).
    const Entry& Get(const std::string& resourcePath);
    /// A plain white texture, for untextured shapes tinted by vertex colour.
    const Entry& White();
    /// The checkered placeholder (also drawn for sprites that are missing altogether).
    const Entry& Placeholder();

private:
    SDL_Renderer* renderer_;
    std::map<std::string, Entry> textures_;
    Entry white_, placeholder_;
};

} // namespace frontend
