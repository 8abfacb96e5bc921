#include "frontend/DrawList.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace frontend {

std::uint8_t ColorByte(float v) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

void DrawList::Clear(int screenWidth, int screenHeight) {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
    clipped_ = false;
    clip_ = {};
    width_ = screenWidth;
    height_ = screenHeight;
    clearColor = {0.08f, 0.09f, 0.12f, 1};
    quads = 0;
    backdropCommands_ = 0;
    backdropKey_ = 0;
}

void DrawList::SetClip(const ClipRect* clip) {
    clipped_ = clip != nullptr;
    clip_ = clip ? *clip : ClipRect{};
}

void DrawList::AddTriangles(TextureId texture, const DrawPoint* points, const int* indices, int indexCount,
                            engine::Color color) {
    if (color.a <= 0.002f || indexCount < 3) return;
    const bool sameRun = !commands_.empty() && commands_.back().texture == texture &&
                         commands_.back().clipped == clipped_ && commands_.back().clip == clip_;
    if (!sameRun) commands_.push_back({texture, clipped_, clip_, static_cast<int>(indices_.size()), 0});
    const std::uint8_t r = ColorByte(color.r), g = ColorByte(color.g), b = ColorByte(color.b),
                       a = ColorByte(color.a);
    // Each triangle gets vertices of its own: runs stay plain to split, clip or reorder.
    for (int t = 0; t + 2 < indexCount; t += 3)
        for (int k = 0; k < 3; ++k) {
            const DrawPoint& q = points[indices[t + k]];
            indices_.push_back(static_cast<std::uint32_t>(vertices_.size()));
            vertices_.push_back({q.p, q.uv, r, g, b, a});
        }
    commands_.back().indexCount = static_cast<int>(indices_.size()) - commands_.back().firstIndex;
}

void DrawList::EndBackdrop() {
    // FNV-1a over everything that decides the backdrop's pixels.
    std::uint64_t h = 14695981039346656037ull;
    auto mix = [&h](const void* data, size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        for (size_t i = 0; i < n; ++i)
            h = (h ^ p[i]) * 1099511628211ull;
    };
    const std::uint8_t clear[3] = {ColorByte(clearColor.r), ColorByte(clearColor.g), ColorByte(clearColor.b)};
    mix(clear, sizeof clear);
    mix(&width_, sizeof width_);
    mix(&height_, sizeof height_);
    for (const DrawCommand& c : commands_) {
        const std::int64_t fields[4] = {static_cast<std::int64_t>(c.texture), c.clipped ? 1 : 0, c.firstIndex,
                                        c.indexCount};
        mix(fields, sizeof fields);
        if (c.clipped) mix(&c.clip, sizeof c.clip);
    }
    for (const DrawVertex& v : vertices_) {
        float f[4] = {v.position.x, v.position.y, v.uv.x, v.uv.y};
        const std::uint8_t rgba[4] = {v.r, v.g, v.b, v.a};
        mix(f, sizeof f);
        mix(rgba, sizeof rgba);
    }
    backdropCommands_ = static_cast<int>(commands_.size());
    backdropKey_ = h;
}

namespace {

/// The area of the triangle that lies inside the rectangle [x0, x1] x [y0, y1].
double ClippedArea(engine::Vector2 a, engine::Vector2 b, engine::Vector2 c, float x0, float y0, float x1,
                   float y1) {
    engine::Vector2 poly[9] = {a, b, c}, next[9];
    int n = 3;
    for (int edge = 0; edge < 4 && n >= 3; ++edge) {
        auto along = [edge](engine::Vector2 p) { return edge < 2 ? p.x : p.y; };
        const float bound = edge == 0 ? x0 : edge == 1 ? x1 : edge == 2 ? y0 : y1;
        auto in = [&](engine::Vector2 p) { return edge % 2 == 0 ? along(p) >= bound : along(p) <= bound; };
        int m = 0;
        for (int i = 0; i < n; ++i) {
            engine::Vector2 p = poly[i], q = poly[(i + 1) % n];
            if (in(p)) next[m++] = p;
            if (in(p) != in(q)) {
                float t = (bound - along(p)) / (along(q) - along(p));
                next[m++] = p + (q - p) * t;
            }
        }
        n = m;
        std::memcpy(poly, next, sizeof(engine::Vector2) * static_cast<size_t>(n));
    }
    double twice = 0;
    for (int i = 0; i < n; ++i) {
        engine::Vector2 p = poly[i], q = poly[(i + 1) % n];
        twice += static_cast<double>(p.x) * q.y - static_cast<double>(q.x) * p.y;
    }
    return std::fabs(twice) * 0.5;
}

} // namespace

DrawStats MeasureDrawList(const DrawList& list, bool backdropCached) {
    DrawStats s;
    const auto& cmds = list.commands();
    const auto& vs = list.vertices();
    const auto& is = list.indices();
    const float w = static_cast<float>(list.screenWidth()), h = static_cast<float>(list.screenHeight());
    size_t first = 0;
    TextureId last = 0;
    bool any = false;
    if (backdropCached && list.backdropCommands() > 0) {
        first = static_cast<size_t>(list.backdropCommands());
        s.drawCalls = 1;
        s.triangles = 2;
        s.textureSwitches = 1;
        s.pixelsFilled = static_cast<double>(w) * h;
        any = true; // the picture's texture is none of the list's
    }
    for (size_t k = first; k < cmds.size(); ++k) {
        const DrawCommand& c = cmds[k];
        if (c.indexCount < 3) continue;
        ++s.drawCalls;
        if (!any || c.texture != last) ++s.textureSwitches;
        any = true;
        last = c.texture;
        float x0 = 0, y0 = 0, x1 = w, y1 = h;
        if (c.clipped) {
            x0 = std::max(x0, static_cast<float>(c.clip.x));
            y0 = std::max(y0, static_cast<float>(c.clip.y));
            x1 = std::min(x1, static_cast<float>(c.clip.x + c.clip.w));
            y1 = std::min(y1, static_cast<float>(c.clip.y + c.clip.h));
        }
        for (int i = c.firstIndex; i + 2 < c.firstIndex + c.indexCount; i += 3) {
            ++s.triangles;
            if (x1 > x0 && y1 > y0)
                s.pixelsFilled +=
                    ClippedArea(vs[is[i]].position, vs[is[i + 1]].position, vs[is[i + 2]].position, x0, y0, x1, y1);
        }
    }
    const double area = static_cast<double>(w) * h;
    s.overdraw = area > 0 ? s.pixelsFilled / area : 0;
    return s;
}

std::vector<std::uint8_t> ParticleDotPixels(int n) {
    std::vector<std::uint8_t> px(static_cast<size_t>(n) * n * 4, 255);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            float dx = (x + 0.5f) / n * 2 - 1, dy = (y + 0.5f) / n * 2 - 1;
            float a = std::clamp(1.0f - std::sqrt(dx * dx + dy * dy), 0.0f, 1.0f);
            px[(static_cast<size_t>(y) * n + x) * 4 + 3] = ColorByte(a * 1.6f);
        }
    return px;
}

std::vector<std::uint8_t> PlaceholderPixels(int n) {
    std::vector<std::uint8_t> px(static_cast<size_t>(n) * n * 4, 255);
    const int square = std::max(1, n / 2);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            bool on = ((x / square) + (y / square)) % 2 == 0;
            std::uint8_t* p = &px[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = on ? 255 : 0;
            p[1] = 0;
            p[2] = on ? 255 : 0;
        }
    return px;
}

} // namespace frontend
