#include "frontend/sdl/SdlFrontend.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

#include <SDL_image.h>
#include <SDL_ttf.h>

#include "engine/AndroidBridge.h"
#include "engine/Application.h"
#include "engine/ApplicationEvents.h"
#include "engine/AudioBackend.h"
#include "engine/Debug.h"
#include "engine/EventSystem.h"
#include "engine/ScreenCapture.h"
#include "frontend/sdl/HapticVibrator.h"
#ifdef DRAGONS_HAS_IMGUI
#include "frontend/sdl/ImGuiOverlay.h"
#endif
#include "frontend/SceneWalk.h"
#include "frontend/sdl/MixerAudioBackend.h"
#include "frontend/sdl/SdlSubmitter.h"
#include "frontend/sdl/TextCache.h"
#include "frontend/sdl/TextureCache.h"

#ifndef DRAGONS_FONT_DIR
#define DRAGONS_FONT_DIR "/usr/share/fonts/opentype/noto"
#endif

namespace frontend {

namespace {

double Now() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

/// The surface as PNG bytes in memory, so the file write can be checked whole.
bool EncodePng(SDL_Surface* surface, std::vector<unsigned char>& out) {
    SDL_RWops* sink = SDL_AllocRW();
    if (!sink) return false;
    sink->hidden.unknown.data1 = &out;
    sink->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
    sink->write = [](SDL_RWops* rw, const void* data, size_t size, size_t count) -> size_t {
        auto* bytes = static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1);
        const auto* p = static_cast<const unsigned char*>(data);
        bytes->insert(bytes->end(), p, p + size * count);
        return count;
    };
    sink->size = [](SDL_RWops* rw) -> Sint64 {
        return static_cast<Sint64>(
            static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
    };
    // Written in order only: the position is always the end.
    sink->seek = [](SDL_RWops* rw, Sint64, int) -> Sint64 {
        return static_cast<Sint64>(
            static_cast<std::vector<unsigned char>*>(rw->hidden.unknown.data1)->size());
    };
    sink->close = [](SDL_RWops* rw) -> int {
        SDL_FreeRW(rw);
        return 0;
    };
    return IMG_SavePNG_RW(surface, sink, 1) == 0;
}

/// Writes the bytes to the file, every write and the close checked; a file left
/// half-written (a full disk, a size limit) is removed rather than kept as a picture.
bool WriteWholeFile(const std::string& path, const std::vector<unsigned char>& bytes, std::string& error) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    size_t done = 0;
    int failure = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            failure = n < 0 ? errno : ENOSPC;
            break;
        }
        done += static_cast<size_t>(n);
    }
    struct stat st {};
    const bool regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    if (::close(fd) != 0 && !failure) failure = errno;
    if (!failure) return true;
    // Only a file of our own making is removed, never a device the path named.
    if (regular) ::unlink(path.c_str());
    error = "cannot write " + path + ": " + std::strerror(failure);
    return false;
}

/// The reference aspect of the portrait screen, width to height.
constexpr int kAspectW = 6, kAspectH = 13;

/// Touch finger ids become pointer ids the event system keeps apart from the mouse (-1).
int PointerIdOf(SDL_FingerID finger) {
    return static_cast<int>(finger & 0x3fffffff);
}

} // namespace

