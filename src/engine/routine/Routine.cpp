#include "engine/routine/Routine.h"

#include <cassert>
#include <cstdlib>
#include <exception>
#include <new>

#include <spdlog/spdlog.h>

#include "engine/core/Time.h"

namespace engine {

namespace {

// Size-classed free lists for coroutine frames. Blocks are never returned to the heap: the number
// of routines alive at once is small and bounded by the game's design.
constexpr std::size_t kClasses[] = {128, 256, 512, 1024, 2048};
constexpr int kClassCount = 5;
constexpr int kReservedPerClass = 64;
struct FreeBlock {
    FreeBlock* next;
};
FreeBlock* g_free[kClassCount] = {};

int classFor(std::size_t size) {
    for (int i = 0; i < kClassCount; ++i)
        if (size <= kClasses[i]) return i;
    return -1;
}

}  // namespace

void* Routine::promise_type::operator new(std::size_t size) {
    const int c = classFor(size);
    if (c < 0) return ::operator new(size);
    if (FreeBlock* b = g_free[c]) {
        g_free[c] = b->next;
        return b;
    }
    return ::operator new(kClasses[c]);
}

void Routine::promise_type::operator delete(void* p, std::size_t size) {
    const int c = classFor(size);
    if (c < 0) {
        ::operator delete(p);
        return;
    }
    auto* b = static_cast<FreeBlock*>(p);
    b->next = g_free[c];
    g_free[c] = b;
}

void Routine::promise_type::unhandled_exception() {
    try {
        std::rethrow_exception(std::current_exception());
    } catch (const std::exception& e) {
        spdlog::critical("routine threw: {}", e.what());
    } catch (...) {
        spdlog::critical("routine threw an unknown exception");
    }
    std::abort();  // game code raises no errors of its own: this is a programming error
}

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (handle_) handle_.destroy();
        handle_ = o.handle_;
        o.handle_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (handle_) handle_.destroy();
}

void WaitAwaiter::await_suspend(Routine::Handle h) const noexcept {
    auto& p = h.promise();
    p.wait = kind;
    switch (kind) {
        case WaitKind::NextFrame:
            p.wakeAt = 0;
            break;
        case WaitKind::GameTime:
            p.wakeAt = Time::time() + seconds;
            break;
        case WaitKind::RealTime:
            p.wakeAt = Time::realtimeSinceStartup() + seconds;
            break;
    }
}

RoutineScheduler::RoutineScheduler() {
    entries_.reserve(1024);
    // Frames for as many routines of each size as a busy scene runs at once, so a new high of
    // simultaneous sequences never reaches the heap in a steady frame.
    static bool reserved = false;
    if (!reserved) {
        reserved = true;
        for (int c = 0; c < kClassCount; ++c)
            for (int i = 0; i < kReservedPerClass; ++i) {
                auto* b = static_cast<FreeBlock*>(::operator new(kClasses[c]));
                b->next = g_free[c];
                g_free[c] = b;
            }
    }
}

RoutineScheduler::~RoutineScheduler() {
    clear();
}

void RoutineScheduler::start(Component* owner, Routine routine) {
    Routine::Handle h = routine.release();
    if (!h) return;
    h.resume();  // run up to the first wait, as the caller expects
    if (h.done()) {
        h.destroy();
        return;
    }
    entries_.push_back({owner, h, currentFrame_, false});
}

void RoutineScheduler::stopAll(const Component* owner) {
    for (auto& e : entries_)
        if (e.owner == owner) e.cancelled = true;
    if (!running_) compact();
}

void RoutineScheduler::run(double gameTime, double realTime, long long frame) {
    running_ = true;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        // Index access: starting a routine inside another may grow the vector.
        Entry& e = entries_[i];
        if (e.cancelled) continue;
        auto& p = e.handle.promise();
        bool due = false;
        switch (p.wait) {
            case WaitKind::NextFrame:
                due = e.startedFrame < frame;
                break;
            case WaitKind::GameTime:
                due = gameTime >= p.wakeAt;
                break;
            case WaitKind::RealTime:
                due = realTime >= p.wakeAt;
                break;
        }
        if (!due) continue;
        Routine::Handle h = e.handle;
        h.resume();
        if (h.done())
            entries_[i].cancelled = true;
        else
            entries_[i].startedFrame = frame;
    }
    running_ = false;
    compact();
}

void RoutineScheduler::compact() {
    std::size_t w = 0;
    for (std::size_t r = 0; r < entries_.size(); ++r) {
        if (entries_[r].cancelled) {
            entries_[r].handle.destroy();
        } else {
            entries_[w++] = entries_[r];
        }
    }
    entries_.resize(w);
}

void RoutineScheduler::clear() {
    for (auto& e : entries_) e.handle.destroy();
    entries_.clear();
}

std::size_t RoutineScheduler::activeCount() const {
    std::size_t n = 0;
    for (const auto& e : entries_)
        if (!e.cancelled) ++n;
    return n;
}

}  // namespace engine
