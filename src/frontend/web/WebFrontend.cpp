#include "frontend/web/WebFrontend.h"

#include <algorithm>
#include <cmath>

#include <emscripten/emscripten.h>
#include <emscripten/html5.h>

#include "engine/Application.h"
#include "engine/ApplicationEvents.h"
#include "engine/AudioBackend.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/ScreenCapture.h"
#include "engine/World.h"
#include "frontend/SceneWalk.h"
#include "frontend/web/GlSubmitter.h"
#include "frontend/web/WebAudioBackend.h"
#include "frontend/web/WebDrawSources.h"

// Implemented by the front end's JavaScript library (WebFrontend.js).
extern "C" {
/// The element's box on the page: left, top, width, height in CSS pixels.
void web_element_rect(const char* selector, double* rect);
/// Writes the canvas as a PNG file; 0 with nothing written when it cannot.
int web_canvas_png(const char* selector, const char* path);
/// Calls back (user data, 1) when the page is being left, (user data, 0) when the
/// browser brings it back from its page cache.
void web_on_page_left(void (*callback)(void*, int), void* userData);
}

namespace frontend {

namespace {

double Now() {
    return emscripten_get_now() / 1000.0;
}

/// The first finger down while no other is, and only it, acts as the pointer; the
/// event system sees it as pointer 0 (the mouse is -1).
constexpr int kTouchPointer = 0;

EM_BOOL OnTouch(int type, const EmscriptenTouchEvent* e, void* user) {
    auto* f = static_cast<WebFrontend*>(user);
    for (int i = 0; i < e->numTouches; ++i) {
        const EmscriptenTouchPoint& t = e->touches[i];
        if (!t.isChanged) continue;
        if (type == EMSCRIPTEN_EVENT_TOUCHSTART) {
            if (f->primaryTouch != -1) continue;
            f->primaryTouch = t.identifier;
            f->PointerDown(t.clientX, t.clientY, kTouchPointer);
        } else if (t.identifier == f->primaryTouch) {
            if (type == EMSCRIPTEN_EVENT_TOUCHMOVE) {
                f->PointerMove(t.clientX, t.clientY, kTouchPointer);
            } else {
                f->PointerUp(t.clientX, t.clientY, kTouchPointer);
                f->primaryTouch = -1;
            }
        }
    }
    return EM_TRUE; // no scrolling, no zoom, no mouse events made up from the touch
}

EM_BOOL OnMouse(int type, const EmscriptenMouseEvent* e, void* user) {
    auto* f = static_cast<WebFrontend*>(user);
    if (type == EMSCRIPTEN_EVENT_MOUSEMOVE) {
        f->PointerMove(e->clientX, e->clientY, -1);
        return EM_FALSE;
    }
    if (e->button != 0) return EM_FALSE;
    if (type == EMSCRIPTEN_EVENT_MOUSEDOWN)
        f->PointerDown(e->clientX, e->clientY, -1);
    else
        f->PointerUp(e->clientX, e->clientY, -1);
    return EM_TRUE;
}

EM_BOOL OnVisibility(int, const EmscriptenVisibilityChangeEvent* e, void* user) {
    static_cast<WebFrontend*>(user)->SetHidden(e->hidden);
    return EM_FALSE;
}

void OnPageLeft(void* user, int left) {
    static_cast<WebFrontend*>(user)->SetHidden(left != 0);
}

} // namespace

std::unique_ptr<WebFrontend> WebFrontend::Open(const WebFrontendConfig& config, std::string& error) {
    std::unique_ptr<WebFrontend> f(new WebFrontend());
    f->config_ = config;
    const char* canvas = f->config_.canvas.c_str();
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = EM_FALSE;
    attrs.depth = EM_FALSE;
    attrs.stencil = EM_FALSE;
    attrs.antialias = EM_FALSE;
    attrs.premultipliedAlpha = EM_FALSE;
    attrs.preserveDrawingBuffer = EM_FALSE;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE ctx = emscripten_webgl_create_context(canvas, &attrs);
    if (ctx <= 0) {
        error = "this browser has no WebGL 2";
        return nullptr;
    }
    f->context_ = ctx;
    emscripten_webgl_make_context_current(ctx);
    f->submitter_ = std::make_unique<GlSubmitter>();
    if (!f->submitter_->Init(error)) return nullptr;
    f->sources_ = std::make_unique<WebDrawSources>();
    f->walk_ = std::make_unique<SceneWalk>(*f->sources_);
    f->walk_->drawGui = true; // no GUI layer of its own: the diagnostics overlay comes with the list

    if (config.sound) {
        std::string why;
        f->audio_ = WebAudioBackend::Open(why);
        if (f->audio_)
            engine::AudioBackend::Set(f->audio_);
        else
            engine::Debug::LogWarning("no sound: " + why);
    }
    WebFrontend* raw = f.get();
    emscripten_set_touchstart_callback(canvas, raw, EM_TRUE, OnTouch);
    emscripten_set_touchmove_callback(canvas, raw, EM_TRUE, OnTouch);
    emscripten_set_touchend_callback(canvas, raw, EM_TRUE, OnTouch);
    emscripten_set_touchcancel_callback(canvas, raw, EM_TRUE, OnTouch);
    emscripten_set_mousedown_callback(canvas, raw, EM_TRUE, OnMouse);
    // Moves and the release are followed on the whole page, so a drag that leaves the
    // canvas still ends.
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, raw, EM_TRUE, OnMouse);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, raw, EM_TRUE, OnMouse);
    emscripten_set_visibilitychange_callback(raw, EM_TRUE, OnVisibility);
    web_on_page_left(OnPageLeft, raw);
    engine::ScreenCapture::Current().Install(
        [raw](const std::string& path, std::string& why) { return raw->SaveScreenshot(path, why); });
    f->FitCanvas();
    return f;
}