std::unique_ptr<SdlFrontend> SdlFrontend::Open(const FrontendConfig& config, std::string& error) {
    std::unique_ptr<SdlFrontend> f(new SdlFrontend());
    f->config_ = config;
    f->logicalW_ = engine::Screen::width();
    f->logicalH_ = engine::Screen::height();
    // Touch is delivered as touch only; the mouse emulation would press twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // The software renderer shows its frames through the window surface directly; the
    // default would push them through a second (GL) renderer, which costs more than
    // the drawing on a machine without a GPU.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    Uint32 systems = config.offscreen ? 0 : SDL_INIT_VIDEO | SDL_INIT_EVENTS;
    if (SDL_Init(systems) != 0) {
        error = SDL_GetError();
        return nullptr;
    }
    f->ownsSdl_ = true;
    if (!config.offscreen) {
        // SDL falls back to its invisible drivers when no display answers; that is no
        // window, unless the caller asked for such a driver by name.
        std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy" || driver == "evdev") &&
            !(asked && driver == asked)) {
            error = "no display";
            return nullptr;
        }
    }
    IMG_Init(IMG_INIT_PNG);
    if (config.offscreen) {
        // Half the logical size keeps offscreen pictures small and as sharp as a window.
        int h = std::max(1, f->logicalH_ / 2), w = std::max(1, f->logicalW_ / 2);
        f->surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        f->renderer_ = f->surface_ ? SDL_CreateSoftwareRenderer(f->surface_) : nullptr;
        f->software_ = true;
    } else {
        SDL_Rect usable{0, 0, 1280, 1024};
        SDL_GetDisplayUsableBounds(0, &usable);
        int h = usable.h * 9 / 10;
        int w = h * kAspectW / kAspectH;
        if (w > usable.w * 9 / 10) {
            w = usable.w * 9 / 10;
            h = w * kAspectH / kAspectW;
        }
        f->window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                      h, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!f->window_) {
            error = SDL_GetError();
            return nullptr;
        }
        SDL_SetWindowMinimumSize(f->window_, 120, 260);
        f->renderer_ =
            SDL_CreateRenderer(f->window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!f->renderer_) {
            engine::Debug::LogWarning(std::string("no accelerated renderer (") + SDL_GetError() +
                                      "); drawing with the software renderer");
            f->renderer_ = SDL_CreateRenderer(f->window_, -1, SDL_RENDERER_SOFTWARE);
        }
    }
    if (!f->renderer_) {
        error = SDL_GetError();
        return nullptr;
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(f->renderer_, &info);
    f->software_ = f->software_ || (info.flags & SDL_RENDERER_SOFTWARE) != 0 ||
                   std::string(info.name ? info.name : "") == "software";
    f->vsync_ = (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
    SDL_RenderSetLogicalSize(f->renderer_, f->logicalW_, f->logicalH_);
    SDL_SetRenderDrawBlendMode(f->renderer_, SDL_BLENDMODE_BLEND);

    f->textures_ = std::make_unique<TextureCache>(f->renderer_);
    f->texts_ = std::make_unique<TextCache>(f->renderer_, DRAGONS_FONT_DIR);
    f->sources_ = std::make_unique<SdlDrawSources>(f->renderer_, *f->textures_, *f->texts_);
    f->walk_ = std::make_unique<SceneWalk>(*f->sources_);
    const Uint32 format = f->surface_ ? f->surface_->format->format : SDL_GetWindowPixelFormat(f->window_);
    // The backdrop is kept as a picture for the software renderer only: an accelerated
    // one draws the backdrop's runs for about what copying a screen-sized picture
    // costs, so there the two pictures would only take memory.
    f->submitter_ = std::make_unique<SdlSubmitter>(f->renderer_, format, f->software_);
    f->submitter_->SetPlainWhite(f->textures_->White().texture);

    if (!config.offscreen && config.sound) {
        std::string why;
        f->audio_ = MixerAudioBackend::Open(why);
        if (f->audio_)
            engine::AudioBackend::Set(f->audio_);
        else
            engine::Debug::LogWarning("no sound: " + why);
    }
#ifdef DRAGONS_HAS_IMGUI
    // Offscreen too: it paints the engine overlay's GUI calls into the pictures.
    f->imgui_ = std::make_unique<ImGuiOverlay>(f->window_, f->renderer_);
#endif
    if (!config.offscreen) {
        f->haptic_ = HapticVibrator::Open();
        if (f->haptic_)
            engine::AndroidBridge::SetCurrentActivity(std::make_shared<DesktopActivity>(f->haptic_));
    }
    SdlFrontend* raw = f.get();
    engine::ScreenCapture::Current().Install(
        [raw](const std::string& path, std::string& why) { return raw->SaveScreenshot(path, why); });
    f->nextFrame_ = Now();
    return f;
}

SdlFrontend::~SdlFrontend() {
    if (engine::World::HasCurrent()) {
        if (auto* shots = engine::World::Current().FindService<engine::ScreenCapture>())
            shots->Install(nullptr);
        if (audio_ && &engine::AudioBackend::Current() == audio_.get()) engine::AudioBackend::Set(nullptr);
        if (haptic_) engine::AndroidBridge::SetCurrentActivity(nullptr);
    }
    imgui_.reset();
    submitter_.reset();
    walk_.reset();
    sources_.reset();
    texts_.reset();
    textures_.reset();
    audio_.reset();
    haptic_.reset();
    if (renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    if (ownsSdl_) {
        if (TTF_WasInit()) TTF_Quit();
        IMG_Quit();
        SDL_Quit();
    }
}

// -- events ------------------------------------------------------------------------------------

void SdlFrontend::PumpEvents() {
    if (config_.offscreen) return;
    SDL_Event e;
    while (SDL_PollEvent(&e))
        HandleEvent(e);
}

bool SdlFrontend::WaitWhilePaused() {
    if (!paused_) return false;
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, 100)) HandleEvent(e);
    return paused_;
}

