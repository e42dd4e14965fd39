#pragma once
// Replaces the C heap of the one program that includes this (in exactly one file): malloc, calloc,
// realloc, free and the aligned forms, defined in the program itself, so that glibc binds every
// library of the process to them, not only our own code. Each forwards to glibc's own allocator,
// so memory from either side can be freed by the other. operator new and delete go through the
// same counting (a new is counted once, in the library that called new).
//
// While counting, every allocation of every thread is counted and put down to the library whose
// code asked the heap for it (the return address of the malloc or new call):
// - the driver's: Mesa (the GL dispatch, the DRI driver with llvmpipe, LLVM) and the X client
//   libraries (Xlib, xcb). llvmpipe allocates a few times per draw call and per texture upload,
//   and every swap asks the X server for the window's geometry, whose reply xcb allocates: that
//   is the driver's work for any GL program, reported but not ours to remove.
// - ours: everything else: the game, the C and C++ runtimes, SDL, SDL_ttf, HarfBuzz, FreeType,
//   fontconfig, OpenAL, SQLite, curl; also a library loaded after counting began.
//
// Not counted: memory a library maps itself with mmap, and what never reaches the heap (the
// stack, static storage). glibc's own large blocks come through malloc and are counted.
//
// Not for sanitizer builds: the sanitizers bring their own malloc, which this would bypass.

#include <execinfo.h>  // backtrace: where the first of our allocations came from
#include <link.h>      // dl_iterate_phdr: the address ranges of the loaded libraries
#include <unistd.h>    // write

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <new>

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
void* __libc_valloc(std::size_t);
void* __libc_pvalloc(std::size_t);
void __libc_free(void*);
}

namespace nmtest {

// The loaded libraries, their address ranges and what each allocated while counting.
struct HeapCallers {
    static constexpr int MAX = 512;
    struct Library {
        char name[160] = {};
        std::uintptr_t lo = 0, hi = 0;
        bool driver = false;
        std::atomic<long long> count{0};
    };
    Library libraries[MAX];
    int n = 0;
    std::atomic<long long> unknown{0};  // from code outside every library seen at the start

    static bool isDriver(const char* path) {
        for (const char* part : {"/dri/", "libGL", "libglapi", "libLLVM", "libEGL", "libgbm", "libdrm",
                                 "libX11", "libxcb", "libXext", "libXfixes", "libxshmfence", "libXxf86vm"})
            if (std::strstr(path, part)) return true;
        return false;
    }

    // Reads the process's libraries; allocates nothing.
    void scan() {
        n = 0;
        unknown = 0;
        dl_iterate_phdr(
            [](dl_phdr_info* info, std::size_t, void* self) {
                auto& c = *static_cast<HeapCallers*>(self);
                if (c.n >= MAX) return 0;
                std::uintptr_t lo = UINTPTR_MAX, hi = 0;
                for (int i = 0; i < info->dlpi_phnum; ++i) {
                    if (info->dlpi_phdr[i].p_type != PT_LOAD) continue;
                    const std::uintptr_t a = info->dlpi_addr + info->dlpi_phdr[i].p_vaddr;
                    lo = a < lo ? a : lo;
                    hi = a + info->dlpi_phdr[i].p_memsz > hi ? a + info->dlpi_phdr[i].p_memsz : hi;
                }
                if (hi == 0) return 0;
                Library& l = c.libraries[c.n++];
                std::snprintf(l.name, sizeof l.name, "%s",
                              info->dlpi_name && *info->dlpi_name ? info->dlpi_name : "(the program)");
                l.lo = lo;
                l.hi = hi;
                l.driver = isDriver(l.name);
                l.count = 0;
                return 0;
            },
            this);
    }

    // True for the driver's allocations.
    bool add(const void* at) {
        const auto a = reinterpret_cast<std::uintptr_t>(at);
        for (int i = 0; i < n; ++i)
            if (a >= libraries[i].lo && a < libraries[i].hi) {
                libraries[i].count.fetch_add(1, std::memory_order_relaxed);
                return libraries[i].driver;
            }
        unknown.fetch_add(1, std::memory_order_relaxed);
        return false;
    }

