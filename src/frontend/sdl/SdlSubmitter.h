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

/// The list's backdrop is kept as one picture of the renderer's output size (a render
/// target in pixelFormat, the output's own, so the copy is a plain one) and redrawn
/// only when its key or the output's size changes; the frame starts with a copy of it
/// instead of the clear and the backdrop's runs. The scene's part of it is kept apart
/// too, so a change in what settled over it costs a copy and those runs only. Without
/// render targets every run is drawn each frame.
class SdlSubmitter {
public:
    /// keepBackdrop false draws every run each frame (for a renderer on a GPU, which
    /// draws the backdrop's runs for about what a screen-sized copy costs).
    SdlSubmitter(SDL_Renderer* renderer, Uint32 pixelFormat, bool keepBackdrop);
    ~SdlSubmitter();
    SdlSubmitter(const SdlSubmitter&) = delete;
    SdlSubmitter& operator=(const SdlSubmitter&) = delete;

    /// Clears the renderer to the list's colour and draws every run in order.
    void Submit(const DrawList& list);
    /// Calls the last Submit made into the output (geometry runs and the backdrop's copy).
    int drawCalls() const { return drawCalls_; }
    /// Whether the list's backdrop is drawn as one kept picture.
    bool cachesBackdrop() const { return targets_; }
    /// Times the kept backdrop has been drawn anew.
    int backdropRedraws() const { return backdropRedraws_; }
    /// The kept backdrop is drawn anew next frame (its pixels were lost: the renderer's
    /// targets were reset).
    void ForgetBackdrop() { scene_.valid = backdrop_.valid = false; }
    /// The plain white texture of untextured shapes: its runs are filled with their
    /// vertex colours instead, which SDL's software rasteriser does far faster.
    void SetPlainWhite(SDL_Texture* white) { plainWhite_ = white; }

private:
    /// Draws the runs [first, last) of the list as they stand.
    void DrawRuns(const DrawList& list, size_t first, size_t last);
    /// Copies the kept backdrop (drawn anew first when it is stale) over the whole
    /// output; false when no render target can hold it.
    bool DrawBackdrop(const DrawList& list);
    /// A kept picture: a render target of the output's size and what it holds.
    struct Picture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0, logicalW = 0, logicalH = 0;
        std::uint64_t key = 0;
        bool valid = false;
    };
    /// Makes the picture the output's size; false when the renderer cannot.
    bool Fit(Picture& picture, int width, int height);
    bool Current(const Picture& picture, std::uint64_t key, int logicalW, int logicalH) const;
    /// Copies the picture over the whole output, bars included.
    void Copy(const Picture& picture, int logicalW, int logicalH);

    /// Appends one triangle of the run, kept on the screen and within the rasteriser's limits.
    void Triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c);
    void Split(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, int depth);

    SDL_Renderer* renderer_;
    Uint32 pixelFormat_;
    SDL_Texture* plainWhite_ = nullptr;
    bool targets_ = false; // the renderer can draw into textures
    Picture scene_, backdrop_;
    int backdropRedraws_ = 0;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    std::vector<DrawVertex> poly_, next_;
    float width_ = 0, height_ = 0;
    float texelU_ = 0, texelV_ = 0; // half a texel of the run's texture
    float maxArea_ = 1e30f;         // largest triangle (logical pixels) for the run's texture
    int drawCalls_ = 0;
};

} // namespace frontend
