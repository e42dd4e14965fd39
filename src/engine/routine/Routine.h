#pragma once
// Routines: timed sequences written as C++20 coroutines.
//
//   Routine changeGear(float toRpm) {
//       while (curRpm > toRpm) { curRpm -= speed * Time::deltaTime(); co_await nextFrame(); }
//   }
//   startRoutine(changeGear(1500));
//
// A routine runs at once up to its first wait, then is resumed by the engine in the routine phase
// of the frame (after update). It belongs to the component that started it and stops when that
// component is destroyed or its object deactivated; disabling the component does not stop it.
// Coroutine frames come from a pool, so starting routines in a steady frame does not touch the heap.

#include <coroutine>
#include <cstddef>
#include <vector>

namespace engine {

class Component;

enum class WaitKind { NextFrame, GameTime, RealTime };

class Routine {
  public:
    struct promise_type {
        WaitKind wait = WaitKind::NextFrame;
        double wakeAt = 0;

        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception();

        static void* operator new(std::size_t size);
        static void operator delete(void* p, std::size_t size);
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    // Hands the coroutine over (to the scheduler).
    Handle release() {
        Handle h = handle_;
        handle_ = {};
        return h;
    }

  private:
    Handle handle_;
};

struct WaitAwaiter {
    WaitKind kind;
    double seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

// Resumes once at least this much game time (scaled) has passed.
inline WaitAwaiter waitSeconds(double s) {
    return {WaitKind::GameTime, s};
}
// Resumes once this much real time has passed, whatever the time scale.
inline WaitAwaiter waitRealSeconds(double s) {
    return {WaitKind::RealTime, s};
}
// Resumes in the next frame's routine phase.
inline WaitAwaiter nextFrame() {
    return {WaitKind::NextFrame, 0};
}

// The engine's scheduler. Entries are resumed in start order; a routine started during the routine
// phase first waits for the next frame's phase.
class RoutineScheduler {
  public:
    RoutineScheduler();
    ~RoutineScheduler();
    void start(Component* owner, Routine routine);
    // Cancels the owner's routines. Safe while one of them is running: frames are freed later.
    void stopAll(const Component* owner);
    // Resumes every routine that is due. Called once per frame by the engine.
    // The engine names the frame it is in, so that a routine started during frame N (or between
    // frames N and N+1) next resumes in frame N+1.
    void beginFrame(long long frame) { currentFrame_ = frame; }
    void run(double gameTime, double realTime, long long frame);
    void clear();
    std::size_t activeCount() const;

  private:
    struct Entry {
        Component* owner;
        Routine::Handle handle;
        long long startedFrame;
        bool cancelled;
    };
    void compact();
    std::vector<Entry> entries_;
    long long currentFrame_ = -1;
    bool running_ = false;
};

}  // namespace engine
