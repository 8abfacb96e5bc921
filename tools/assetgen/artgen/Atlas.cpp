/*
 * Packs separately drawn cairo surfaces into one texture and writes it as a PNG beside a JSON
 * index of sprite rectangles. Images come from MakeImage, are handed to AtlasWriter through Add,
 * and stay in images_ until Write places, paints and describes them. Write first settles every
 * position, since the index needs the final height to count rectangles from the bottom. The writer
 * owns the surfaces it was given and releases them in its destructor.
 */
#include "Atlas.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <numeric>

#include <nlohmann/json.hpp>

namespace art {

namespace {

constexpr int kPad = 2; // transparent gap so filtered sampling never bleeds a neighbour in

double Round3(double v) {
    return std::round(v * 1000) / 1000;
}

// The mean colour of the visible pixels: the index's fallback tint for renderers that
// cannot load the texture.
std::array<double, 4> MeanColour(cairo_surface_t* s) {
    // Pending drawing must reach the pixel memory before it is read directly.
    cairo_surface_flush(s);
    int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
    // Rows are stepped by stride, in bytes, because cairo may pad them beyond w * 4.
    int stride = cairo_image_surface_get_stride(s);
    const unsigned char* d = cairo_image_surface_get_data(s);
    double r = 0, g = 0, b = 0, a = 0;
    for (int y = 0; y < h; ++y) {
        const uint32_t* row = reinterpret_cast<const uint32_t*>(d + y * stride);
        for (int x = 0; x < w; ++x) {
            uint32_t p = row[x];
            double pa = (p >> 24) / 255.0;
            // Premultiplied: the channels already carry the alpha weight.
            r += ((p >> 16) & 0xFF) / 255.0;
            g += ((p >> 8) & 0xFF) / 255.0;
            b += (p & 0xFF) / 255.0;
            a += pa;
        }
    }
    // A fully transparent image would divide by zero, so it gets white. Otherwise dividing by the
    // alpha sum undoes the premultiplication: one opaque and one half-transparent red pixel give
    // 1.5 / 1.5 = 1.
    if (a <= 0) return {1, 1, 1, 1};
    return {Round3(r / a), Round3(g / a), Round3(b / a), 1};
}

} // namespace

// Runs draw before returning, so its captures need only outlive this call. The surface passes to
// the returned struct, which does not free it by itself; adding it to an AtlasWriter hands over
// that duty.
AtlasImage MakeImage(const std::string& name, int w, int h, const std::function<void(cairo_t*)>& draw) {
    AtlasImage img;
    img.name = name;
    img.surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, w, h);
    cairo_t* cr = cairo_create(img.surface);
    cairo_set_antialias(cr, CAIRO_ANTIALIAS_BEST);
    draw(cr);
    cairo_destroy(cr);
    cairo_surface_flush(img.surface);
    return img;
}

AtlasWriter::~AtlasWriter() {
    for (auto& i : images_)
        if (i.surface) cairo_surface_destroy(i.surface);
}

bool WritePng(cairo_surface_t* surface, const std::string& path) {
    return cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

bool AtlasWriter::Write(const std::string& dir, const std::string& prefix, int maxWidth, bool shelfSort) {
    // Shelf packing: tallest first keeps the rows tight.
    std::vector<size_t> order(images_.size());
    std::iota(order.begin(), order.end(), 0);
    auto W = [&](size_t i) { return cairo_image_surface_get_width(images_[i].surface); };
    auto H = [&](size_t i) { return cairo_image_surface_get_height(images_[i].surface); };
    // The stable sort keeps images of equal height in the order they were added.
    if (shelfSort)
        std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return H(a) > H(b); });
    struct Place {
        int x, y;
    };
    std::vector<Place> at(images_.size());
    int x = 0, y = 0, rowH = 0, width = 0;
    for (size_t i : order) {
        // The x > 0 test stops an image from opening a new row when the current one is still
        // empty.
        if (x > 0 && x + W(i) > maxWidth) {
            x = 0;
            y += rowH + kPad;
            rowH = 0;
        }
        at[i] = {x, y};
        x += W(i) + kPad;
        rowH = std::max(rowH, H(i));
        // The gap after the last image in a row is not part of the width.
        width = std::max(width, x - kPad);
    }
    int height = y + rowH;
    // With no images both sizes are 0, so they are raised to a 1 x 1 texture.
    cairo_surface_t* tex =
        cairo_image_surface_create(CAIRO_FORMAT_ARGB32, std::max(width, 1), std::max(height, 1));
    cairo_t* cr = cairo_create(tex);
    nlohmann::json sprites = nlohmann::json::array();
    // Goes in the order of Add, not the packing order, so sorting never reorders the index.
    for (size_t i = 0; i < images_.size(); ++i) {
        const AtlasImage& img = images_[i];
        cairo_set_source_surface(cr, img.surface, at[i].x, at[i].y);
        cairo_paint(cr);
        nlohmann::json s;
        s["name"] = img.name;
        // Flips y from top-down to bottom-up: in a texture 640 high, a 256 high image placed at y
        // 0 gets 640 - 0 - 256 = 384.
        s["rect"] = {at[i].x, height - at[i].y - H(i), W(i), H(i)};
        s["pivot"] = {Round3(img.pivot[0]), Round3(img.pivot[1])};
        if (img.border != std::array<int, 4>{0, 0, 0, 0})
            s["border"] = {img.border[0], img.border[1], img.border[2], img.border[3]};
        auto c = MeanColour(img.surface);
        s["color"] = {c[0], c[1], c[2], c[3]};
        sprites.push_back(std::move(s));
    }
    cairo_destroy(cr);
    // A failed PNG does not skip the index; it only makes the result false.
    bool ok = WritePng(tex, dir + "/" + name_ + ".png");
    cairo_surface_destroy(tex);
    nlohmann::json index;
    index["texture"] = prefix + name_ + ".png";
    index["pixelsPerUnit"] = ppu_;
    index["sprites"] = std::move(sprites);
    std::ofstream out(dir + "/" + name_ + ".asset.json");
    out << index.dump(1) << "\n";
    return ok && static_cast<bool>(out);
}

} // namespace art
