/*
 * Counts frames and divides them by real elapsed time to get a rate, and paints that rate on the
 * overlay with a switchable list of log messages. OnEnable subscribes HandleLog and OnGUI, and
 * OnDisable drops both, so messages are gathered while the component is enabled, whether or not
 * the list is open. Update and HandleLog fill fps and logList, and OnGUI reads them. Start has to
 * run before OnGUI draws, since it sets the rectangles.
 */
#include "diag/FPS.h"

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "engine/Application.h"
#include "engine/ComponentRegistry.h"
#include "engine/GameObject.h"
#include "engine/Overlay.h"
#include "engine/Time.h"
#include "engine/World.h"

using namespace engine;

namespace {

constexpr Color kLogRed{1, 0, 0, 1};
constexpr Color kLogYellow{1, 0.92156863f, 0.015686275f, 1};
constexpr Color kLogBlue{0, 0, 1, 1};
constexpr int kFontSize = 20;

} // namespace

// ready_ is left out of the copy too, so a clone draws nothing until its own Start has run.
FPS::FPS(const FPS& other)
    : ComponentOf(other), updateInterval(other.updateInterval), lastInterval(other.lastInterval),
      frames(other.frames), fps(other.fps), fpsRect(other.fpsRect), toggleRect(other.toggleRect),
      isShowLog(other.isShowLog), logList(other.logList), scrollPos(other.scrollPos), scale(other.scale) {}

void FPS::Load(const nlohmann::json& data) {
    // A missing key or a value that is not a number leaves the field as it was.
    if (auto it = data.find("updateInterval"); it != data.end() && it->is_number())
        updateInterval = it->get<float>();
    if (auto it = data.find("scale"); it != data.end() && it->is_number()) scale = it->get<float>();
}

// -- lifecycle ---------------------------------------------------------------------------------

void FPS::OnEnable() {
    logListener_ = Debug::AddListener([this](const std::string& message, const std::string& stackTrace,
                                             LogType type) { HandleLog(message, stackTrace, type); });
    guiHandler_ = Overlay::Current().AddGUIHandler([this] { OnGUI(); });
}

void FPS::OnDisable() {
    logListener_.Reset();
    guiHandler_.Reset();
}

void FPS::Start() {
    // The division is on integers, so a width of 1281 gives 640.
    const float centre = static_cast<float>(Screen::width() / 2);
    fpsRect = Rect(centre, 100, 150, 60);
    toggleRect = Rect(centre, 50, 150, 150);
    lastInterval = Time::realtimeSinceStartup();
    frames = 0;
    ready_ = true;
}

void FPS::Update() {
    ++frames;
    const float now = Time::realtimeSinceStartup();
    // Once per window, from the counter: the rate is the window's mean.
    if (now > lastInterval + updateInterval) {
        // The divisor is the time really elapsed, not updateInterval, because a window closes on
        // the first frame past its end: 31 frames in 0.52 s give about 59.6. With an interval of
        // zero or more, the strict comparison above keeps the divisor over zero.
        fps = static_cast<float>(frames) / (now - lastInterval);
        frames = 0;
        lastInterval = now;
    }
}

// -- the log -----------------------------------------------------------------------------------

void FPS::HandleLog(const std::string& message, const std::string& stackTrace, LogType type) {
    logList.push_back({message, type, stackTrace});
    while (logList.size() > kMaxLogCount)
        logList.pop_front();
}

// -- drawing -----------------------------------------------------------------------------------

void FPS::OnGUI() {
    if (!ready_) return;
    GUIStyle style;
    style.textColor = kLogRed;
    style.fontSize = kFontSize;
    GUI::Label(fpsRect, fmt::format("FPS:{:.2f}", fps), style);
    isShowLog = GUI::Toggle(toggleRect, isShowLog, "Log", style);
    // Leaving before BeginScrollView keeps the begin and end calls paired.
    if (!isShowLog) return;
    scrollPos = GUILayout::BeginScrollView(scrollPos, scale * static_cast<float>(Screen::width()),
                                           scale * static_cast<float>(Screen::height()));
    for (const LogDataInfo& entry : logList) {
        switch (entry.logType) {
        case LogType::Error:
            GUI::SetContentColor(kLogRed);
            break;
        case LogType::Warning:
            GUI::SetContentColor(kLogYellow);
            break;
        case LogType::Log:
            GUI::SetContentColor(kLogBlue);
            break;
        // Asserts and exceptions keep the colour of the entry before them.
        case LogType::Assert:
        case LogType::Exception:
            break;
        }
        GUILayout::Label(entry.log);
        GUILayout::Label(entry.logStrace);
    }
    GUILayout::EndScrollView();
}

// -- in the scene ------------------------------------------------------------------------------

FPS* FPS::AddToScene() {
    GameObject* go = World::Current().CreateGameObject("FPS");
    return go->AddComponent<FPS>();
}

void FPS::ShowInScene(bool shown) {
    // Inactive ones are searched too, so a component switched off earlier is switched on again
    // instead of being joined by a second.
    if (FPS* fps = World::Current().FindObjectOfType<FPS>(/*includeInactive=*/true)) {
        fps->SetEnabled(shown);
        return;
    }
    if (shown) AddToScene();
}

void RegisterDiagComponents() {
    ComponentRegistry::Register<FPS>();
}
