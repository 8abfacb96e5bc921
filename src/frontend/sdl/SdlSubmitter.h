#pragma once
// Draws a frame's draw list with an SDL renderer (SDL_RenderGeometry), one call per
// run, and lends the walk the renderer's textures: resource images, text labels, the
// particle dot. What SDL's software rasteriser needs beyond the list (triangles kept
// on the screen, texture coordinates half a texel inside, large triangles split) is
// done here, so the list stays the same for every renderer.

#include <vector>

#include <SDL.h>

#include "frontend/DrawList.h"
#include "frontend/SceneWalk.h"

namespace frontend {

class TextCache;
class TextureCache;

/// The textures of an SDL renderer, named by their SDL_Texture pointers.
class SdlDrawSources : public DrawSources {
public:
    SdlDrawSources(SDL_Renderer* renderer, TextureCache& textures, TextCache& texts);
    ~SdlDrawSources() override;
    SdlDrawSources(const SdlDrawSources&) = delete;
    SdlDrawSources& operator=(const SdlDrawSources&) = delete;

    Texture Image(const std::string& resourcePath) override;
    Texture White() override;
    Texture Placeholder() override;
    Texture ParticleDot() override;
    Texture Label(const std::string& text, int pixelSize, bool bold, int wrapWidth, int halign,
                  int outline = 0) override;
    bool MeasureLabel(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& w,
                      int& h) override;

    static SDL_Texture* ToSdl(TextureId id) { return reinterpret_cast<SDL_Texture*>(id); }
    static TextureId FromSdl(SDL_Texture* t) { return reinterpret_cast<TextureId>(t); }

private:
    TextureCache& textures_;
    TextCache& texts_;
    SDL_Texture* dot_ = nullptr;
    int dotSize_ = 1;
};

class SdlSubmitter {
public:
    explicit SdlSubmitter(SDL_Renderer* renderer) : renderer_(renderer) {}

    /// Clears the renderer to the list's colour and draws every run in order.
    void Submit(const DrawList& list);
    /// SDL_RenderGeometry calls the last Submit made.
    int drawCalls() const { return drawCalls_; }

private:
    /// Appends one triangle of the run, kept on the screen and within the rasteriser's limits.
    void Triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c);
    void Split(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, int depth);

    SDL_Renderer* renderer_;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawVertex> poly_, next_;
    float width_ = 0, height_ = 0;
    float texelU_ = 0, texelV_ = 0; // half a texel of the run's texture
    float maxArea_ = 1e30f;         // largest triangle (logical pixels) for the run's texture
    int drawCalls_ = 0;
};

} // namespace frontend
