// dragons in a browser page: the same engine and game as the desktop program, drawn
// by the web front end. The page passes its options as the program's arguments (the
// desktop's names, from the page's address); main decodes the pictures with the
// browser, then the game starts and the browser calls one frame per display refresh.
//
// The page's driver function (dragons_drive_submit, dragons_drive_reply) takes the
// desktop driver's JSON command lines and answers each; a command that needs frames is
// finished by the frames that follow, as in a port session. With --drive the clock
// moves only while a command runs, in fixed frames, as fast as the page allows.

#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include <emscripten/emscripten.h>

#include "app/GameSetup.h"
#include "app/Options.h"
#include "diag/FPS.h"
#include "driver/Driver.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/Random.h"
#include "engine/Storage.h"
#include "engine/World.h"
#include "frontend/web/WebFrontend.h"
#include "player/UserdataCtrl.h"
#include "sdk/SdkOptions.h"

extern "C" {
// The front end's JavaScript library (WebFrontend.js) and the page's (WebMain.js).
/// Decodes the PNG images under root (those under root/later when first drawn), then
/// calls done(user, images that failed).
void web_decode_images(const char* root, const char* later, void (*done)(void*, int), void* user);
/// Shows the page's error message instead of the canvas.
void web_page_fail(const char* message);
/// The page's loading bar gives way to the canvas; the driver function is served.
void web_page_ready(void* game);
}

namespace {

/// Frames whose timings the page can read.
constexpr size_t kKeptFrames = 1200;

/// Seconds of each display frame a driven page spends stepping a command's frames.
constexpr double kDriveBudget = 0.012;

/// The one game of the page, from its start until the page goes.
struct WebGame {
    Options options;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<frontend::WebFrontend> frontend;
    driver::Driver driver;
    std::string reply;     // the last driver reply, read by the page before the next command
    bool answered = false; // the last command's reply is in reply
    double last = 0;
    /// Per frame of the loop, newest last: seconds since the frame before, in the
    /// game's step, building the draw list, handing it to WebGL (for the benchmark).
    std::vector<float> times;
    std::vector<float> timesRead; // the copy the page reads
    bool looping = false;         // the browser calls Frame
    bool ended = false;
};

void Answer(WebGame& game, const nlohmann::ordered_json& reply) {
    game.reply = reply.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
    game.answered = true;
}

void TakeReply(WebGame& game) {
    if (auto reply = game.driver.TakeReply()) Answer(game, *reply);
}

void Fail(WebGame& game, const std::string& message) {
    engine::Debug::LogError(message);
    web_page_fail(message.c_str());
    game.ended = true;
    if (game.looping) emscripten_cancel_main_loop();
    game.looping = false;
}

/// Writes what is pending and carries the data folder to the browser's storage: the
/// page may end next.
void Persist() {
    if (UserdataCtrl::HasInstance()) {
        UserdataCtrl::Instance()->WriteData();
        // Without a writer thread the record waits for the frame's end, which may not
        // come: it is written now, before the flush.
        UserdataCtrl::Instance()->Flush();
    }
    engine::Storage::RequestFlush();
}

void Frame(void* user) {
    auto& game = *static_cast<WebGame*>(user);
    if (game.ended) return;
    try {
        double now = emscripten_get_now() / 1000.0;
        float delta = static_cast<float>(now - game.last);
        game.last = now;
        double stepStart = emscripten_get_now();
        if (game.options.drive) {
            // The clock moves only for a command, a frame of fixed length at a time, as
            // many as fit in a share of the display's frame; the browser's own work
            // (downloads, storage) goes on between these turns.
            while (game.driver.Busy() && !engine::Application::quitRequested() &&
                   emscripten_get_now() / 1000.0 - now < kDriveBudget) {
                game.world->Step();
                game.driver.AfterFrame();
            }
        } else {
            game.world->Step(delta);
            if (game.driver.Busy()) game.driver.AfterFrame();
        }
        TakeReply(game);
        double stepped = emscripten_get_now();
        game.frontend->Present();
        const auto& drawn = game.frontend->stats();
        if (game.times.size() >= 4 * kKeptFrames)
            game.times.erase(game.times.begin(), game.times.begin() + 4);
        game.times.insert(game.times.end(),
                          {delta, static_cast<float>((stepped - stepStart) / 1000.0),
                           static_cast<float>(drawn.lastWalk), static_cast<float>(drawn.lastSubmit)});
        if (engine::Application::quitRequested()) {
            Persist();
            game.world->UnloadSceneObjects();
            Fail(game, "The game has ended. Reload the page to play again.");
        }
    } catch (const std::exception& e) {
        engine::Debug::LogException(e.what());
        Fail(game, std::string("The game stopped: ") + e.what());
    } catch (...) {
        engine::Debug::LogException("unknown exception");
        Fail(game, "The game stopped on an unknown error.");
    }
}

void Start(void* user, int failedImages) {
    auto& game = *static_cast<WebGame*>(user);
    if (failedImages > 0)
        engine::Debug::LogWarning(std::to_string(failedImages) + " picture(s) could not be decoded");
    try {
        game.world = std::make_unique<engine::World>();
        engine::Screen::SetSize(game.options.screenWidth, game.options.screenHeight);
        game.world->SetFrameTime(1.0f / 60.0f);
        frontend::WebFrontendConfig config;
        config.onHidden = Persist;
        std::string error;
        game.frontend = frontend::WebFrontend::Open(config, error);
        if (!game.frontend) return Fail(game, "The game cannot draw here: " + error + ".");
        InstallGame();
        if (!LoadStartScene()) return Fail(game, "The game's start scene is missing.");
        if (game.options.fps) FPS::AddToScene();
    } catch (const std::exception& e) {
        engine::Debug::LogException(e.what());
        return Fail(game, std::string("The game could not start: ") + e.what());
    }
    game.last = emscripten_get_now() / 1000.0;
    web_page_ready(&game);
    game.looping = true;
    emscripten_set_main_loop_arg(Frame, &game, 0, 0);
}

} // namespace

