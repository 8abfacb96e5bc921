// libFuzzer target: the automation driver's command lines. The bytes are split into
// lines the way a pipe session splits its input, and each line goes to the driver of
// a running game (one game for the whole run, past its loading screen). Every line
// must get one reply, an object with "ok" (and an "error" text when it failed), and
// the game must go on; a command still waiting for frames after a few seconds of game
// time ends the input.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include <unistd.h>

#include "app/GameSetup.h"
#include "driver/Driver.h"
#include "driver/LineBuffer.h"
#include "engine/Application.h"
#include "engine/Debug.h"
#include "engine/World.h"

namespace {

constexpr int kFramesPerCommand = 240;
constexpr int kLinesPerInput = 16;

engine::World& Game() {
    static engine::World* world = [] {
        const auto folder =
            std::filesystem::temp_directory_path() / ("dragons-fuzz-driver-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        engine::Application::SetPersistentDataPath(folder.string());
        auto* w = new engine::World; // lives for the whole run
        engine::Debug::SetEcho(false);
        engine::Screen::SetSize(1080, 2340);
        w->SetFrameTime(1.0f / 60.0f);
        InstallGame();
        if (!LoadStartScene()) __builtin_trap();
        w->StepFrames(600); // loading and login
        return w;
    }();
    return *world;
}

void CheckReply(const nlohmann::ordered_json& reply) {
    if (!reply.is_object() || !reply.contains("ok") || !reply["ok"].is_boolean()) __builtin_trap();
    if (!reply["ok"].get<bool>() && !(reply.contains("error") && reply["error"].is_string()))
        __builtin_trap();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    engine::World& world = Game();
    driver::Driver driver;
    driver::LineBuffer lines(4096);
    lines.Append(std::string_view(reinterpret_cast<const char*>(data), size));
    for (int n = 0; n < kLinesPerInput; ++n) {
        auto line = lines.Next();
        if (!line) line = lines.Rest();
        if (!line) break;
        if (line->tooLong) continue;
        driver.SubmitLine(line->text);
        for (int frame = 0; frame < kFramesPerCommand && driver.Busy(); ++frame) {
            world.Step();
            driver.AfterFrame();
        }
        if (driver.Busy()) return 0; // a long step or wait: enough for this input
        auto reply = driver.TakeReply();
        if (!reply) __builtin_trap(); // every finished command answers
        CheckReply(*reply);
    }
    return 0;
}
