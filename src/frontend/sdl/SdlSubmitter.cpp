/*
 * Turns a finished draw list into SDL geometry calls, and supplies the textures that such lists
 * refer to from the texture and text caches plus one particle dot made here. A frame enters
 * through Submit, which either copies a kept picture of the list's leading commands or clears the
 * output, then draws the remaining commands in list order. Every triangle passes through clipping
 * to the screen and splitting by area before it joins the vertex batch of its command. These steps
 * share member state: Submit sets the screen size and DrawRuns sets the texel margin and area
 * limit for each command, so Triangle and Split are only meaningful inside that sequence.
 */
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
    // The surface borrows the memory of px instead of copying it, so px has to outlive it; the
    // texture made from it holds its own copy.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(px.data(), n, n, 32, n * 4, SDL_PIXELFORMAT_RGBA32);
    if (s) {
        dot_ = SDL_CreateTextureFromSurface(renderer, s);
        SDL_FreeSurface(s);
    }
    if (dot_) SDL_SetTextureBlendMode(dot_, SDL_BLENDMODE_BLEND);
    dotSize_ = n;
}

SdlDrawSources::~SdlDrawSources() {
    // The renderer must still exist here, because destroying an SDL renderer also frees its
    // textures.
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
    // The text cache keeps the texture; the draw list merely names it, so the label must survive
    // until the list has been submitted.
    const TextCache::Label& l = texts_.Get(text, pixelSize, bold, wrapWidth, halign, outline);
    return {FromSdl(l.texture), l.width, l.height, false};
}

bool SdlDrawSources::MeasureLabel(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& w,
                                  int& h) {
    return texts_.Measure(text, pixelSize, bold, wrapWidth, w, h);
}

// -- submitting --------------------------------------------------------------------------------

SdlSubmitter::SdlSubmitter(SDL_Renderer* renderer, Uint32 pixelFormat, bool keepBackdrop)
    : renderer_(renderer), pixelFormat_(pixelFormat),
      targets_(keepBackdrop && SDL_RenderTargetSupported(renderer) == SDL_TRUE) {}

SdlSubmitter::~SdlSubmitter() {
    if (scene_.texture) SDL_DestroyTexture(scene_.texture);
    if (backdrop_.texture) SDL_DestroyTexture(backdrop_.texture);
}

void SdlSubmitter::Submit(const DrawList& list) {
    drawCalls_ = 0;
    width_ = static_cast<float>(list.screenWidth());
    height_ = static_cast<float>(list.screenHeight());
    SDL_RenderSetClipRect(renderer_, nullptr);
    size_t first = 0;
    // When the backdrop is copied, drawing resumes at the first command not in the picture. If
    // DrawBackdrop returns false, the output is cleared and the whole list is drawn from command
    // 0, so a failure there costs time but no content.
    if (list.backdropCommands() > 0 && DrawBackdrop(list)) {
        first = static_cast<size_t>(list.backdropCommands());
    } else {
        const engine::Color bg = list.clearColor;
        SDL_SetRenderDrawColor(renderer_, ColorByte(bg.r), ColorByte(bg.g), ColorByte(bg.b), 255);
        SDL_RenderClear(renderer_);
    }
    DrawRuns(list, first, list.commands().size());
    SDL_RenderSetClipRect(renderer_, nullptr);
}

// Makes the picture match the wanted pixel size, keeping the texture if it already does. A new
// texture has undefined content, so the record is reset along with it and must be drawn before
// use.
bool SdlSubmitter::Fit(Picture& picture, int width, int height) {
    if (picture.texture && picture.width == width && picture.height == height) return true;
    if (picture.texture) SDL_DestroyTexture(picture.texture);
    picture = {};
    picture.texture = SDL_CreateTexture(renderer_, pixelFormat_, SDL_TEXTUREACCESS_TARGET, width, height);
    if (!picture.texture) return false;
    // Copying has to replace the pixels underneath, not blend with them.
    SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_NONE);
    picture.width = width;
    picture.height = height;
    return true;
}

