#pragma once
// Replaces the global operator new and delete of the one program that includes this (in exactly
// one file) with versions that count allocations while g_counting is set. Every form funnels into
// malloc/free, so news and deletes always match. Only the thread that runs the frames (the one that
// started the program) is counted: the workers that make music ahead and fetch downloads do their
// parts beside the frame, at their own pace, and a busy machine would only shift when they run.

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace nmtest {
inline std::atomic<long long> g_allocations{0};
inline std::atomic<bool> g_counting{false};
inline const std::thread::id g_frameThread = std::this_thread::get_id();  // set at start-up, on main

inline void* countedAlloc(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed) && std::this_thread::get_id() == g_frameThread)
        g_allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace nmtest

void* operator new(std::size_t n) {
    return nmtest::countedAlloc(n);
}
void* operator new[](std::size_t n) {
    return nmtest::countedAlloc(n);
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
