// The front end's Dear ImGui painter draws the recorded overlay over the frame:
// drawn offscreen, so no display is needed.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include <SDL.h>
#include <SDL_image.h>

#include "common/TempDir.h"
#include "diag/FPS.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Overlay.h"
#include "engine/World.h"
#include "frontend/sdl/SdlFrontend.h"

using namespace engine;

namespace {

/// A screenshot's pixels, in the logical screen's coordinates (origin top-left).
class Shot {
public:
    // A file that cannot be loaded or converted leaves surface_ null, so ok() has to be checked
    // before any pixel is read.
    explicit Shot(const std::string& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            // In RGBA32 the bytes lie in memory as red, green, blue, alpha on every platform,
            // which the p[0] to p[2] reads below rely on.
            surface_ = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
            SDL_FreeSurface(loaded);
        }
    }
    // The destructor frees the surface, so a copy would free it a second time.
    Shot(const Shot&) = delete;
    Shot& operator=(const Shot&) = delete;
    ~Shot() {
        if (surface_) SDL_FreeSurface(surface_);
    }
    bool ok() const { return surface_ != nullptr; }
    /// Pixels in the logical rectangle that are clearly red (the rate's and toggle's colour).
    int RedIn(const Rect& logical) const {
        // The image may differ in size from the logical screen. If it were 540 wide for a width of
        // 1080, sx would be 0.5 and x from 540 to 690 would become columns 270 to 344. The loops
        // do not clip, so the rectangle has to lie on the screen.
        const float sx = static_cast<float>(surface_->w) / static_cast<float>(Screen::width());
        const float sy = static_cast<float>(surface_->h) / static_cast<float>(Screen::height());
        int red = 0;
        for (int y = static_cast<int>(logical.y * sy);
             y < static_cast<int>((logical.y + logical.height) * sy); ++y)
            for (int x = static_cast<int>(logical.x * sx);
                 x < static_cast<int>((logical.x + logical.width) * sx); ++x) {
                // Rows are pitch bytes apart, which can be more than four times the width.
                const Uint8* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
                // The limits accept red that is slightly blended at glyph edges and reject white
                // and yellow, whose green is high.
                if (p[0] > 150 && p[1] < 90 && p[2] < 90) ++red;
            }
        return red;
    }
    /// The mean grey level of a logical rectangle.
    double Brightness(const Rect& logical) const {
        const float sx = static_cast<float>(surface_->w) / static_cast<float>(Screen::width());
        const float sy = static_cast<float>(surface_->h) / static_cast<float>(Screen::height());
        double sum = 0;
        int n = 0;
        for (int y = static_cast<int>(logical.y * sy);
             y < static_cast<int>((logical.y + logical.height) * sy); ++y)
            for (int x = static_cast<int>(logical.x * sx);
                 x < static_cast<int>((logical.x + logical.width) * sx); ++x) {
                const Uint8* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
                sum += (p[0] + p[1] + p[2]) / 3.0;
                ++n;
            }
        // An empty rectangle visits no pixel and gives 0 instead of dividing by zero.
        return n ? sum / n : 0;
    }

private:
    SDL_Surface* surface_ = nullptr;
};

class ImGuiPainterTest : public ::testing::Test {
protected:
    void SetUp() override {
        Debug::SetEcho(false);
        Screen::SetSize(1080, 2340);
        frontend::FrontendConfig config;
        config.offscreen = true;
        std::string error;
        window = frontend::SdlFrontend::Open(config, error);
        // A fatal failure in SetUp keeps the test body from running with a null window.
        ASSERT_NE(window, nullptr) << error;
    }

    std::string Capture(const std::string& name) {
        std::string file = (dir.path() / (name + ".png")).string(), error;
        // ASSERT_TRUE cannot be used in a function that returns a value; a failed screenshot is
        // caught by the ok() check of its Shot.
        EXPECT_TRUE(window->SaveScreenshot(file, error)) << error;
        return file;
    }

    // Declared first and so destroyed last, after the window and the directory.
    World world;
    testing_support::TempDir dir;
    std::unique_ptr<frontend::SdlFrontend> window;
};

} // namespace

TEST_F(ImGuiPainterTest, PaintsTheRateInRedAtTheTopCentreAndTheOpenLogOverTheScene) {
    // The toggle area is cut to a height of 50, so it ends at y = 100 where the rate begins, and
    // red pixels of one are not counted for the other.
    const Rect rate(540, 100, 150, 60), toggle(540, 50, 150, 50), farAway(100, 1500, 300, 300);
    {
        Shot before(Capture("empty"));
        ASSERT_TRUE(before.ok());
        EXPECT_EQ(before.RedIn(Rect(0, 0, 1080, 400)), 0) << "nothing is painted without overlay controls";
    }
    FPS* fps = FPS::AddToScene();
    // Long enough at 60 frames a second to pass the first half-second window.
    world.StepFrames(40);
    Shot closed(Capture("closed"));
    ASSERT_TRUE(closed.ok());
    EXPECT_GT(closed.RedIn(rate), 20) << "the rate";
    EXPECT_GT(closed.RedIn(toggle), 20) << "the toggle";
    const double sceneBrightness = closed.Brightness(farAway);

    Debug::LogError("something failed");
    Overlay::Current().ClickGUI(fps->toggleRect.center());
    world.StepFrames(2);
    ASSERT_TRUE(fps->isShowLog);
    Shot open(Capture("open"));
    ASSERT_TRUE(open.ok());
    // The single entry is drawn at the top of the view, so this far area shows the view's
    // background without text. The margin is on a scale of 0 to 255.
    EXPECT_GT(open.Brightness(farAway), sceneBrightness + 40) << "the log view lies over the scene";
    EXPECT_GT(open.RedIn(rate), 20) << "the rate stays in front of the log view";
    EXPECT_GT(open.RedIn(Rect(0, 0, 300, 40)), 10) << "the error line in red at the top of the view";
}
