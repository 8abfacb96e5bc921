#pragma once
// The textures of the web front end, lent to the scene walk: resource images decoded
// by the browser (before the game starts, but for the units' motion atlases, decoded
// when first asked for and pending until then), text labels cut into lines by the
// shared line filler and rastered with the page's Canvas 2D, and the shapes' plain
// textures. Every one is a WebGL
// texture named by its GL name. Labels unused for a while are dropped, as on the
// desktop.

#include <map>
#include <string>
#include <tuple>

#include <GLES3/gl3.h>

#include "frontend/SceneWalk.h"

namespace frontend {

class WebDrawSources : public DrawSources {
public:
    WebDrawSources();
    ~WebDrawSources() override;
    WebDrawSources(const WebDrawSources&) = delete;
    WebDrawSources& operator=(const WebDrawSources&) = delete;

    Texture Image(const std::string& resourcePath) override;
    Texture White() override { return white_; }
    Texture Placeholder() override { return placeholder_; }
    Texture ParticleDot() override { return dot_; }
    Texture Label(const std::string& text, int pixelSize, bool bold, int wrapWidth, int halign,
                  int outline = 0) override;
    bool MeasureLabel(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& w,
                      int& h) override;

    /// Drops the labels not asked for in a while; call once the frame's list has been
    /// submitted.
    void EndFrame();
    int rasterised() const { return rasterised_; }

private:
    /// The text cut into lines no wider than the width (Unicode's breaking rules, the
    /// shared line filler), joined by line feeds.
    static std::string Wrapped(const std::string& text, int pixelSize, bool bold, int wrapWidth);

    std::map<std::string, Texture> images_;
    Texture white_, placeholder_, dot_;
    Texture clear_; // what a pending image shows: nothing
    using Key = std::tuple<std::string, int, bool, int, int, int>;
    struct Cached {
        Texture texture;
        unsigned lastFrame = 0;
    };
    std::map<Key, Cached> labels_;
    unsigned frame_ = 0;
    int rasterised_ = 0;
};

} // namespace frontend
