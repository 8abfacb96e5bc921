#include "frontend/DrawList.h"

#include <algorithm>
#include <cmath>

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
