#pragma once
// Text labels rasterised through SDL_ttf with the CJK font, wrapped by the Unicode line
// breaking rules (frontend/LineBreak.h). A label is rendered white once per string,
// size, style, wrap width and alignment and tinted when drawn, so an unchanged text is
// never rasterised again; textures unused for a while are dropped.
// A missing or damaged font file gives one error line naming it; its texts draw nothing.

#include <map>
#include <string>
#include <tuple>

#include <SDL.h>
#include <SDL_ttf.h>

namespace frontend {

class TextCache {
public:
    /// The folder holding the CJK font files (NotoSansCJK-Regular.ttc, -Bold.ttc).
    TextCache(SDL_Renderer* renderer, std::string fontDir);
    ~TextCache();
    TextCache(const TextCache&) = delete;
    TextCache& operator=(const TextCache&) = delete;

    struct Label {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
    };
    /// The label for the text at the pixel size; wrapWidth 0 keeps one line per line
    /// break. halign: 0 left, 1 centre, 2 right (for wrapped lines). With an outline
    /// (pixels), the glyphs' outline only, outline pixels larger on every side, to
    /// draw under the plain label. Null texture when there is nothing to draw.
    const Label& Get(const std::string& text, int pixelSize, bool bold, int wrapWidth, int halign,
                     int outline = 0);
    /// Size the text would take, without caching a texture.
    bool Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& w, int& h);
    /// Drops the textures that were not asked for since the last call but one.
    void EndFrame();
    int rasterised() const { return rasterised_; }

private:
    TTF_Font* Font(int pixelSize, bool bold, int outline = 0);
    /// The text with a line feed wherever a line of at most wrapWidth pixels ends
    /// (frontend/LineBreak.h); unchanged when wrapWidth is 0 or the font is missing.
    std::string Wrapped(const std::string& text, int pixelSize, bool bold, int wrapWidth);

    SDL_Renderer* renderer_;
    std::string fontDir_;
    std::map<std::tuple<int, bool, int>, TTF_Font*> fonts_;
    std::map<bool, bool> fontFailed_; // per style, so the error line is written once
    using Key = std::tuple<std::string, int, bool, int, int, int>;
    struct Cached {
        Label label;
        unsigned lastFrame = 0;
    };
    std::map<Key, Cached> labels_;
    unsigned frame_ = 0;
    int rasterised_ = 0;
    Label empty_;
};

} // namespace frontend
