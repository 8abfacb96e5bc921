#pragma once
// Timed callbacks without scene objects, on game time (scaled) or real time.
// TimerManager (one per world) steps every live timer once per frame through the
// frame dispatcher; timers registered during a step are first stepped in the next
// frame.

#include <memory>
#include <optional>
#include <vector>

#include "core/CallBack.h"
#include "core/Singleton.h"
#include "engine/ListenerList.h"

class TimerManager;

class Timer {
public:
    using UpdateCallBack = Delegate<float>;

    // -- lifecycle -----------------------------------------------------------------------
    /// Creates a running timer and hands it to the manager; it is first stepped in the
    /// next frame dispatch.
    static std::shared_ptr<Timer> Register(float duration, CallBack onComplete, UpdateCallBack onUpdate = {},
                                           bool isLooped = false, bool useRealTime = false);
    Timer(float duration, CallBack onComplete, UpdateCallBack onUpdate, bool isLooped, bool useRealTime);

    void Pause();
    void Resume();
    /// A cancelled timer never calls back again and leaves the manager at its next step.
    void Cancel();
    static void Pause(const std::shared_ptr<Timer>& timer);
    static void Resume(const std::shared_ptr<Timer>& timer);
    static void Cancel(const std::shared_ptr<Timer>& timer);
    /// Drops both callbacks.
    void Dispose();

    // -- queries -----------------------------------------------------------------------
    float GetTimeElapsed() const;
    float GetTimeRemaining() const { return duration - GetTimeElapsed(); }
    float GetRatioComplete() const { return GetTimeElapsed() / duration; }
    float GetRatioRemaining() const { return GetTimeRemaining() / duration; }
    float GetFireTime() const { return startTime + duration; }
    float GetTimeDelta() const { return GetWorldTime() - lastUpdateTime; }
    bool isPaused() const { return timeElapsedBeforePause.has_value(); }
    bool isCanceled() const { return timeElapsedBeforeCancel.has_value(); }
    bool isDone() const { return isCompleted || isCanceled(); }

    /// The per-frame step; only the manager calls it.
    void Tick();

    float duration;
    bool isLooped;
    bool isCompleted = false;
    bool usesRealTime;

private:
    float GetWorldTime() const;

    std::optional<float> timeElapsedBeforeCancel;
    std::optional<float> timeElapsedBeforePause;
    CallBack onComplete;
    UpdateCallBack onUpdate;
    float startTime = 0;
    float lastUpdateTime = 0;
};

class TimerManager : public Singleton<TimerManager> {
public:
    void Init() override;
    /// Queues the timer for admission at the next step; no duplicate check.
    void RegisterTimer(std::shared_ptr<Timer> timer);
    void Tick();
    void CancelAllTimers();
    void PauseAllTimers();
    void ResumeAllTimers();
    void Dispose() override;

    const std::vector<std::shared_ptr<Timer>>& TimerList() const { return timerList; }
    const std::vector<std::shared_ptr<Timer>>& AddTimerList() const { return addTimerList; }

private:
    std::vector<std::shared_ptr<Timer>> timerList;
    std::vector<std::shared_ptr<Timer>> addTimerList;
    engine::Subscription tick_; // the dispatcher's call of Tick, ended with the manager
};