/// The page's driver function, first half: takes one JSON command line. True when its
/// reply is ready at once; otherwise the frames to come finish it (dragons_drive_reply).
extern "C" EMSCRIPTEN_KEEPALIVE int dragons_drive_submit(void* user, const char* line) {
    auto& game = *static_cast<WebGame*>(user);
    game.answered = false;
    std::string text = line ? line : "";
    try {
        if (game.ended)
            Answer(game, driver::ErrorReply("the game has ended"));
        else if (game.driver.Busy())
            Answer(game, driver::ErrorReply("a command is still running"));
        else if (text.size() > driver::Driver::kMaxLine)
            Answer(game, driver::ErrorReply("command line too long"));
        else
            game.driver.SubmitLine(text);
        TakeReply(game);
    } catch (const std::exception& e) {
        engine::Debug::LogException(e.what());
        Answer(game, driver::ErrorReply(std::string("the command failed: ") + e.what()));
    }
    return game.answered;
}

/// The page's driver function, second half: the reply of the last command once it has
/// finished (valid until the next command), else null.
extern "C" EMSCRIPTEN_KEEPALIVE const char* dragons_drive_reply(void* user) {
    auto& game = *static_cast<WebGame*>(user);
    return game.answered ? game.reply.c_str() : nullptr;
}

/// The driven page lets the frames run on their own (0) or only for commands (1).
extern "C" EMSCRIPTEN_KEEPALIVE void dragons_set_driven(void* user, int driven) {
    static_cast<WebGame*>(user)->options.drive = driven != 0;
}

/// The frame timings kept so far (four floats a frame, see WebGame::times); the count of
/// frames in frames. Reading them empties the list.
extern "C" EMSCRIPTEN_KEEPALIVE const float* dragons_frame_times(void* user, int* frames) {
    auto& game = *static_cast<WebGame*>(user);
    game.timesRead.swap(game.times);
    game.times.clear();
    *frames = static_cast<int>(game.timesRead.size() / 4);
    return game.timesRead.data();
}

int main(int argc, char** argv) {
    // Lives as long as the page: the browser runs the frames after main returns.
    auto* game = new WebGame();
    std::vector<std::string> args(argv + 1, argv + argc);
    std::string error;
    auto options = ParseOptions(args, error);
    if (!options || !sdk::ConfigureFromArgs(options->sdk, /*headless=*/false, error)) {
        std::fprintf(stderr, "dragons: %s\n", error.c_str());
        Fail(*game, "The page's options are wrong: " + error);
        return 2;
    }
    game->options = *options;
    if (options->dataDir) engine::Application::SetPersistentDataPath(*options->dataDir);
    if (options->seed) engine::Random::SetDefaultSeed(*options->seed);
    web_decode_images(engine::Application::resourcesPath().c_str(), "Atlas/Units", Start, game);
    return 0;
}
