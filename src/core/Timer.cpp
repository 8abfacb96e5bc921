/*
 * Runs timers by comparing clock readings with a fire time instead of summing frame deltas.
 * Register queues a timer with the manager, whose Init hooks its Tick into MonoUpdateManager. Each
 * manager step admits the queue, steps the listed timers, then drops those that are done.
 */
#include "core/Timer.h"

#include "core/MonoUpdateManager.h"
#include "engine/Time.h"

Timer::Timer(float duration_, CallBack onComplete_, UpdateCallBack onUpdate_, bool isLooped_,
             bool useRealTime_)
    : duration(duration_), isLooped(isLooped_), usesRealTime(useRealTime_),
      onComplete(std::move(onComplete_)), onUpdate(std::move(onUpdate_)) {
    // GetWorldTime depends on usesRealTime, which the initializer list has already set.
    startTime = GetWorldTime();
    lastUpdateTime = startTime;
}

std::shared_ptr<Timer> Timer::Register(float duration, CallBack onComplete, UpdateCallBack onUpdate,
                                       bool isLooped, bool useRealTime) {
    auto timer =
        std::make_shared<Timer>(duration, std::move(onComplete), std::move(onUpdate), isLooped, useRealTime);
    TimerManager::Instance()->RegisterTimer(timer);
    return timer;
}

float Timer::GetWorldTime() const {
    return usesRealTime ? engine::Time::realtimeSinceStartup() : engine::Time::time();
}

void Timer::Pause() {
    if (isPaused() || isDone()) return;
    // Holding a value is what marks the timer as paused; startTime is moved later, by the paused
    // steps in Tick.
    timeElapsedBeforePause = GetTimeElapsed();
}

void Timer::Resume() {
    if (!isPaused() || isDone()) return;
    timeElapsedBeforePause.reset();
}

void Timer::Cancel() {
    if (isDone()) return;
    // Read before the pause value is cleared, since a paused timer's elapsed time comes from it.
    timeElapsedBeforeCancel = GetTimeElapsed();
    timeElapsedBeforePause.reset();
}

void Timer::Pause(const std::shared_ptr<Timer>& t) {
    if (t) t->Pause();
}
void Timer::Resume(const std::shared_ptr<Timer>& t) {
    if (t) t->Resume();
}
void Timer::Cancel(const std::shared_ptr<Timer>& t) {
    if (t) t->Cancel();
}

void Timer::Dispose() {
    onComplete = nullptr;
    onUpdate = nullptr;
}

float Timer::GetTimeElapsed() const {
    // Caps the result on a late frame: started at 10 with duration 2, a reading at 12.5 gives 2,
    // not 2.5.
    if (isCompleted || GetWorldTime() >= GetFireTime()) return duration;
    if (timeElapsedBeforeCancel) return *timeElapsedBeforeCancel;
    if (timeElapsedBeforePause) return *timeElapsedBeforePause;
    return GetWorldTime() - startTime;
}

void Timer::Tick() {
    if (isDone()) {
        Dispose();
        return;
    }
    if (isPaused()) {
        // Shifts the fire time along with the pause. A timer of 5 started at 10 and paused at its
        // step at 12 has startTime 18 after paused steps up to 20, so it fires at 23 with its
        // remaining 3 intact.
        startTime += GetTimeDelta();
        lastUpdateTime = GetWorldTime();
        return;
    }
    // Kept current while running too, because the first paused step shifts startTime by the time
    // since this value.
    lastUpdateTime = GetWorldTime();
    if (onUpdate) onUpdate(GetTimeElapsed());
    if (GetWorldTime() >= GetFireTime()) {
        if (onComplete) onComplete();
        // The next round counts from the current reading, not the planned fire time: a loop of 1
        // that fires at 1.03 is next due at 2.03. A long frame therefore gives one completion, not
        // several.
        if (isLooped)
            startTime = GetWorldTime();
        else
            isCompleted = true;
    }
}

void TimerManager::Init() {
    timerList.clear();
    addTimerList.clear();
    // The callback binds a raw this, so the connection is kept in a member that ends with the
    // manager.
    tick_ = MonoUpdateManager::RegisterUpdate(CallBack::Bind(this, &TimerManager::Tick));
}

void TimerManager::RegisterTimer(std::shared_ptr<Timer> timer) {
    addTimerList.push_back(std::move(timer));
}

void TimerManager::Tick() {
    if (timerList.empty() && addTimerList.empty()) return;
    if (!addTimerList.empty()) {
        // Admission comes before stepping, so a timer registered by a callback waits in the queue
        // until the next frame.
        timerList.insert(timerList.end(), addTimerList.begin(), addTimerList.end());
        addTimerList.clear();
    }
    // The count is read again before each timer; a timer keeps itself alive while it
    // runs, since its callback may drop the caller's last reference.
    for (size_t i = 0; i < timerList.size(); ++i) {
        std::shared_ptr<Timer> t = timerList[i];
        t->Tick();
    }
    // Going backwards, an erase moves only entries that were already checked, so none is skipped.
    for (size_t i = timerList.size(); i-- > 0;) {
        if (timerList[i]->isDone()) {
            timerList[i]->Dispose();
            timerList.erase(timerList.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
}

void TimerManager::CancelAllTimers() {
    size_t n = timerList.size();
    // Cancelling before clearing makes listed timers report done to callers that still hold them.
    for (size_t i = 0; i < n && i < timerList.size(); ++i)
        timerList[i]->Cancel();
    timerList.clear();
    addTimerList.clear();
}

void TimerManager::PauseAllTimers() {
    for (auto& t : timerList)
        t->Pause();
}

void TimerManager::ResumeAllTimers() {
    for (auto& t : timerList)
        t->Resume();
}

void TimerManager::Dispose() {
    // tick_ stays connected, so timers registered afterwards are still stepped.
    timerList.clear();
    addTimerList.clear();
}
