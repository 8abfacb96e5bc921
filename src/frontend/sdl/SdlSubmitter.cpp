#include "frontend/sdl/SdlSubmitter.h"

#include <algorithm>
#include <cmath>

#include "frontend/sdl/TextCache.h"
#include "frontend/sdl/TextureCache.h"

namespace frontend {

// -- sources -----------------------------------------------------------------------------------

SdlDrawSources::SdlDrawSources(SDL_Renderer* renderer, TextureCache& textures, TextCache& texts)
    : textures_(textures), texts_(texts) {
    const int n = 32;
    std::vector<std::uint8_t> px = ParticleDotPixels(n);
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        dot_ = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
    }
    if (dot_) SDL_SetTextureBlendMode(dot_, SDL_BLENDMODE_BLEND);
    dotSize_ = n;
}

SdlDrawSources::~SdlDrawSources() {
    if (dot_) SDL_DestroyTexture(dot_);
}

DrawSources::Texture SdlDrawSources::Image(const std::string& resourcePath) {
    const TextureCache::Entry& e = textures_.Get(resourcePath);
    return {FromSdl(e.texture), e.width, e.height, e.placeholder};
}

DrawSources::Texture SdlDrawSources::White() {
    const TextureCache::Entry& e = textures_.White();
    return {FromSdl(e.texture), e.width, e.height, false};
}

DrawSources::Texture SdlDrawSources::Placeholder() {
    const TextureCache::Entry& e = textures_.Placeholder();
    return {FromSdl(e.texture), e.width, e.height, true};
}

DrawSources::Texture SdlDrawSources::ParticleDot() {
    return {FromSdl(dot_), dotSize_, dotSize_, false};
}

DrawSources::Texture SdlDrawSources::Label(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                           int halign, int outline) {
    const TextCache::Label& l = texts_.Get(text, pixelSize, bold, wrapWidth, halign, outline);
    return {FromSdl(l.texture), l.width, l.height, false};
}

bool SdlDrawSources::MeasureLabel(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& w,
                                  int& h) {
    return texts_.Measure(text, pixelSize, bold, wrapWidth, w, h);
}

// -- submitting --------------------------------------------------------------------------------

void SdlSubmitter::Submit(const DrawList& list) {
    drawCalls_ = 0;
    const engine::Color bg = list.clearColor;
    SDL_SetRenderDrawColor(renderer_, ColorByte(bg.r), ColorByte(bg.g), ColorByte(bg.b), 255);
    SDL_RenderSetClipRect(renderer_, nullptr);
    SDL_RenderClear(renderer_);
    width_ = static_cast<float>(list.screenWidth());
    height_ = static_cast<float>(list.screenHeight());
    bool clipped = false;
    ClipRect clip;
    const auto& vs = list.vertices();
    const auto& is = list.indices();
    for (const DrawCommand& cmd : list.commands()) {
        if (cmd.clipped != clipped || (clipped && !(cmd.clip == clip))) {
            clipped = cmd.clipped;
            clip = cmd.clip;
            // SDL measures from the top left.
            SDL_Rect r{clip.x, list.screenHeight() - clip.y - clip.h, clip.w, clip.h};
            SDL_RenderSetClipRect(renderer_, clipped ? &r : nullptr);
        }
        SDL_Texture* texture = SdlDrawSources::ToSdl(cmd.texture);
        int tw = 1, th = 1;
        if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &tw, &th);
        // Texture coordinates stay half a texel inside the image: SDL's software
        // rasteriser reads the texel at a coordinate of exactly 1, one past the edge.
        texelU_ = 0.5f / static_cast<float>(std::max(tw, 1));
        texelV_ = 0.5f / static_cast<float>(std::max(th, 1));
        // SDL's software rasteriser overflows its integer texture interpolation when a
        // triangle's area times the texture's size grows too large: bigger triangles
        // are split (the limit leaves room for windows a few times the logical size).
        maxArea_ = texture ? static_cast<float>((1 << 27) / std::max({tw, th, 1})) : 1e30f;
        vertices_.clear();
        for (int i = cmd.firstIndex; i + 2 < cmd.firstIndex + cmd.indexCount; i += 3)
            Triangle(vs[is[i]], vs[is[i + 1]], vs[is[i + 2]]);
        if (vertices_.empty()) continue;
        // Indexed, even though no vertex is shared: SDL's software renderer rasterises an
        // indexed run differently, and the desktop pictures are made with this form.
        indices_.resize(vertices_.size());
        for (size_t k = 0; k < indices_.size(); ++k)
            indices_[k] = static_cast<int>(k);
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
        ++drawCalls_;
    }
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void SdlSubmitter::Triangle(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c) {
    auto inside = [&](const DrawVertex& q) {
        return q.position.x >= 0 && q.position.x <= width_ && q.position.y >= 0 && q.position.y <= height_;
    };
    if (inside(a) && inside(b) && inside(c)) {
        Split(a, b, c, 0);
        return;
    }
    // Every triangle stays on the screen: SDL's software rasteriser writes past its
    // target for triangles that reach beyond the target's edges.
    poly_ = {a, b, c};
    for (int edge = 0; edge < 4 && poly_.size() >= 3; ++edge) {
        const float bound = edge == 0 ? 0 : edge == 1 ? width_ : edge == 2 ? 0 : height_;
        auto along = [&](const DrawVertex& q) { return edge < 2 ? q.position.x : q.position.y; };
        auto in = [&](const DrawVertex& q) { return edge % 2 == 0 ? along(q) >= bound : along(q) <= bound; };
        auto cut = [&](const DrawVertex& p0, const DrawVertex& p1) {
            float t = (bound - along(p0)) / (along(p1) - along(p0));
            DrawVertex r = p0;
            r.position = p0.position + (p1.position - p0.position) * t;
            r.uv = p0.uv + (p1.uv - p0.uv) * t;
            (edge < 2 ? r.position.x : r.position.y) = bound;
            return r;
        };
        next_.clear();
        for (size_t i = 0; i < poly_.size(); ++i) {
            const DrawVertex& p0 = poly_[i];
            const DrawVertex& p1 = poly_[(i + 1) % poly_.size()];
            bool in0 = in(p0), in1 = in(p1);
            if (in0) next_.push_back(p0);
            if (in0 != in1) next_.push_back(cut(p0, p1));
        }
        poly_.swap(next_);
    }
    for (size_t i = 1; i + 1 < poly_.size(); ++i)
        Split(poly_[0], poly_[i], poly_[i + 1], 0);
}

void SdlSubmitter::Split(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, int depth) {
    const engine::Vector2 pa = a.position, pb = b.position, pc = c.position;
    float area = std::fabs((pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y)) * 0.5f;
    if (area > maxArea_ && depth < 8) {
        auto mid = [](const DrawVertex& x, const DrawVertex& y) {
            DrawVertex m = x;
            m.position = (x.position + y.position) * 0.5f;
            m.uv = (x.uv + y.uv) * 0.5f;
            return m;
        };
        DrawVertex ab = mid(a, b), bc = mid(b, c), ca = mid(c, a);
        Split(a, ab, ca, depth + 1);
        Split(ab, b, bc, depth + 1);
        Split(ca, bc, c, depth + 1);
        Split(ab, bc, ca, depth + 1);
        return;
    }
    for (const DrawVertex* q : {&a, &b, &c})
        vertices_.push_back(SDL_Vertex{
            {q->position.x, height_ - q->position.y},
            {q->r, q->g, q->b, q->a},
            {std::clamp(q->uv.x, texelU_, 1 - texelU_), std::clamp(q->uv.y, texelV_, 1 - texelV_)}});
}

} // namespace frontend
