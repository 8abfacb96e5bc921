#pragma once
// The frame-rate and log overlay a scene can carry: the rate measured over half-second
// windows, in red near the top centre of the screen, and a "Log" toggle that lists every
// message logged since the component was enabled, coloured by severity, with its stack
// trace. It draws on the engine overlay's immediate-mode GUI, which repaints it every
// frame; nothing in the game refers to it.

#include <cstddef>
#include <deque>
#include <string>

#include "diag/LogDataInfo.h"
#include "engine/Component.h"
#include "engine/ListenerList.h"
#include "engine/Math.h"

class FPS : public engine::ComponentOf<FPS, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "FPS";
    /// Messages kept at most; the oldest go first, so a chatty run cannot grow the list
    /// (and the repaint of the open log) without end.
    static constexpr std::size_t kMaxLogCount = 500;

    FPS() = default;
    /// A clone copies the fields, never the source's subscriptions.
    FPS(const FPS& other);

    // -- fields ------------------------------------------------------------------------------
    /// Seconds of real time per measuring window.
    float updateInterval = 0.5f;
    /// Real time at which the current window began.
    float lastInterval = 0;
    int frames = 0;
    float fps = 0;
    engine::Rect fpsRect;
    engine::Rect toggleRect;
    bool isShowLog = false;
    /// Oldest first.
    std::deque<LogDataInfo> logList;
    engine::Vector2 scrollPos;
    /// Size of the log view as a fraction of the screen's width and height.
    float scale = 1.0f;

    // -- operations --------------------------------------------------------------------------
    /// The log-message listener while enabled: appends the message.
    void HandleLog(const std::string& message, const std::string& stackTrace, engine::LogType type);
    /// Draws the rate, the toggle and (when on) the log view; called by the overlay's paint.
    void OnGUI();
    /// Reads "updateInterval" and "scale" from a prefab entry.
    void Load(const nlohmann::json& data) override;

    // -- in the scene ------------------------------------------------------------------------
    /// A new scene object "FPS" carrying the component.
    static FPS* AddToScene();
    /// Switches the scene's component on or off, adding one to show when the scene has none.
    static void ShowInScene(bool shown);

protected:
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;

private:
    // Held while enabled.
    engine::Subscription logListener_;
    engine::Subscription guiHandler_;
    /// The rectangles are set at start; until then there is nothing to draw.
    bool ready_ = false;
};

/// Registers the diagnostics folder's component types with the engine registry.
void RegisterDiagComponents();
