/*
 * Runs a session either as a recording or as the replay of one. Prepare comes first: it fixes the
 * seed, or reads the replay file and rewrites the options to match it. SdkHeadless then settles
 * the signed-in state, and Start gives the world a recorder or builds the player. In a replay,
 * BeforeStep feeds each frame, and Finish turns the outcome into an exit status while the world
 * still exists. A recording also hooks failed checks, so that the session so far can be written to
 * a crash file.
 */
#include "app/ReplaySession.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>

#include "engine/Application.h"
#include "engine/Assert.h"
#include "engine/EventSystem.h"
#include "engine/PlayerPrefs.h"
#include "engine/World.h"
#include "sdk/login/LoginSdk.h"

namespace {

// Both the recording and the replay take their checksum from this folder, which is what makes the
// two values comparable.
std::string TablesFolder() {
    return engine::Application::streamingAssetsPath() + "/Config";
}

/// Ends with the world, before the recorder: the session lets go of what the world owns.
struct SessionEnd : engine::WorldService {
    // May be empty when the service was made but no callback set, hence the test in the
    // destructor.
    std::function<void()> onEnd;
    ~SessionEnd() override {
        if (onEnd) onEnd();
    }
};

/// The options a recording keeps, as the flags that set them.
constexpr const char* kRecordedFlags[] = {"screen", "ads", "compliance", "account"};

} // namespace

ReplaySession::~ReplaySession() {
    if (recorder_) engine::SetAssertHook(std::move(previousAssertHook_));
    // The error code form keeps remove_all from throwing out of a destructor. The folder name is
    // empty in a recording run, where there is nothing to remove.
    std::error_code ec;
    if (!tempFolder_.empty()) std::filesystem::remove_all(tempFolder_, ec);
}

bool ReplaySession::Prepare(Options& options, std::string& error) {
    if (!options.replay) {
        // The random seed is written back into the options, so that Start records the one the run
        // really uses.
        if (!options.seed) options.seed = std::random_device{}();
        return true;
    }
    replayPath_ = *options.replay;
    // Held locally until every check has passed; replay_ is set only at the end, so a failed
    // Prepare leaves it null.
    auto replay = std::make_unique<replay::Replay>();
    if (!replay::ReadFile(replayPath_, *replay, error)) {
        error = "replay " + replayPath_ + ": " + error;
        return false;
    }
    const replay::StartState& start = replay->start;
    const std::string version = replay::BuildVersion(), tables = replay::TablesChecksum(TablesFolder());
    if ((start.version != version || start.tables != tables) && !options.replayAnyway) {
        error = "replay " + replayPath_ + " was recorded by build " + start.version + " with tables " +
                start.tables + "; this is build " + version + " with tables " + tables +
                " (--replay-anyway plays it all the same)";
        return false;
    }
    // The recorded options go through the same checks as the command line's.
    std::vector<std::string> args;
    for (const auto& [name, value] : start.options) {
        // The two entries are joined with or, so their order in the file does not matter: headless
        // 0 with signedIn 1 gives true.
        if (name == "headless" || name == "signedIn") {
            // Either starts the replay signed in, as the recording was (a guest stands in
            // for a stored account, whose ids the file does not keep).
            recordedHeadless_ = recordedHeadless_ || value == "1";
        } else if (name == "fps") {
            // A flag without a value, so only its name is passed on; a value after it would be
            // parsed as an unknown option.
            if (value == "1") args.emplace_back("--fps");
        } else if (std::find(std::begin(kRecordedFlags), std::end(kRecordedFlags), name) !=
                   std::end(kRecordedFlags)) {
            args.push_back("--" + name);
            args.push_back(value);
        } else {
            error = "replay " + replayPath_ + ": unknown recorded option \"" + name + "\"";
            return false;
        }
    }
    std::string optionError;
    auto recorded = ParseOptions(args, optionError);
    if (!recorded) {
        error = "replay " + replayPath_ + ": the recorded options: " + optionError;
        return false;
    }
    // These replace what the command line said, even where it named a value. If the file has no
    // screen entry, the defaults of a fresh Options apply. Other choices, such as --frames and
    // --headless, stay as given.
    options.screenWidth = recorded->screenWidth;
    options.screenHeight = recorded->screenHeight;
    options.sdk = recorded->sdk;
    options.fps = recorded->fps;
    options.seed = start.seed;

    std::error_code ec;
    // mkdtemp replaces the six X characters in place, so the string holds the real folder name
    // afterwards.
    std::string pattern = (std::filesystem::temp_directory_path(ec) / "dragons-replay-XXXXXX").string();
    if (ec || !mkdtemp(pattern.data())) {
        error = "replay " + replayPath_ + ": no temporary folder for its save";
        return false;
    }
    // Stored before the save is placed, so the destructor removes the folder even if that step
    // fails.
    tempFolder_ = pattern;
    if (start.save && !replay::PlaceSaveFile(tempFolder_, *start.save, error)) return false;
    // Overrides any --data-dir. A recording without a save leaves this folder empty.
    options.dataDir = tempFolder_;
    if (replay->ignoredEvents > 0)
        std::fprintf(stderr, "replay: %ld events after the last recorded frame (%ld) are ignored\n",
                     replay->ignoredEvents, replay->frames);
    replay_ = std::move(replay);
    return true;
}