    void print() const {
        for (int i = 0; i < n; ++i)
            if (libraries[i].count)
                std::fprintf(stderr, "%10lld %s%s\n", libraries[i].count.load(), libraries[i].name,
                             libraries[i].driver ? " (driver)" : "");
        if (unknown) std::fprintf(stderr, "%10lld (a library loaded while counting)\n", unknown.load());
    }
};

inline std::atomic<bool> g_counting{false};
inline std::atomic<long long> g_ours{0};    // every allocation but the driver's, all threads
inline std::atomic<long long> g_driver{0};  // the GL driver's and the X libraries'
inline HeapCallers g_callers;

// Where the first of our allocations came from, for a failure to show.
struct AllocTrace {
    static constexpr int KEPT = 8, DEPTH = 24;
    void* frames[KEPT][DEPTH] = {};
    int depth[KEPT] = {};
    std::atomic<int> kept{0};
};
inline AllocTrace g_trace;
inline thread_local bool t_tracing = false;  // a backtrace's own allocations are not traced again

inline void countAllocation(const void* caller) {
    if (!g_counting.load(std::memory_order_relaxed)) return;
    if (g_callers.add(caller)) {
        g_driver.fetch_add(1, std::memory_order_relaxed);
        return;
    }
    g_ours.fetch_add(1, std::memory_order_relaxed);
    if (t_tracing) return;
    const int slot = g_trace.kept.fetch_add(1, std::memory_order_relaxed);
    if (slot >= AllocTrace::KEPT) return;
    t_tracing = true;
    g_trace.depth[slot] = backtrace(g_trace.frames[slot], AllocTrace::DEPTH);
    t_tracing = false;
}

// Counts from now on. The first backtrace loads the unwinder (which allocates): taken here,
// before anything is counted.
inline void startCounting() {
    void* warm[4];
    t_tracing = true;
    backtrace(warm, 4);
    t_tracing = false;
    g_callers.scan();
    g_ours = 0;
    g_driver = 0;
    g_trace.kept = 0;
    g_counting = true;
}

inline void stopCounting() {
    g_counting = false;
}

// What each library allocated, and where the first of ours came from, on standard error.
inline void printAllocations() {
    g_callers.print();
    const int n = g_trace.kept.load() < AllocTrace::KEPT ? g_trace.kept.load() : AllocTrace::KEPT;
    for (int i = 0; i < n; ++i) {
        static const char header[] = "--- one of our allocations:\n";
        [[maybe_unused]] const auto w = write(2, header, sizeof header - 1);
        backtrace_symbols_fd(g_trace.frames[i], g_trace.depth[i], 2);
    }
}

}  // namespace nmtest

extern "C" {
void* malloc(std::size_t n) {
    nmtest::countAllocation(__builtin_return_address(0));
    return __libc_malloc(n);
}
void* calloc(std::size_t n, std::size_t size) {
    nmtest::countAllocation(__builtin_return_address(0));
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t n) {
    nmtest::countAllocation(__builtin_return_address(0));  // a resize in place is a trip into the heap too
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
void* memalign(std::size_t alignment, std::size_t n) {
    nmtest::countAllocation(__builtin_return_address(0));
    return __libc_memalign(alignment, n);
}
void* aligned_alloc(std::size_t alignment, std::size_t n) {
    nmtest::countAllocation(__builtin_return_address(0));
    return __libc_memalign(alignment, n);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t n) {
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    nmtest::countAllocation(__builtin_return_address(0));
    void* p = __libc_memalign(alignment, n);
    if (!p) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(std::size_t n) {
    nmtest::countAllocation(__builtin_return_address(0));
    return __libc_valloc(n);
}
void* pvalloc(std::size_t n) {
    nmtest::countAllocation(__builtin_return_address(0));
    return __libc_pvalloc(n);
}
}

namespace nmtest {
inline void* countedNew(std::size_t n, const void* caller) {
    countAllocation(caller);
    if (void* p = __libc_malloc(n ? n : 1)) return p;
    throw std::bad_alloc();
}
}  // namespace nmtest

void* operator new(std::size_t n) {
    return nmtest::countedNew(n, __builtin_return_address(0));
}
void* operator new[](std::size_t n) {
    return nmtest::countedNew(n, __builtin_return_address(0));
}
void operator delete(void* p) noexcept {
    __libc_free(p);
}
void operator delete[](void* p) noexcept {
    __libc_free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    __libc_free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    __libc_free(p);
}
