#pragma once
// Resumable tasks on C++20 coroutines, driven by the world's frame loop.
//
//   engine::Coroutine Blink(Image* img) {
//       co_await engine::WaitForSeconds{0.5f};
//       co_await engine::NextFrame{};
//       co_await SubTask();            // runs a nested coroutine to its end
//   }
//   behaviour->StartCoroutine(Blink(img));
//
// A started coroutine runs at once up to its first wait. Waits for the next frame,
// scaled seconds and "until" are resumed after Update; end-of-frame waits after
// rendering.

#include <coroutine>
#include <exception>
#include <functional>
#include <utility>

namespace engine {

enum class WaitKind { None, NextFrame, EndOfFrame, Seconds, RealSeconds, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0; // for Seconds / RealSeconds: clock value to reach
    std::function<bool()> predicate;
    std::coroutine_handle<> leaf; // innermost running coroutine
};

namespace detail {
/// The wait state of the coroutine chain being resumed (set by the scheduler).
WaitState*& CurrentWait();
double NowScaled();
double NowReal();
} // namespace detail

class Coroutine {
public:
    struct promise_type {
        std::coroutine_handle<> parent;
        Coroutine get_return_object() {
            return Coroutine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept {
                auto parent = h.promise().parent;
                if (parent) {
                    if (auto* w = detail::CurrentWait()) w->leaf = parent;
                    return parent;
                }
                return std::noop_coroutine();
            }
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();
    };

    Coroutine() = default;
    explicit Coroutine(std::coroutine_handle<promise_type> h) : handle_(h) {}
    Coroutine(Coroutine&& o) noexcept : handle_(std::exchange(o.handle_, {})) {}
    Coroutine& operator=(Coroutine&& o) noexcept {
        if (this != &o) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(o.handle_, {});
        }
        return *this;
    }
    Coroutine(const Coroutine&) = delete;
    ~Coroutine() {
        if (handle_) handle_.destroy();
    }

    bool done() const { return !handle_ || handle_.done(); }
    std::coroutine_handle<promise_type> Release() { return std::exchange(handle_, {}); }

    // Awaiting a coroutine runs it as a child until it ends.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(std::coroutine_handle<> parent) noexcept {
        handle_.promise().parent = parent;
        if (auto* w = detail::CurrentWait()) w->leaf = handle_;
        return handle_;
    }
    void await_resume() const noexcept {}

private:
    std::coroutine_handle<promise_type> handle_;
};

struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept {
        if (auto* w = detail::CurrentWait()) *w = WaitState{WaitKind::NextFrame, 0, {}, h};
    }
    void await_resume() const noexcept {}
};

struct EndOfFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept {
        if (auto* w = detail::CurrentWait()) *w = WaitState{WaitKind::EndOfFrame, 0, {}, h};
    }
    void await_resume() const noexcept {}
};

/// Waits scaled game seconds (stands still while the time scale is 0).
struct WaitForSeconds {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept {
        if (auto* w = detail::CurrentWait())
            *w = WaitState{WaitKind::Seconds, detail::NowScaled() + seconds, {}, h};
    }
    void await_resume() const noexcept {}
};

struct WaitForSecondsRealtime {
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> h) const noexcept {
        if (auto* w = detail::CurrentWait())
            *w = WaitState{WaitKind::RealSeconds, detail::NowReal() + seconds, {}, h};
    }
    void await_resume() const noexcept {}
};

/// Waits until the predicate holds; checked once per frame after Update.
struct WaitUntil {
    std::function<bool()> predicate;
    bool await_ready() const { return predicate(); }
    void await_suspend(std::coroutine_handle<> h) noexcept {
        if (auto* w = detail::CurrentWait()) *w = WaitState{WaitKind::Until, 0, std::move(predicate), h};
    }
    void await_resume() const noexcept {}
};

} // namespace engine