void SdlFrontend::HandleEvent(const SDL_Event& e) {
#ifdef DRAGONS_HAS_IMGUI
    if (imgui_ && imgui_->ProcessEvent(e)) return;
#endif
    auto& events = engine::EventSystem::Current();
    // With a logical size set, SDL has already turned mouse positions into logical
    // pixels (top-left origin) and finger positions into fractions of the logical screen.
    auto mouse = [&](int x, int y) {
        return engine::Vector2{static_cast<float>(x), static_cast<float>(logicalH_ - y)};
    };
    auto finger = [&](float x, float y) {
        return engine::Vector2{x * static_cast<float>(logicalW_), (1 - y) * static_cast<float>(logicalH_)};
    };
    switch (e.type) {
    case SDL_QUIT:
        engine::Application::Quit();
        break;
    case SDL_RENDER_TARGETS_RESET:
    case SDL_RENDER_DEVICE_RESET:
        submitter_->ForgetBackdrop();
        break;
    case SDL_APP_WILLENTERBACKGROUND:
    case SDL_APP_DIDENTERBACKGROUND:
        engine::ApplicationEvents::Current().SetPaused(true);
        paused_ = true;
        break;
    case SDL_APP_DIDENTERFOREGROUND:
        engine::ApplicationEvents::Current().SetPaused(false);
        paused_ = false;
        break;
    case SDL_WINDOWEVENT:
        switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_LOST:
            engine::ApplicationEvents::Current().SetFocused(false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            engine::ApplicationEvents::Current().SetFocused(true);
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
        case SDL_WINDOWEVENT_HIDDEN:
            paused_ = true;
            engine::ApplicationEvents::Current().SetPaused(true);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_SHOWN:
        case SDL_WINDOWEVENT_MAXIMIZED:
            paused_ = false;
            engine::ApplicationEvents::Current().SetPaused(false);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            engine::Application::Quit();
            break;
        default:
            break;
        }
        if (audio_) audio_->SetApplicationPaused(paused_);
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which != SDL_TOUCH_MOUSEID) events.QueuePointerMove(mouse(e.motion.x, e.motion.y));
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            events.QueuePointerDown(mouse(e.button.x, e.button.y));
        break;
    case SDL_MOUSEBUTTONUP:
        if (e.button.which != SDL_TOUCH_MOUSEID && e.button.button == SDL_BUTTON_LEFT)
            events.QueuePointerUp(mouse(e.button.x, e.button.y));
        break;
    case SDL_FINGERDOWN:
        events.QueuePointerDown(finger(e.tfinger.x, e.tfinger.y), PointerIdOf(e.tfinger.fingerId));
        break;
    case SDL_FINGERMOTION:
        events.QueuePointerMove(finger(e.tfinger.x, e.tfinger.y), PointerIdOf(e.tfinger.fingerId));
        break;
    case SDL_FINGERUP:
        events.QueuePointerUp(finger(e.tfinger.x, e.tfinger.y), PointerIdOf(e.tfinger.fingerId));
        break;
    default:
        break;
    }
}

