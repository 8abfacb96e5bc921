#include "frontend/web/WebDrawSources.h"

#include <vector>

#include "engine/Debug.h"
#include "engine/Resources.h"
#include "frontend/LineBreak.h"
#include "frontend/web/GlSubmitter.h"

// Implemented by the front end's JavaScript library (WebFrontend.js).
extern "C" {
/// The decoded image at the file path as a new texture (size in size[0..1]); 0 when
/// the page holds no such image, -1 while it is being decoded.
int web_image_texture(const char* path, int* size);
/// The text, cut into lines at its line feeds, rastered white as a new texture, or only
/// measured (returns 0) with measureOnly; size in size[0..1].
unsigned web_text_texture(const char* text, int pixelSize, int bold, int halign, int outline, int measureOnly,
                          int* size);
/// The width in pixels of the text on one line.
int web_text_width(const char* text, int pixelSize, int bold);
}

namespace frontend {

namespace {

/// Frames a label may go unused before its texture goes (as the desktop's text cache).
constexpr unsigned kKeepFrames = 120;

DrawSources::Texture Upload(const std::vector<std::uint8_t>& rgba, int size) {
    return {GlSubmitter::MakeTexture(rgba.data(), size, size), size, size, false};
}

void Delete(TextureId id) {
    GLuint name = static_cast<GLuint>(id);
    if (name) glDeleteTextures(1, &name);
}

} // namespace

WebDrawSources::WebDrawSources() {
    white_ = Upload(std::vector<std::uint8_t>(4 * 4 * 4, 255), 4);
    placeholder_ = Upload(PlaceholderPixels(8), 8);
    placeholder_.placeholder = true;
    dot_ = Upload(ParticleDotPixels(32), 32);
    clear_ = Upload(std::vector<std::uint8_t>(4, 0), 1);
    clear_.pending = true;
}

WebDrawSources::~WebDrawSources() {
    for (auto& [path, t] : images_)
        if (!t.placeholder) Delete(t.id);
    for (auto& [key, c] : labels_)
        Delete(c.texture.id);
    Delete(white_.id);
    Delete(placeholder_.id);
    Delete(dot_.id);
    Delete(clear_.id);
}

DrawSources::Texture WebDrawSources::Image(const std::string& resourcePath) {
    auto it = images_.find(resourcePath);
    if (it != images_.end()) return it->second;
    Texture t = placeholder_;
    std::string full = engine::Resources::FullPath(resourcePath);
    int size[2] = {1, 1};
    const int id = resourcePath.empty() ? 0 : web_image_texture(full.c_str(), size);
    if (id < 0) return clear_; // asked again next frame
    if (id > 0)
        t = {static_cast<TextureId>(id), size[0], size[1], false};
    else
        engine::Debug::LogError("cannot load image " +
                                (resourcePath.empty() ? std::string("(no texture)") : full) +
                                ": the page did not decode it");
    return images_.emplace(resourcePath, t).first->second;
}

DrawSources::Texture WebDrawSources::Label(const std::string& text, int pixelSize, bool bold, int wrapWidth,
                                           int halign, int outline) {
    Key key{text, pixelSize, bold, wrapWidth, halign, outline};
    auto it = labels_.find(key);
    if (it == labels_.end()) {
        Cached c;
        int size[2] = {0, 0};
        if (!text.empty()) {
            // Cut by the plain face, so the outline face breaks at the same places.
            const std::string lines = Wrapped(text, pixelSize, bold, wrapWidth);
            unsigned id = web_text_texture(lines.c_str(), pixelSize, bold, halign, outline, 0, size);
            if (id) c.texture = {id, size[0], size[1], false};
            ++rasterised_;
        }
        it = labels_.emplace(std::move(key), c).first;
    }
    it->second.lastFrame = frame_;
    return it->second.texture;
}

bool WebDrawSources::MeasureLabel(const std::string& text, int pixelSize, bool bold, int wrapWidth, int& w,
                                  int& h) {
    int size[2] = {0, 0};
    if (text.empty()) return false;
    web_text_texture(Wrapped(text, pixelSize, bold, wrapWidth).c_str(), pixelSize, bold, 0, 0, 1, size);
    w = size[0];
    h = size[1];
    return w > 0 && h > 0;
}

std::string WebDrawSources::Wrapped(const std::string& text, int pixelSize, bool bold, int wrapWidth) {
    if (wrapWidth <= 0) return text;
    std::string piece;
    auto width = [&](std::string_view s) {
        piece.assign(s);
        return web_text_width(piece.c_str(), pixelSize, bold);
    };
    std::string out;
    for (const std::string& line : WrapLines(text, wrapWidth, width)) {
        out += line;
        out += '\n';
    }
    if (!out.empty()) out.pop_back();
    return out;
}

void WebDrawSources::EndFrame() {
    ++frame_;
    for (auto it = labels_.begin(); it != labels_.end();) {
        if (frame_ - it->second.lastFrame > kKeepFrames) {
            Delete(it->second.texture.id);
            it = labels_.erase(it);
        } else {
            ++it;
        }
    }
}

} // namespace frontend
