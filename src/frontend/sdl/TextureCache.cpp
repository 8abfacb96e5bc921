/*
 * Loads images into SDL textures on first request and keeps them by resource path until the cache
 * is destroyed. Two built-in textures, a white one and a checkered one, are also made on first
 * use. An image that fails to load gets a copy of the checkered entry, so several paths may point
 * at one texture, and the placeholder flag records who owns it.
 */
#include "frontend/sdl/TextureCache.h"

#include <SDL_image.h>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "frontend/DrawList.h"

namespace frontend {

TextureCache::~TextureCache() {
    // Placeholder entries only borrow the texture of placeholder_; destroying it here as well
    // would free it more than once.
    for (auto& [path, e] : textures_)
        if (e.texture && !e.placeholder) SDL_DestroyTexture(e.texture);
    if (white_.texture) SDL_DestroyTexture(white_.texture);
    if (placeholder_.texture) SDL_DestroyTexture(placeholder_.texture);
}

const TextureCache::Entry& TextureCache::White() {
    if (!white_.texture) {
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 255, 255, 255, 255));
        white_.texture = SDL_CreateTextureFromSurface(renderer_, s);
        white_.width = white_.height = 4;
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(white_.texture, SDL_BLENDMODE_BLEND);
    }
    return white_;
}

const TextureCache::Entry& TextureCache::Placeholder() {
    if (!placeholder_.texture) {
        std::vector<std::uint8_t> px = PlaceholderPixels(8);
        // The surface uses px's memory without copying it, so px must live until the texture has
        // been created. A row is 8 pixels of 4 bytes, 32 in all.
        SDL_Surface* s =
            SDL_CreateRGBSurfaceWithFormatFrom(px.data(), 8, 8, 32, 8 * 4, SDL_PIXELFORMAT_RGBA32);
        placeholder_.texture = SDL_CreateTextureFromSurface(renderer_, s);
        placeholder_.width = placeholder_.height = 8;
        placeholder_.placeholder = true;
        SDL_FreeSurface(s);
        SDL_SetTextureBlendMode(placeholder_.texture, SDL_BLENDMODE_BLEND);
    }
    return placeholder_;
}

const TextureCache::Entry& TextureCache::Get(const std::string& resourcePath) {
    auto it = textures_.find(resourcePath);
    if (it != textures_.end()) return it->second;
    Entry e;
    std::string full = engine::Resources::FullPath(resourcePath);
    SDL_Surface* s = resourcePath.empty() ? nullptr : IMG_Load(full.c_str());
    if (s) {
        e.texture = SDL_CreateTextureFromSurface(renderer_, s);
        e.width = s->w;
        e.height = s->h;
        SDL_FreeSurface(s);
    }
    // Covers both an unreadable image and a failed texture creation.
    if (e.texture) {
        SDL_SetTextureBlendMode(e.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(e.texture, SDL_ScaleModeLinear);
    } else {
        engine::Debug::LogError("cannot load image " +
                                (resourcePath.empty() ? std::string("(no texture)") : full) + ": " +
                                IMG_GetError());
        e = Placeholder();
    }
    // Failures are stored too, so a bad path is logged once and its file is not tried again.
    return textures_.emplace(resourcePath, e).first->second;
}

} // namespace frontend
