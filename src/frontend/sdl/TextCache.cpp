/*
 * Turns strings into white label textures and keeps them in a map keyed by text and style. Get
 * answers from that map; on a miss it opens the font face, cuts the lines with the plain face and
 * uploads the rendered result. Measure takes the same path through fonts and wrapping but stores
 * no label. Get stamps each label with the frame counter that EndFrame advances, and EndFrame
 * destroys the labels whose stamp has grown too old.
 */
#include "frontend/sdl/TextCache.h"

#include <algorithm>

#include "engine/Debug.h"
#include "frontend/LineBreak.h"

namespace frontend {

namespace {
// Face 2 of the Noto CJK collections is the simplified Chinese one, the game's texts.
constexpr int kFaceIndex = 2;
// A label last asked for at frame 10 survives until the counter reaches 131, where 131 - 10 first
// exceeds 120.
constexpr unsigned kKeepFrames = 120;
} // namespace

TextCache::TextCache(SDL_Renderer* renderer, std::string fontDir)
    : renderer_(renderer), fontDir_(std::move(fontDir)) {
    if (!TTF_WasInit()) TTF_Init();
}

TextCache::~TextCache() {
    for (auto& [k, c] : labels_)
        if (c.label.texture) SDL_DestroyTexture(c.label.texture);
    for (auto& [k, f] : fonts_)
        if (f) TTF_CloseFont(f);
}

TTF_Font* TextCache::Font(int pixelSize, bool bold, int outline) {
    // Clamped before the key is built, so sizes 2 and 4 share one open face.
    pixelSize = std::clamp(pixelSize, 4, 512);
    auto key = std::make_tuple(pixelSize, bold, outline);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    // After one failure of a weight, its other sizes get null without touching the file again.
    if (fontFailed_[bold]) return fonts_[key] = nullptr;
    std::string path = fontDir_ + (bold ? "/NotoSansCJK-Bold.ttc" : "/NotoSansCJK-Regular.ttc");
    TTF_Font* f = TTF_OpenFontIndex(path.c_str(), pixelSize, kFaceIndex);
    if (!f) {
        engine::Debug::LogError("cannot load font " + path + ": " + TTF_GetError());
        fontFailed_[bold] = true;
    }
    // The outline is a setting of the face itself, which is why it is part of the key: plain and
    // outlined text never share a face.
    if (f && outline > 0) TTF_SetFontOutline(f, outline);
    return fonts_[key] = f;
}

std::string TextCache::Wrapped(const std::string& text, int pixelSize, bool bold, int wrapWidth) {
    TTF_Font* f = Font(pixelSize, bold);
    if (!f || wrapWidth <= 0) return text;
    std::string piece;
    auto width = [&](std::string_view s) {
        // A string_view need not end in a zero, which SDL_ttf requires, so the piece is copied
        // first.
        piece.assign(s);
        int w = 0, h = 0;
        return TTF_SizeUTF8(f, piece.c_str(), &w, &h) == 0 ? w : 0;
    };
    std::string out;
    for (const std::string& line : WrapLines(text, wrapWidth, width)) {
        out += line;
        out += '\n';
    }
    if (!out.empty()) out.pop_back();
    return out;
}

bool TextCache::Measure(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& w, int& h) {
    TTF_Font* f = Font(pixelSize, bold);
    if (!f || text.empty()) return false;
    if (wrapWidth <= 0) return TTF_SizeUTF8(f, text.c_str(), &w, &h) == 0;
    std::string lines = Wrapped(text, pixelSize, bold, wrapWidth);
    SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, lines.c_str(), SDL_Color{255, 255, 255, 255}, 0);
    if (!s) return false;
    w = s->w;
    h = s->h;
    SDL_FreeSurface(s);
    return true;
}

const TextCache::Label& TextCache::Get(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                       int halign, int outline) {
    if (text.empty()) return empty_;
    outline = std::clamp(outline, 0, 32);
    Key key{text, pixelSize, bold, wrapWidth, halign, outline};
    auto it = labels_.find(key);
    if (it != labels_.end()) {
        it->second.lastFrame = frame_;
        return it->second.label;
    }
    Cached c;
    c.lastFrame = frame_;
    if (TTF_Font* f = Font(pixelSize, bold, outline)) {
        // Alignment stays set on the shared face, so it is set again before each render; the
        // previous label may have used another.
        TTF_SetFontWrappedAlign(f, halign == 1   ? TTF_WRAPPED_ALIGN_CENTER
                                   : halign == 2 ? TTF_WRAPPED_ALIGN_RIGHT
                                                 : TTF_WRAPPED_ALIGN_LEFT);
        SDL_Color white{255, 255, 255, 255};
        // Lines are cut here, by the plain face, so the outline face breaks at the same
        // places; the renderer then only starts a line at each line feed.
        std::string lines = Wrapped(text, pixelSize, bold, wrapWidth);
        SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, lines.c_str(), white, 0);
        if (s) {
            c.label.texture = SDL_CreateTextureFromSurface(renderer_, s);
            c.label.width = s->w;
            c.label.height = s->h;
            SDL_FreeSurface(s);
            if (c.label.texture) SDL_SetTextureBlendMode(c.label.texture, SDL_BLENDMODE_BLEND);
            ++rasterised_;
        }
    }
    // Stored even when the texture is null, so a failed label is not rendered again on each
    // request. Map nodes do not move, so the reference holds until EndFrame drops the label.
    return labels_.emplace(std::move(key), c).first->second.label;
}

void TextCache::EndFrame() {
    ++frame_;
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frame_ - it->second.lastFrame > kKeepFrames) {
            if (it->second.label.texture) SDL_DestroyTexture(it->second.label.texture);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace frontend
