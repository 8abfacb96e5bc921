#include "app/FrontendSetup.h"

#include <cstdio>
#include <cstdlib>

#include "engine/Browser.h"

#ifdef DRAGONS_HAS_FRONTEND
#include "frontend/sdl/SdlFrontend.h"
#else
// A build without the front end never makes one; the empty type lets the owner's
// destructor be written all the same.
namespace frontend {
class SdlFrontend {};
} // namespace frontend
#endif

#ifdef DRAGONS_HAS_FRONTEND

std::unique_ptr<GameWindow> GameWindow::Open(Options& options, bool offscreenForCaptures,
                                             bool limitHeadless) {
    if (options.headless && !options.screenshot && !offscreenForCaptures) return nullptr;
    std::unique_ptr<GameWindow> w(new GameWindow());
    frontend::FrontendConfig config;
    config.offscreen = options.headless;
    config.fpsCap = options.fpsCap;
    std::string error;
    w->frontend_ = frontend::SdlFrontend::Open(config, error);
    if (!w->frontend_ && !options.headless && (options.screenshot || offscreenForCaptures)) {
        // No display: the picture can still be drawn offscreen.
        std::fprintf(stderr, "dragons: no window could open (%s); running headless\n", error.c_str());
        options.headless = true;
        config.offscreen = true;
        w->frontend_ = frontend::SdlFrontend::Open(config, error);
    }
    if (!w->frontend_) {
        if (!options.headless) {
            std::fprintf(stderr, "dragons: no window could open (%s); running headless\n", error.c_str());
            options.headless = true;
            if (limitHeadless && !options.frames && !options.seconds) options.seconds = 12;
            return nullptr;
        }
        std::fprintf(stderr, "dragons: cannot draw offscreen: %s\n", error.c_str());
        return nullptr;
    }
    w->options_ = options;
    // A person sits at this window: web pages open in the desktop's browser.
    if (w->windowed()) engine::Browser::SetMode(engine::Browser::Mode::Desktop);
    return w;
}

GameWindow::~GameWindow() = default;

bool GameWindow::windowed() const {
    return frontend_ && !options_.headless;
}

void GameWindow::BeforeStep() {
    frontend_->PumpEvents();
}

bool GameWindow::SkipFrame() {
    return frontend_->WaitWhilePaused();
}

void GameWindow::AfterStep() {
    // A screenshot run draws only its one picture, as fast as the simulated clock goes.
    if (windowed() && !options_.screenshot) frontend_->Present();
}

bool GameWindow::Finish() {
    if (!options_.screenshot) return true;
    std::string error;
    if (frontend_->SaveScreenshot(*options_.screenshot, error)) return true;
    std::fprintf(stderr, "dragons: screenshot failed: %s\n", error.c_str());
    return false;
}

#else

std::unique_ptr<GameWindow> GameWindow::Open(Options& options, bool, bool limitHeadless) {
    if (!options.headless) {
        std::fprintf(stderr, "dragons: this build has no window front end; running headless\n");
        options.headless = true;
        if (limitHeadless && !options.frames && !options.seconds) options.seconds = 12;
    }
    if (options.screenshot) std::fprintf(stderr, "dragons: this build cannot take screenshots\n");
    return nullptr;
}
GameWindow::~GameWindow() = default;
bool GameWindow::windowed() const {
    return false;
}
void GameWindow::BeforeStep() {}
bool GameWindow::SkipFrame() {
    return false;
}
void GameWindow::AfterStep() {}
bool GameWindow::Finish() {
    return false;
}

#endif