// The output size is not compared here because Fit has already replaced a picture of the wrong
// size. The logical size matters separately, since it changes the letterboxing within the same
// number of pixels.
bool SdlSubmitter::Current(const Picture& picture, std::uint64_t key, int logicalW, int logicalH) const {
    return picture.valid && picture.key == key && picture.logicalW == logicalW &&
           picture.logicalH == logicalH;
}

// Pass 0, 0 when no logical size is to be set aside and restored, as when one picture is copied
// into another.
void SdlSubmitter::Copy(const Picture& picture, int logicalW, int logicalH) {
    // Pixel for pixel: the letterboxing is set aside for the copy.
    if (logicalW > 0 && logicalH > 0) SDL_RenderSetLogicalSize(renderer_, 0, 0);
    SDL_RenderCopy(renderer_, picture.texture, nullptr, nullptr);
    if (logicalW > 0 && logicalH > 0) SDL_RenderSetLogicalSize(renderer_, logicalW, logicalH);
}

bool SdlSubmitter::DrawBackdrop(const DrawList& list) {
    if (!targets_) return false;
    int ow = 0, oh = 0, lw = 0, lh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    SDL_RenderGetLogicalSize(renderer_, &lw, &lh);
    if (ow <= 0 || oh <= 0) return false;
    // There are one or two layers. With 40 scene commands and 55 backdrop commands, scene_ holds
    // commands 0 to 39, backdrop_ starts as a copy of scene_ and adds 40 to 54, and Submit
    // continues at 55. If just the backdrop key changes, only those 15 are drawn again.
    const bool settled = list.backdropCommands() > list.sceneCommands();
    if (!Fit(scene_, ow, oh) || (settled && !Fit(backdrop_, ow, oh))) {
        targets_ = false; // drawn run by run from here on
        return false;
    }
    // Each picture as large as the output and letterboxed the same way, so every run
    // lands on the very pixels it would light in the output.
    auto drawInto = [&](Picture& picture, std::uint64_t key, const Picture* under, size_t from, size_t to) {
        if (SDL_SetRenderTarget(renderer_, picture.texture) != 0) return false;
        if (under) {
            Copy(*under, 0, 0);
        } else {
            const engine::Color bg = list.clearColor;
            SDL_SetRenderDrawColor(renderer_, ColorByte(bg.r), ColorByte(bg.g), ColorByte(bg.b), 255);
            SDL_RenderClear(renderer_);
        }
        // Set after the copy or clear, and while the picture is the target: SDL gives a texture
        // target its own view state and brings back the output's when the target is reset.
        if (lw > 0 && lh > 0) SDL_RenderSetLogicalSize(renderer_, lw, lh);
        const int calls = drawCalls_;
        DrawRuns(list, from, to);
        drawCalls_ = calls; // drawn into the picture, not the output
        SDL_SetRenderTarget(renderer_, nullptr);
        picture.key = key;
        picture.logicalW = lw;
        picture.logicalH = lh;
        picture.valid = true;
        // Counts pictures, not frames: a frame that renews both layers adds two.
        ++backdropRedraws_;
        return true;
    };
    const size_t scene = static_cast<size_t>(list.sceneCommands());
    if (!Current(scene_, list.sceneKey(), lw, lh) && !drawInto(scene_, list.sceneKey(), nullptr, 0, scene)) {
        targets_ = false;
        return false;
    }
    if (settled && !Current(backdrop_, list.backdropKey(), lw, lh) &&
        !drawInto(backdrop_, list.backdropKey(), &scene_, scene,
                  static_cast<size_t>(list.backdropCommands()))) {
        targets_ = false;
        return false;
    }
    Copy(settled ? backdrop_ : scene_, lw, lh);
    ++drawCalls_;
    return true;
}