WebFrontend::~WebFrontend() {
    const char* canvas = config_.canvas.c_str();
    emscripten_set_touchstart_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchmove_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchend_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_touchcancel_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousedown_callback(canvas, nullptr, EM_TRUE, nullptr);
    emscripten_set_mousemove_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_mouseup_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, nullptr, EM_TRUE, nullptr);
    emscripten_set_visibilitychange_callback(nullptr, EM_TRUE, nullptr);
    web_on_page_left(nullptr, nullptr);
    if (engine::World::HasCurrent()) {
        if (auto* shots = engine::World::Current().FindService<engine::ScreenCapture>())
            shots->Install(nullptr);
        if (audio_ && &engine::AudioBackend::Current() == audio_.get()) engine::AudioBackend::Set(nullptr);
    }
    walk_.reset();
    sources_.reset();
    submitter_.reset();
    audio_.reset();
    if (context_ > 0)
        emscripten_webgl_destroy_context(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
}

// -- input -------------------------------------------------------------------------------------

bool WebFrontend::CanvasToScreen(double cx, double cy, engine::Vector2& screen) const {
    double rect[4] = {0, 0, 0, 0};
    web_element_rect(config_.canvas.c_str(), rect);
    if (rect[2] <= 0 || rect[3] <= 0) return false;
    const double x = (cx - rect[0]) / rect[2], y = (cy - rect[1]) / rect[3];
    screen = {static_cast<float>(x * engine::Screen::width()),
              static_cast<float>((1 - y) * engine::Screen::height())};
    return x >= 0 && x <= 1 && y >= 0 && y <= 1;
}

void WebFrontend::PointerDown(double cx, double cy, int pointerId) {
    engine::Vector2 p;
    if (CanvasToScreen(cx, cy, p)) engine::EventSystem::Current().QueuePointerDown(p, pointerId);
}

void WebFrontend::PointerMove(double cx, double cy, int pointerId) {
    engine::Vector2 p;
    CanvasToScreen(cx, cy, p); // a drag goes on outside the canvas
    engine::EventSystem::Current().QueuePointerMove(p, pointerId);
}

void WebFrontend::PointerUp(double cx, double cy, int pointerId) {
    engine::Vector2 p;
    CanvasToScreen(cx, cy, p);
    engine::EventSystem::Current().QueuePointerUp(p, pointerId);
}

void WebFrontend::SetHidden(bool hidden) {
    if (engine::World::HasCurrent()) {
        engine::ApplicationEvents::Current().SetFocused(!hidden);
        engine::ApplicationEvents::Current().SetPaused(hidden);
    }
    if (audio_) audio_->SetApplicationPaused(hidden);
    hidden_ = hidden;
    if (hidden && config_.onHidden) config_.onHidden();
}

// -- drawing -----------------------------------------------------------------------------------

void WebFrontend::FitCanvas() {
    const char* canvas = config_.canvas.c_str();
    double w = 0, h = 0;
    emscripten_get_element_css_size(canvas, &w, &h);
    const double ratio = std::max(1.0, emscripten_get_device_pixel_ratio());
    const int pw = std::max(1, static_cast<int>(std::lround(w * ratio)));
    const int ph = std::max(1, static_cast<int>(std::lround(h * ratio)));
    cssW_ = w;
    cssH_ = h;
    if (pw != pixelW_ || ph != pixelH_) {
        emscripten_set_canvas_element_size(canvas, pw, ph);
        pixelW_ = pw;
        pixelH_ = ph;
    }
}

void WebFrontend::Draw() {
    FitCanvas();
    emscripten_webgl_make_context_current(static_cast<EMSCRIPTEN_WEBGL_CONTEXT_HANDLE>(context_));
    double start = Now();
    walk_->Build(list_);
    // Two drawing-buffer pixels, in the list's screen pixels, keep merged runs apart.
    if (pixelW_ > 0)
        list_.MergeRuns(2.0f * static_cast<float>(list_.screenWidth()) / static_cast<float>(pixelW_));
    double built = Now();
    submitter_->Submit(list_, pixelW_, pixelH_);
    // Labels the frame did not use go only now: the list named them until it was drawn.
    sources_->EndFrame();
    double done = Now();
    stats_.lastWalk = built - start;
    stats_.lastSubmit = done - built;
    stats_.lastDrawCalls = submitter_->drawCalls();
}

void WebFrontend::Present() {
    if (hidden_) return;
    Draw();
    stats_.totalDraw += stats_.lastWalk + stats_.lastSubmit;
    ++stats_.frames;
}

bool WebFrontend::SaveScreenshot(const std::string& path, std::string& error) {
    Draw();
    // Read in the same turn as the drawing: the browser clears the buffer once shown.
    if (!web_canvas_png(config_.canvas.c_str(), path.c_str())) {
        error = "cannot write " + path + ": the canvas gave no picture";
        return false;
    }
    return true;
}

} // namespace frontend
