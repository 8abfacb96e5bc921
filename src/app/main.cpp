// dragons: the game. Headless runs step the real frame loop on a simulated 60 Hz
// clock as fast as the machine allows; --realtime paces it by the wall clock.
// SIGTERM and SIGINT end every kind of run through the same shutdown as "quit".

#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/FrontendSetup.h"
#include "app/GameSetup.h"
#include "app/Options.h"
#include "app/ReplaySession.h"
#include "app/StopSignals.h"
#include "bot/AutoPlayer.h"
#include "diag/FPS.h"
#include "driver/DriveHost.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Time.h"
#include "engine/World.h"
#include "sdk/SdkOptions.h"

namespace {

double WallSeconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

} // namespace

int main(int argc, char** argv) {
    // Before any thread starts, so every thread leaves the signals to these handlers.
    if (!StopSignals::Install())
        std::fprintf(stderr, "dragons: cannot handle stop signals; a stop ends at once\n");
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseOptions(args, error);
    if (!options) {
        std::fprintf(stderr, "dragons: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    if (options->help) {
        std::fputs(Usage(), stdout);
        return 0;
    }
    if (!ResolveDriveToken(*options, error)) {
        std::fprintf(stderr, "dragons: %s\n", error.c_str());
        return 2;
    }
    if (options->driveTokenOnCommandLine)
        std::fprintf(stderr,
                     "dragons: warning: --drive-token shows the token to every user in the process "
                     "list; use --drive-token-file FILE or %s\n",
                     kDriveTokenVariable);
    // Outlives the world: a replay's temporary data folder goes after the last save.
    ReplaySession replaySession;
    if (!replaySession.Prepare(*options, error)) {
        std::fprintf(stderr, "dragons: %s\n", error.c_str());
        return 2;
    }
    const bool driving = options->drive || options->drivePort;
    // The pipe driver steps the simulated clock itself.
    if (options->drive) options->headless = true;
    if (!sdk::ConfigureFromArgs(options->sdk, replaySession.SdkHeadless(options->headless), error)) {
        std::fprintf(stderr, "dragons: %s\n%s", error.c_str(), Usage());
        return 2;
    }
    if (options->dataDir) engine::Application::SetPersistentDataPath(*options->dataDir);
    if (options->seed) engine::Random::SetDefaultSeed(*options->seed);

    int exitCode = 0;
    {
        engine::World world;
        // Anything that still escapes (the frame phases catch their own) is logged and
        // the game shuts down as it would on quit, so the save is written.
        try {
            engine::Screen::SetSize(options->screenWidth, options->screenHeight);
            const float frameTime = 1.0f / 60.0f;
            world.SetFrameTime(frameTime);
            // Drivers may ask for screenshots: a headless driven run draws them offscreen.
            auto window = GameWindow::Open(*options, /*offscreenForCaptures=*/driving,
                                           /*limitHeadless=*/!driving && !options->replay);
            // A window paces itself on the wall clock; a screenshot run keeps the simulated one.
            if (window && window->windowed() && !options->screenshot) options->realtime = true;
            // A port session runs beside the frame loop, which keeps the wall clock's pace.
            if (options->drivePort && options->headless) options->realtime = true;
            // Real-time runs step the simulated clock by the measured frame time (in whole
            // microseconds), so the kept session replays to the bit.
            if (!replaySession.Start(world, *options, error)) {
                std::fprintf(stderr, "dragons: %s\n", error.c_str());
                return 1;
            }
            InstallGame();
            if (!LoadStartScene()) return 1;
            if (options->fps) FPS::AddToScene();
            driver::DriveHost drive;
            if (driving &&
                !drive.Open({options->drive, options->drivePort, options->driveToken, StopSignals::WakeFd()},
                            error)) {
                std::fprintf(stderr, "dragons: %s\n", error.c_str());
                return 1;
            }
            if (options->drive) drive.RunPipe(world);
            std::unique_ptr<bot::AutoPlayer> autoplay;
            if (options->autoplay)
                autoplay = std::make_unique<bot::AutoPlayer>(bot::BotOptions{
                    options->botAds, *bot::ProfileNamed(options->botProfile), options->seed.value_or(1)});

            long frame = 0;
            double last = WallSeconds();
            while (!engine::Application::quitRequested()) {
                if (StopSignals::Received()) break;
                if (options->frames && frame >= *options->frames) break;
                if (replaySession.Finished()) break;
                if (options->seconds && engine::Time::realtimeSinceStartup() >= *options->seconds - 1e-6)
                    break;
                drive.BetweenFrames();
                if (autoplay) autoplay->BetweenFrames();
                if (window) {
                    window->BeforeStep();
                    if (window->SkipFrame()) {
                        last = WallSeconds();
                        continue;
                    }
                }
                if (replaySession.replaying()) {
                    const float delta = replaySession.BeforeStep();
                    if (options->realtime) {
                        double wait = delta - (WallSeconds() - last);
                        if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                        last = WallSeconds();
                    }
                    world.Step(delta);
                } else if (window && window->windowed() && options->realtime) {
                    // A window paces itself (vsync or its cap); an offscreen one does not.
                    double now = WallSeconds();
                    world.Step(replay::QuantizedFrameTime(now - last));
                    last = now;
                } else if (options->realtime) {
                    double now = WallSeconds();
                    double wait = frameTime - (now - last);
                    if (wait > 0) std::this_thread::sleep_for(std::chrono::duration<double>(wait));
                    now = WallSeconds();
                    world.Step(replay::QuantizedFrameTime(now - last));
                    last = now;
                } else {
                    world.Step(frameTime);
                }
                if (window) window->AfterStep();
                ++frame;
            }
            if (window && !window->Finish()) exitCode = 1;
            drive.Close();
            if (autoplay) std::printf("%s\n", autoplay->Summary().c_str());
            if (int replayed = replaySession.Finish()) exitCode = replayed;
        } catch (const std::exception& e) {
            engine::Debug::LogException(e.what());
            replaySession.KeepCrash();
            exitCode = 1;
        } catch (...) {
            engine::Debug::LogException("unknown exception");
            replaySession.KeepCrash();
            exitCode = 1;
        }
        // A clean shutdown: the scene goes first, so the entry component's OnDestroy
        // runs the game's shutdown while the world still stands.
        world.UnloadSceneObjects();
    }
    return exitCode;
}
