#pragma once
// Replaces the global operator new and delete of the one program that includes this (in exactly
// one file) with versions that count allocations while g_counting is set. Every form funnels into
// malloc/free, so news and deletes always match.

#include <atomic>
#include <cstdlib>
#include <new>

namespace nmtest {
inline std::atomic<long long> g_allocations{0};
inline std::atomic<bool> g_counting{false};

inline void* countedAlloc(std::size_t n) {
    if (g_counting.load(std::memory_order_relaxed)) g_allocations.fetch_add(1, std::memory_order_relaxed);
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
