// Timed sequences: C++20 coroutines that wait for scaled seconds, one frame, or a condition,
// and resume where they stopped. A component owns them (Component::startSequence); the world
// resumes them once per frame after the frame hooks.
//
//   Sequence OnLevelStatus() { co_await WaitSeconds{2}; showDialog(); }
//
// Pass parameters by value: a coroutine keeps its parameters, not what a lambda captured.
#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <utility>

namespace iw {

using SequenceId = uint64_t;

// What the innermost running sequence waits for; kept by the outermost one.
struct WaitState {
    enum class Kind { None, Frame, Seconds, Until } kind = Kind::None;
    double seconds = 0;       // asked for
    double resumeAt = -1;     // scaled time; set by the runner when the wait begins
    uint64_t frame = 0;       // frame in which the wait began
    std::function<bool()> condition;
    std::coroutine_handle<> resumePoint;
};

class Sequence {
public:
    struct promise_type {
        WaitState ownWait;
        WaitState* wait = &ownWait;  // the outermost sequence's state
        std::coroutine_handle<> continuation;
        std::exception_ptr error;

        Sequence get_return_object() {
            return Sequence(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        auto final_suspend() noexcept {
            struct Final {
                bool await_ready() noexcept { return false; }
                std::coroutine_handle<> await_suspend(
                    std::coroutine_handle<promise_type> h) noexcept {
                    auto next = h.promise().continuation;
                    return next ? next : std::noop_coroutine();
                }
                void await_resume() noexcept {}
            };
            return Final{};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle(h) {}
    Sequence(Sequence&& o) noexcept : handle(std::exchange(o.handle, {})) {}
    Sequence& operator=(Sequence&& o) noexcept {
        if (this != &o) {
            destroy();
            handle = std::exchange(o.handle, {});
        }
        return *this;
    }
    ~Sequence() { destroy(); }

    bool valid() const { return bool(handle); }
    bool done() const { return !handle || handle.done(); }
    WaitState& waitState() { return *handle.promise().wait; }
    std::exception_ptr error() const { return handle ? handle.promise().error : nullptr; }
    // Starts the sequence or resumes it from its current wait.
    void resume();

    // Awaiting a sequence inside another runs it to its end as part of the outer one.
    bool await_ready() const noexcept { return done(); }
    std::coroutine_handle<> await_suspend(Handle outer) noexcept {
        handle.promise().wait = outer.promise().wait;
        handle.promise().continuation = outer;
        return handle;
    }
    void await_resume() const {
        if (handle && handle.promise().error) std::rethrow_exception(handle.promise().error);
    }

private:
    void destroy() {
        if (handle) handle.destroy();
        handle = {};
    }
    Handle handle;
};

namespace detail {
inline void suspendOn(std::coroutine_handle<Sequence::promise_type> h, WaitState::Kind kind,
                      double seconds, std::function<bool()> condition) {
    WaitState& w = *h.promise().wait;
    w.kind = kind;
    w.seconds = seconds;
    w.resumeAt = -1;
    w.condition = std::move(condition);
    w.resumePoint = h;
}
}  // namespace detail

// Waits this many seconds of scaled game time.
struct WaitSeconds {
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
        detail::suspendOn(h, WaitState::Kind::Seconds, seconds, {});
    }
    void await_resume() const noexcept {}
};

// Waits until the next frame.
struct NextFrame {
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) const {
        detail::suspendOn(h, WaitState::Kind::Frame, 0, {});
    }
    void await_resume() const noexcept {}
};

// Waits until the condition holds; checked once per frame, also at time scale 0.
struct WaitUntil {
    std::function<bool()> condition;
    bool await_ready() const { return condition(); }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h) {
        detail::suspendOn(h, WaitState::Kind::Until, 0, std::move(condition));
    }
    void await_resume() const noexcept {}
};

}  // namespace iw