// A recording remembers the argument and returns it; a replay ignores it and answers with the
// recorded state. Call it after Prepare and before Start: Start writes the value into the
// recording, and in a replay it clears replay_, which this test relies on.
bool ReplaySession::SdkHeadless(bool headless) {
    if (!replay_) recordedHeadless_ = headless;
    return recordedHeadless_;
}

bool ReplaySession::Start(engine::World& world, const Options& options, std::string& error) {
    if (replay_) {
        // The contents move into the player and the empty shell is dropped. From here on a
        // non-null player_ is what marks a replay run.
        player_ = std::make_unique<replay::ReplayPlayer>(world, std::move(*replay_));
        replay_.reset();
        // The callback captures this, so the session must still be alive when the world ends.
        world.GetService<SessionEnd>().onEnd = [this] { player_.reset(); };
        return true;
    }
    replay::StartState start;
    start.version = replay::BuildVersion();
    start.tables = replay::TablesChecksum(TablesFolder());
    start.seed = options.seed.value_or(0);
    start.options.emplace_back("screen", std::to_string(options.screenWidth) + "x" +
                                             std::to_string(options.screenHeight));
    for (const auto& [name, value] : options.sdk)
        start.options.emplace_back(name, value);
    start.options.emplace_back("headless", recordedHeadless_ ? "1" : "0");
    if (options.fps) start.options.emplace_back("fps", "1");
    // A window's session starts signed in when the preference store holds an account.
    if (engine::PlayerPrefs::HasKey(sdk::login::LoginSdk::AccountKey))
        start.options.emplace_back("signedIn", "1");
    const std::string dataFolder = engine::Application::persistentDataPath();
    // The save is read before recording begins, so the replay can start from the same state.
    start.save = replay::SaveFileBytes(dataFolder);
    // The recorder runs even without --record, since KeepCrash needs the session so far. It
    // belongs to the world, so the plain pointer is cleared when the world ends.
    recorder_ = &world.GetService<replay::SessionRecorder>();
    recorder_->Begin(std::move(start));
    world.GetService<SessionEnd>().onEnd = [this] { recorder_ = nullptr; };
    crashPath_ = dataFolder + "/crash.replay";
    // The replay is kept first; whatever handled a failed check before still does.
    previousAssertHook_ =
        engine::SetAssertHook([this](const char* condition, const char* message, const char* file, int line) {
            KeepCrash();
            if (previousAssertHook_) previousAssertHook_(condition, message, file, line);
        });
    if (options.record && !recorder_->StartFile(*options.record, error)) {
        error = "--record: " + error;
        return false;
    }
    return true;
}

// Needs a replay run between Start and the end of the world, as player_ is used without a test.
float ReplaySession::BeforeStep() {
    // What the window queued is the watcher's, not the recording's.
    engine::EventSystem::Current().DiscardQueued();
    return player_->BeforeStep();
}

// Returns 0 for a recording. Call it before the world ends: after that player_ is gone, and a
// replay that failed to match would also return 0.
int ReplaySession::Finish() {
    if (!player_) return 0;
    if (!player_->Finished()) {
        const std::string at = std::to_string(player_->played()) + " of " + std::to_string(player_->frames());
        if (engine::Application::quitRequested()) {
            std::fprintf(stderr, "replay: the game quit after frame %s, before the recording's end\n",
                         at.c_str());
            return 1;
        }
        // --frames or --seconds ended it: as far as it went, it matched.
        std::printf("replay: stopped after frame %s, %ld digests matched\n", at.c_str(),
                    player_->digestsMatched());
        return 0;
    }
    if (!player_->Matched()) {
        std::fprintf(stderr, "%s\n", player_->Summary().c_str());
        return 1;
    }
    std::printf("%s\n", player_->Summary().c_str());
    return 0;
}

void ReplaySession::KeepCrash() {
    if (!recorder_ || kept_) return;
    // Set before the attempt, so a check that fails while the file is being written comes back
    // here and returns at once. Only the first failure is kept, and a failed attempt is not
    // repeated.
    kept_ = true;
    std::string error;
    if (recorder_->Keep(crashPath_, error))
        std::fprintf(stderr, "dragons: the session's replay is kept in %s\n", crashPath_.c_str());
    else
        std::fprintf(stderr, "dragons: the session's replay cannot be kept: %s\n", error.c_str());
}