bool SdlFrontend::WindowToScreen(float wx, float wy, float& sx, float& sy) const {
    float lx = 0, ly = 0;
    SDL_RenderWindowToLogical(renderer_, static_cast<int>(wx), static_cast<int>(wy), &lx, &ly);
    sx = lx;
    sy = static_cast<float>(logicalH_) - ly;
    return lx >= 0 && ly >= 0 && lx < static_cast<float>(logicalW_) && ly < static_cast<float>(logicalH_);
}

// -- drawing -----------------------------------------------------------------------------------

void SdlFrontend::Draw() {
    double start = Now();
    walk_->Build(list_);
    // Two output pixels, in the list's screen pixels, keep merged runs clear of each
    // other however the renderer rounds.
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    const float margin = 2.0f / std::max(std::min(sx, sy), 1e-3f);
    if (submitter_->cachesBackdrop()) list_.SettleIntoBackdrop(runHistory_, margin);
    list_.MergeRuns(margin);
    submitter_->Submit(list_);
    // Labels the frame did not use go only now: the list named them until it was drawn.
    texts_->EndFrame();
#ifdef DRAGONS_HAS_IMGUI
    if (imgui_)
        imgui_->Paint(
            stats_, [this] { return drawStats(); }, texts_->rasterised());
#endif
    stats_.lastDraw = Now() - start;
}

DrawStats SdlFrontend::drawStats() const {
    return MeasureDrawList(list_, submitter_->cachesBackdrop());
}

int SdlFrontend::backdropRedraws() const {
    return submitter_->backdropRedraws();
}

void SdlFrontend::Present() {
    Draw();
    double start = Now();
    SDL_RenderPresent(renderer_);
    stats_.lastPresent = Now() - start;
    stats_.lastDraw += stats_.lastPresent;
    stats_.totalDraw += stats_.lastDraw;
    ++stats_.frames;
    int cap = config_.fpsCap;
    if (cap == 0 && !vsync_) cap = 60;
    if (cap > 0) {
        double now = Now();
        nextFrame_ = std::max(nextFrame_ + 1.0 / cap, now - 0.25); // never race to catch up a long stall
        if (nextFrame_ > now) std::this_thread::sleep_for(std::chrono::duration<double>(nextFrame_ - now));
    }
}

bool SdlFrontend::SaveScreenshot(const std::string& path, std::string& error) {
    Draw();
    // The letterboxed logical screen, at the output's pixel size.
    SDL_Rect viewport;
    SDL_RenderGetViewport(renderer_, &viewport);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer_, &sx, &sy);
    SDL_Rect area{static_cast<int>(viewport.x * sx), static_cast<int>(viewport.y * sy),
                  static_cast<int>(viewport.w * sx), static_cast<int>(viewport.h * sy)};
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer_, &ow, &oh);
    area.w = std::min(area.w, ow - area.x);
    area.h = std::min(area.h, oh - area.y);
    if (area.w <= 0 || area.h <= 0) {
        error = "nothing drawn";
        return false;
    }
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, area.w, area.h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!shot) {
        error = SDL_GetError();
        return false;
    }
    // Read the whole output: the logical viewport is not what ReadPixels measures in.
    SDL_RenderSetViewport(renderer_, nullptr);
    SDL_RenderSetLogicalSize(renderer_, 0, 0);
    int rc = SDL_RenderReadPixels(renderer_, &area, SDL_PIXELFORMAT_RGBA32, shot->pixels, shot->pitch);
    SDL_RenderSetLogicalSize(renderer_, logicalW_, logicalH_);
    if (rc != 0) {
        error = SDL_GetError();
        SDL_FreeSurface(shot);
        return false;
    }
    // Screenshots are opaque pictures of the screen.
    auto* px = static_cast<Uint8*>(shot->pixels);
    for (int y = 0; y < shot->h; ++y)
        for (int x = 0; x < shot->w; ++x)
            px[y * shot->pitch + x * 4 + 3] = 255;
    std::vector<unsigned char> png;
    const bool encoded = EncodePng(shot, png);
    SDL_FreeSurface(shot);
    if (!encoded) {
        error = std::string("cannot encode the picture: ") + IMG_GetError();
        return false;
    }
    return WriteWholeFile(path, png, error);
}

} // namespace frontend
