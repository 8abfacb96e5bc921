#pragma once
// Atlas building: named images drawn on their own surfaces are packed into one texture
// and written as "<name>.png" plus the index "<name>.asset.json" that the engine's
// SpriteAtlas reads (rects counted from the bottom-left, pivot, nine-slice border).

#include <cairo.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

namespace art {

struct AtlasImage {
    std::string name;
    cairo_surface_t* surface = nullptr; // owned; ARGB32
    std::array<double, 2> pivot{0.5, 0.5};
    std::array<int, 4> border{0, 0, 0, 0}; // left, bottom, right, top in pixels; all 0 = none
};

/// A new image of the size; `draw` paints it with (0,0) at the top-left.
AtlasImage MakeImage(const std::string& name, int w, int h, const std::function<void(cairo_t*)>& draw);

class AtlasWriter {
public:
    AtlasWriter(std::string name, int pixelsPerUnit) : name_(std::move(name)), ppu_(pixelsPerUnit) {}
    ~AtlasWriter();
    AtlasWriter(const AtlasWriter&) = delete;
    AtlasWriter& operator=(const AtlasWriter&) = delete;

    void Add(AtlasImage image) { images_.push_back(std::move(image)); }
    /// Packs in the order given, row by row, into a texture at most maxWidth wide, and
    /// writes "<dir>/<name>.png" and "<dir>/<name>.asset.json"; the index names the
    /// texture as "<resourcePrefix><name>.png". False when a file cannot be written.
    bool Write(const std::string& dir, const std::string& resourcePrefix, int maxWidth = 2048,
               bool shelfSort = true);

private:
    std::string name_;
    int ppu_;
    std::vector<AtlasImage> images_;
};

/// Writes a surface as PNG; false on failure.
bool WritePng(cairo_surface_t* surface, const std::string& path);

} // namespace art