// Draws the commands from first up to, but not including, last, onto whichever target is current.
// The clip is reset at the start so that the local record of it agrees with SDL, and is then
// touched only when it changes.
void SdlSubmitter::DrawRuns(const DrawList& list, size_t first, size_t last) {
    bool clipped = false;
    ClipRect clip;
    SDL_RenderSetClipRect(renderer_, nullptr);
    const auto& vs = list.vertices();
    const auto& is = list.indices();
    const auto& cmds = list.commands();
    for (size_t k = first; k < last; ++k) {
        const DrawCommand& cmd = cmds[k];
        // The list measures y from the bottom: on a screen 1300 high, a clip with y 100 and height
        // 200 gets an SDL top of 1300 - 100 - 200 = 1000.
        if (cmd.clipped != clipped || (clipped && !(cmd.clip == clip))) {
            clipped = cmd.clipped;
            clip = cmd.clip;
            // SDL measures from the top left.
            SDL_Rect r{clip.x, list.screenHeight() - clip.y - clip.h, clip.w, clip.h};
            SDL_RenderSetClipRect(renderer_, clipped ? &r : nullptr);
        }
        SDL_Texture* texture = SdlDrawSources::ToSdl(cmd.texture);
        // Sampling plain white leaves the vertex colour unchanged, so the texture is dropped and
        // the triangles are filled without one, which also lifts the area limit below.
        if (texture && texture == plainWhite_) texture = nullptr;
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
        // A command clipped away entirely makes no SDL call and is not counted.
        if (vertices_.empty()) continue;
        // Indexed, even though no vertex is shared: SDL's software renderer rasterises an
        // indexed run differently, and the desktop pictures are made with this form.
        indices_.resize(vertices_.size());
        for (size_t v = 0; v < indices_.size(); ++v)
            indices_[v] = static_cast<int>(v);
        SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices_.data(), static_cast<int>(indices_.size()));
        ++drawCalls_;
    }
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
    // Cuts the polygon against left, right, bottom and top in turn; even edges keep what is at or
    // above the bound, odd ones what is at or below it. Fewer than three corners left means
    // nothing is visible, and the fan below then emits nothing.
    for (int edge = 0; edge < 4 && poly_.size() >= 3; ++edge) {
        const float bound = edge == 0 ? 0 : edge == 1 ? width_ : edge == 2 ? 0 : height_;
        auto along = [&](const DrawVertex& q) { return edge < 2 ? q.position.x : q.position.y; };
        auto in = [&](const DrawVertex& q) { return edge % 2 == 0 ? along(q) >= bound : along(q) <= bound; };
        auto cut = [&](const DrawVertex& p0, const DrawVertex& p1) {
            // Called only when one end is inside and the other outside, so the divisor is not
            // zero. From x = -10 to x = 30 against bound 0, t is 10 / 40 = 0.25. The coordinate is
            // then set to the bound itself, so rounding cannot leave it slightly off screen.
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
    // The clipped polygon is still convex, so a fan from its first corner covers it without
    // overlap.
    for (size_t i = 1; i + 1 < poly_.size(); ++i)
        Split(poly_[0], poly_[i], poly_[i + 1], 0);
}

void SdlSubmitter::Split(const DrawVertex& a, const DrawVertex& b, const DrawVertex& c, int depth) {
    const engine::Vector2 pa = a.position, pb = b.position, pc = c.position;
    float area = std::fabs((pb.x - pa.x) * (pc.y - pa.y) - (pc.x - pa.x) * (pb.y - pa.y)) * 0.5f;
    // Halving the sides gives four triangles of a quarter of the area: with a 2048-pixel texture
    // the limit is 65536, so an area of 200000 becomes four of 50000. The depth limit bounds the
    // recursion.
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
    // Flips y to SDL's top-left origin and holds the coordinates inside the image, so values
    // beyond 0 to 1 stretch the edge instead of repeating. For a 256-pixel width, u stays between
    // about 0.002 and 0.998; at width 1 both limits meet at 0.5, which is still a valid range for
    // clamp.
    for (const DrawVertex* q : {&a, &b, &c})
        vertices_.push_back(SDL_Vertex{
            {q->position.x, height_ - q->position.y},
            {q->r, q->g, q->b, q->a},
            {std::clamp(q->uv.x, texelU_, 1 - texelU_), std::clamp(q->uv.y, texelV_, 1 - texelV_)}});
}

} // namespace frontend
